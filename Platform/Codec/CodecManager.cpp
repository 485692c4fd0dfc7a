/*
 * Turns a pair of four-character codes into a driver module file through the registry and passes
 * open, close and message calls on to the module table. ICInstall writes a value named from the
 * two codes; ICOpen builds the same name, reads the file name back and joins it to the system
 * folder. Both check that the file name is bare, so a value written by other means is still
 * checked on open. ICLocate works on top of these: it opens a candidate, asks it about the formats
 * and closes it again unless the answer is ICERR_OK. The registry and the environment are read
 * afresh on each call.
 */
#include "CodecManager.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "CodecModules.h"
#include "Registry.h"
#include "UserFolders.h"

namespace {

constexpr const char* kDriversKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Drivers32";
constexpr const char* kDescriptionsKey =
    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\drivers.desc";

// The four characters of a code; false when one is not printable ASCII.
bool FourCCText(DWORD code, bool lowerCase, std::string& out) {
    // The first character is the lowest byte, so shifts of 0, 8, 16 and 24 give the text in
    // reading order. On failure `out` may hold the characters before the bad one.
    out.clear();
    for (int i = 0; i < 4; ++i) {
        char c = static_cast<char>(code >> (8 * i));
        // A byte above 0x7F fails whether char is signed (it is negative, below 0x20) or unsigned
        // (it is above 0x7E). A code of 0 fails at its first byte.
        if (c < 0x20 || c > 0x7E) {
            return false;
        }
        if (lowerCase && c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        out += c;
    }
    return true;
}

// "<type>.<handler>", the type in lower case as the manager writes it.
bool DriverValueName(DWORD fccType, DWORD fccHandler, std::string& out) {
    // "VIDC" and "PV10" give "vidc.PV10": the type is lowered, the handler keeps its case. `out`
    // is untouched when either code is unprintable.
    std::string type;
    std::string handler;
    if (!FourCCText(fccType, true, type) || !FourCCText(fccHandler, false, handler)) {
        return false;
    }
    out = type + "." + handler;
    return true;
}

// The name is later appended to the system folder with a slash. An empty name or "." would then
// mean the folder itself, ".." its parent, and a slash inside the name could lead to another
// folder.
bool IsBareFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Returns the folder without trailing slashes, or an empty string when it cannot be made; callers
// test for empty.
std::string SystemFolder() {
    std::string folder = EnvironmentValue("PV_SYSTEM_DIR");
    if (folder.empty()) {
        folder = SuiteDataFolder() + "/System";
    }
    // "/a/b//" becomes "/a/b", while the size test keeps a lone "/" from being trimmed to nothing.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return MakeFolders(folder, 0755) ? folder : std::string();
}

// Creates the key when it is missing, so the first driver can be registered in an empty registry.
// The stored size counts the terminating NUL.
LONG SetString(const char* keyPath, const std::string& name, const std::string& text) {
    HKEY key = nullptr;
    LONG error = RegCreateKeyEx(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_SET_VALUE, nullptr, &key, nullptr);
    if (error == ERROR_SUCCESS) {
        error = RegSetValueEx(key, name.c_str(), 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>(text.size() + 1));
        RegCloseKey(key);
    }
    return error;
}

// The module file registered for the type and handler, if it is a bare name.
bool DriverFileOf(DWORD fccType, DWORD fccHandler, std::string& file) {
    std::string name;
    if (!DriverValueName(fccType, fccHandler, name)) {
        return false;
    }
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kDriversKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return false;
    }
    DWORD type = 0;
    DWORD size = 0;
    std::vector<BYTE> data;
    // The first query has no buffer and only learns the type and size; the second fills a buffer
    // of that size.
    LONG error = RegQueryValueEx(key, name.c_str(), nullptr, &type, nullptr, &size);
    if (error == ERROR_SUCCESS && type == REG_SZ) {
        data.resize(size);
        error = RegQueryValueEx(key, name.c_str(), nullptr, &type, data.data(), &size);
    }
    RegCloseKey(key);
    // A value of another type skips the second query with `error` still at success, so the type
    // has to be tested here as well. An empty value is refused before its data is read as a
    // string.
    if (error != ERROR_SUCCESS || type != REG_SZ || data.empty()) {
        return false;
    }
    file = reinterpret_cast<const char*>(data.data());  // NUL-terminated by the store
    // `file` is already set when the name is refused, so callers may use it only after a true
    // result.
    return IsBareFileName(file);
}

// The handlers of the drivers registered for a type, in registry order.
std::vector<DWORD> HandlersOf(DWORD fccType) {
    std::vector<DWORD> handlers;
    std::string prefix;
    if (!FourCCText(fccType, true, prefix)) {
        return handlers;
    }
    prefix += '.';
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kDriversKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return handlers;
    }
    char name[64];
    DWORD size = sizeof name;
    // The call replaces `size` with the length of the name it found, so the full buffer size is
    // restored before each round.
    for (DWORD i = 0;; ++i, size = sizeof name) {
        LONG error = RegEnumValue(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (error == ERROR_NO_MORE_ITEMS) {
            break;
        }
        // Nine characters are four of type, the dot and four of handler. The prefix compare covers
        // the first five, dot included, in either case.
        if (error != ERROR_SUCCESS || size != 9 || strncasecmp(name, prefix.c_str(), 5) != 0) {
            continue;
        }
        // For "vidc.GOOD" these are 'G', 'O', 'O' and 'D', in the case the registry holds.
        handlers.push_back(mmioFOURCC(name[5], name[6], name[7], name[8]));
    }
    RegCloseKey(key);
    return handlers;
}

// ICMODE_QUERY has no case of its own and is asked the decompress question, like both decompress
// modes.
UINT QueryMessageFor(WORD mode) {
    switch (mode) {
    case ICMODE_COMPRESS:
    case ICMODE_FASTCOMPRESS:
        return ICM_COMPRESS_QUERY;
    case ICMODE_DRAW:
        return ICM_DRAW_QUERY;
    default:
        return ICM_DECOMPRESS_QUERY;
    }
}

// Ignores case, so "pv10" and "PV10" match. A code with an unprintable character matches nothing,
// not even itself.
bool SameHandler(DWORD a, DWORD b) {
    std::string x;
    std::string y;
    return FourCCText(a, false, x) && FourCCText(b, false, y) && strcasecmp(x.c_str(), y.c_str()) == 0;
}

}  // namespace

// The two results differ by the NUL: for a folder of 10 characters a buffer of 10 returns 11 and
// stays untouched, a buffer of 11 returns 10. A result below `size` that is not 0 therefore means
// the path was copied.
UINT GetSystemDirectory(LPSTR buffer, UINT size) {
    std::string folder = SystemFolder();
    if (folder.empty()) {
        return 0;
    }
    if (buffer == nullptr || size < folder.size() + 1) {
        return static_cast<UINT>(folder.size() + 1);
    }
    memcpy(buffer, folder.c_str(), folder.size() + 1);
    return static_cast<UINT>(folder.size());
}

BOOL ICInstall(DWORD fccType, DWORD fccHandler, LPARAM lParam, LPSTR description, UINT flags) {
    const char* file = reinterpret_cast<const char*>(lParam);
    std::string name;
    // The null test has to come before IsBareFileName, which builds a std::string from the
    // pointer.
    if (flags != ICINSTALL_DRIVER || file == nullptr || !IsBareFileName(file) ||
        !DriverValueName(fccType, fccHandler, name)) {
        return 0;
    }
    if (SetString(kDriversKey, name, file) != ERROR_SUCCESS) {
        return 0;
    }
    // Descriptions are filed under the module's file name, not the codes, so handlers that share a
    // module share one description.
    if (description != nullptr && description[0] != '\0' &&
        SetString(kDescriptionsKey, file, description) != ERROR_SUCCESS) {
        return 0;
    }
    return 1;
}

HIC ICOpen(DWORD fccType, DWORD fccHandler, UINT mode) {
    std::string file;
    if (!DriverFileOf(fccType, fccHandler, file)) {
        return nullptr;
    }
    std::string folder = SystemFolder();
    if (folder.empty()) {
        return nullptr;
    }
    // The full path identifies the loaded module; the bare name goes along to be kept with the
    // codec.
    return OpenCodec(folder + "/" + file, file, fccType, fccHandler, mode);
}

LRESULT ICClose(HIC codec) {
    return CloseCodec(codec);
}

LRESULT ICSendMessage(HIC codec, UINT message, DWORD_PTR param1, DWORD_PTR param2) {
    return SendCodecMessage(codec, message, param1, param2);
}

// The codec returned is open and the caller has to close it; refused candidates are closed before
// the next is tried.
HIC ICLocate(DWORD fccType, DWORD fccHandler, LPBITMAPINFOHEADER input,
             LPBITMAPINFOHEADER output, WORD mode) {
    UINT query = QueryMessageFor(mode);
    // A driver can be asked only through an open codec, so each candidate is opened first. One
    // that does not open gives null, and the search goes on as for a refusal.
    auto accepts = [&](DWORD handler) -> HIC {
        HIC codec = ICOpen(fccType, handler, mode);
        if (codec != nullptr &&
            ICSendMessage(codec, query, reinterpret_cast<DWORD_PTR>(input),
                          reinterpret_cast<DWORD_PTR>(output)) != ICERR_OK) {
            ICClose(codec);
            codec = nullptr;
        }
        return codec;
    };
    if (fccHandler != 0) {
        if (HIC codec = accepts(fccHandler)) {
            return codec;
        }
    }
    // The list is complete and its registry key closed before a driver from it is opened.
    for (DWORD handler : HandlersOf(fccType)) {
        // The named handler has already refused by now; without this test its driver would be
        // opened and asked a second time.
        if (fccHandler != 0 && SameHandler(handler, fccHandler)) {
            continue;
        }
        if (HIC codec = accepts(handler)) {
            return codec;
        }
    }
    return nullptr;
}
