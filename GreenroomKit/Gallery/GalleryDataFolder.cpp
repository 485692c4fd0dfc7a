/*
 * Chooses the folder that holds the gallery's database and thumbnails, and splits and joins the
 * paths of gallery files. The first Get tries to create a file beside the executable and turns to
 * the user's data folder if that fails; the result is kept in one shared state under a mutex. The
 * path functions call Get each time, so they agree for the whole run. The test functions change
 * the inputs and clear the kept choice.
 */
#include "GalleryDataFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "TempFile.h"

namespace {

constexpr const char* kDataFolderName = "PuppetVoice GreenroomKit";

// An empty optional means not chosen yet, or not overridden by a test. Every access holds the
// mutex.
struct State {
    std::mutex mutex;
    std::optional<std::string> chosen;
    std::optional<std::string> testFolder;
    std::optional<bool> testWritable;
};

State& GetState() {
    static State state;
    return state;
}

std::string ExecutableFolder() {
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    // readlink adds no terminating null and cuts a long path silently, so a result that fills all
    // 4095 bytes counts as a failure.
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof exe - 1)) {
        return {};
    }
    std::string path(exe, static_cast<size_t>(n));
    // "/opt/app/tool" gives "/opt/app", and "/tool" gives "", the form used for the root.
    return path.substr(0, path.rfind('/'));
}

// Whether a new file can be made in `folder`: made and removed again.
bool CanCreateFiles(const std::string& folder) {
    char name[4200];
    int fd = CreateUniqueFile((folder + "/").c_str(), ".pvprobe", "", name, sizeof name);
    // Creating a file gives the answer for read-only file systems as well, which permission bits
    // alone would not.
    if (fd < 0) {
        return false;
    }
    close(fd);
    unlink(name);
    return true;
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes every missing folder of `path` with mode 0700.
bool MakeFolders(const std::string& path) {
    // The search starts at 1 to pass the leading slash. "/a/b" tries "/a" first and then, with no
    // slash left, the whole path.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string prefix = path.substr(0, slash);
        // EEXIST is no failure, since another process may have made the folder in between; the
        // final check settles whether it is a directory.
        if (!IsDirectory(prefix) && mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            return IsDirectory(path);
        }
    }
}

std::string XdgDataFolder() {
    const char* data = getenv("XDG_DATA_HOME");
    std::string base;
    // A relative XDG_DATA_HOME is ignored and HOME is used instead.
    if (data != nullptr && data[0] == '/') {
        base = data;
    } else {
        const char* home = getenv("HOME");
        if (home == nullptr || home[0] != '/') {
            return {};
        }
        base = std::string(home) + "/.local/share";
    }
    while (base.size() > 1 && base.back() == '/') {
        base.pop_back();
    }
    std::string folder = base + "/" + kDataFolderName;
    return MakeFolders(folder) ? folder : std::string();
}

}  // namespace

std::string GalleryDataFolder::Get() {
    State& state = GetState();
    // Held while probing, so threads that ask at the same time wait and get the same folder.
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.chosen) {
        std::string exe = state.testFolder ? *state.testFolder : ExecutableFolder();
        std::string folderPath = exe.empty() ? "/" : exe;
        bool writable = state.testWritable ? *state.testWritable
                                           : IsDirectory(folderPath) && CanCreateFiles(exe);
        // Called only when needed, because it makes the folder it returns.
        std::string data = writable ? std::string() : XdgDataFolder();
        // Neither place: stay with the executable's, where making the files
        // then fails with its own error.
        state.chosen = writable || data.empty() ? exe : data;
    }
    return *state.chosen;
}

std::string GalleryDataFolder::DatabasePath() { return Get() + "/FaceVault.mdb"; }

std::string GalleryDataFolder::BackupDatabasePath() { return Get() + "/tmp.mdb"; }

std::string GalleryDataFolder::ThumbnailFolder() { return Get() + "/Thumbnail"; }

std::string GalleryDataFolder::ThumbnailBackupFolder() { return Get() + "/Thumbnail.tmp"; }

void GalleryDataFolder::SetExecutableFolderForTest(const std::string& folder,
                                                   std::optional<bool> writable) {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.testFolder = folder;
    state.testWritable = writable;
    state.chosen.reset();
}

void GalleryDataFolder::Reset() {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.testFolder.reset();
    state.testWritable.reset();
    state.chosen.reset();
}

// "/shows/a.hdp" gives "/shows" and "a.hdp"; "/a.hdp" gives "" and "a.hdp".
void SplitGalleryPath(const std::string& path, std::string& folder, std::string& name) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        folder.clear();
        name = path;
        return;
    }
    folder = path.substr(0, slash);
    name = path.substr(slash + 1);
}

std::string JoinGalleryPath(const std::string& folder, const std::string& name) {
    return folder + "/" + name;
}
