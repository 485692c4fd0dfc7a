#include "CodecSetup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "CodecManager.h"
#include "FileCopy.h"
#include "HostWindow.h"
#include "IcmInf.h"
#include "RegistryKey.h"
#include "RegularFile.h"

namespace {

constexpr const char* kCopyFailed = "Copy ICM dll fail!! Please quit all programs and setup again";
constexpr const char* kRegistryFailed = "Registry Update Fail";
constexpr const char* kMediaResourcesKey = "System\\CurrentControlSet\\control\\MediaResources\\icm";
constexpr const char* kDriverDescriptionsKey =
    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\drivers.desc";
constexpr const char* kPlayerKey = "SOFTWARE\\Microsoft\\Multimedia\\MPlayer2";
constexpr const char* kStreamingExtensionsKey = "http\\Extensions";
// The copies are modules that programs load: nobody but their owner may change them.
constexpr mode_t kModuleMode = 0755;

int Fail(const std::string& message) {
    MessageBoxA(nullptr, message.c_str(), nullptr, MB_ICONERROR);
    return -1;
}

bool IsFile(const std::string& name) {
    struct stat info;
    return stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Opens `subKey` and sets the string value; false when either fails.
bool SetString(HKEY root, const std::string& subKey, const char* name, const std::string& text) {
    RegistryKey key;
    return key.Open(root, subKey.c_str()) && key.SetString(name, text.c_str());
}

// Creates `subKey` when missing and sets its default value.
bool SetDefault(HKEY root, const std::string& subKey, const std::string& text) {
    return RegistryKey::CreateKey(root, subKey.c_str(), "") && SetString(root, subKey, "", text);
}

// Deletes `subKey` with all its sub keys when it exists, then creates it
// empty, so that nothing an earlier install or anyone else left stays.
bool RemakeKey(HKEY root, const std::string& subKey) {
    LONG deleted = SHDeleteKey(root, subKey.c_str());
    if (deleted != ERROR_SUCCESS && deleted != ERROR_FILE_NOT_FOUND) {
        return false;
    }
    return RegistryKey::CreateKey(root, subKey.c_str(), "");
}

bool WriteDriverEntries9x(const IcmInf& inf) {
    // The codec is the fourcc's first four characters, as registered.
    const std::string key = std::string(kMediaResourcesKey) + "\\VIDC." + inf.fourcc.substr(0, 4);
    RegistryKey entries;
    return RemakeKey(HKEY_LOCAL_MACHINE, key) && entries.Open(HKEY_LOCAL_MACHINE, key.c_str()) &&
           entries.SetString("Driver", inf.driver.c_str()) &&
           entries.SetString("Description", inf.description.c_str()) &&
           entries.SetString("FriendlyName", inf.description.c_str());
}

bool WriteDriverEntriesNt(const IcmInf& inf) {
    return SetString(HKEY_LOCAL_MACHINE, kDriverDescriptionsKey, inf.driver.c_str(),
                     inf.description);
}

// The media player's file type: its description, icon and open command. A
// type key that still has sub keys is not deleted but reused. Nothing here
// is reported.
void WriteMediaPlayerType(const IcmInf& inf, const std::string& systemFolder) {
    char player[kIcmLineSize] = "";
    {
        RegistryKey key;
        if (key.Open(HKEY_LOCAL_MACHINE, kPlayerKey)) {
            key.QueryString("Player.Path", player, sizeof player);
        }
    }
    const std::string type = inf.extension + "file";
    RegistryKey::DeleteKey(HKEY_CLASSES_ROOT, type.c_str());
    SetDefault(HKEY_CLASSES_ROOT, type, inf.extDescription);
    SetDefault(HKEY_CLASSES_ROOT, type + "\\DefaultIcon", systemFolder + "/QUARTZ.DLL,0");
    // Quoted, so that a path with blanks names one program; without a path
    // there is no command to write.
    if (player[0] != '\0') {
        SetDefault(HKEY_CLASSES_ROOT, type + "\\Shell\\Open\\Command",
                   "\"" + std::string(player) + "\" \"%1\" %*");
    }
}

// ".PVF" is listed with the media player's streaming extensions as ".ASF" is.
void CopyStreamingExtension() {
    RegistryKey key;
    if (!key.Open(HKEY_CLASSES_ROOT, kStreamingExtensionsKey)) {
        return;
    }
    char asf[kIcmLineSize];
    key.QueryString(".ASF", asf, sizeof asf);
    key.SetString(".PVF", asf);
}

}  // namespace

int RunCodecSetup(VersionQuery version) {
    IcmInf inf;
    {
        // Anything but a regular file (a FIFO would make the run wait for
        // ever) is no icm.inf.
        std::unique_ptr<FILE, int (*)(FILE*)> file(OpenRegularStream("icm.inf", "r"), fclose);
        if (!file) {
            return Fail("icm.inf not found!");
        }
        std::string message;
        if (!ReadIcmInf(file.get(), inf, message)) {
            return Fail(message);
        }
    }
    if (inf.driver.empty() || inf.description.empty()) {
        return Fail("Driver not found");
    }
    std::string message;
    if (!CheckIcmNames(inf, message)) {
        return Fail(message);
    }

    OSVERSIONINFO os{};
    os.dwOSVersionInfoSize = sizeof os;
    if (!version(&os) || (os.dwPlatformId != VER_PLATFORM_WIN32_WINDOWS &&
                          os.dwPlatformId != VER_PLATFORM_WIN32_NT)) {
        return Fail("OS Version Unsupported");
    }
    const bool family9x = os.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;

    char folder[260];
    UINT length = GetSystemDirectory(folder, sizeof folder);
    if (length == 0 || length >= sizeof folder) {
        return Fail("Can not get system directory");
    }
    const std::string systemFolder = folder;

    if (!IsFile(inf.driver)) {
        return Fail("Driver not found");
    }
    if (inf.hasCopyDll && !IsFile(inf.copyDll)) {
        return Fail("DLL not found");
    }

    const char* code = inf.fourcc.c_str();
    if (ICInstall(mmioFOURCC('V', 'I', 'D', 'C'), mmioFOURCC(code[0], code[1], code[2], code[3]),
                  reinterpret_cast<LPARAM>(inf.driver.c_str()), nullptr, ICINSTALL_DRIVER) != 1) {
        return Fail("ICM Installation Fail");
    }
    if (!CopyFileReplacing(inf.driver.c_str(), (systemFolder + "/" + inf.driver).c_str(),
                           kModuleMode)) {
        return Fail(kCopyFailed);
    }
    if (!(family9x ? WriteDriverEntries9x(inf) : WriteDriverEntriesNt(inf))) {
        return Fail(kRegistryFailed);
    }
    const std::string extensionKey = "." + inf.extension;
    if (!RemakeKey(HKEY_CLASSES_ROOT, extensionKey) ||
        !SetString(HKEY_CLASSES_ROOT, extensionKey, "",
                   inf.mplayer2 ? inf.extension + "file" : std::string("ASFFile"))) {
        return Fail(kRegistryFailed);
    }
    if (inf.mplayer2) {
        WriteMediaPlayerType(inf, systemFolder);
    }
    CopyStreamingExtension();
    if (inf.hasCopyDll &&
        !CopyFileReplacing(inf.copyDll.c_str(), (systemFolder + "/" + inf.copyDll).c_str(),
                           kModuleMode)) {
        return Fail(kCopyFailed);
    }
    return 0;
}
