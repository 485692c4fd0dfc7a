/*
 * Builds the suite's per-user folder paths from the environment and makes folders on disk. An XDG
 * variable with an absolute path decides the base folder, otherwise the home folder plus a fixed
 * tail does; building a path creates nothing.
 */
#include "UserFolders.h"

#include <errno.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string HomeFolder() {
    std::string home = EnvironmentValue("HOME");
    if (home.empty()) {
        if (const passwd* entry = getpwuid(getuid())) {
            home = entry->pw_dir;
        }
    }
    return home;
}

// $variable when it holds an absolute path (the rules ignore others), else
// the home folder + `fallback`.
std::string XdgFolder(const char* variable, const char* fallback) {
    std::string value = EnvironmentValue(variable);
    if (!value.empty() && value[0] == '/') {
        return value;
    }
    return HomeFolder() + fallback;
}

}  // namespace

std::string EnvironmentValue(const char* name) {
    const char* value = getenv(name);
    return value != nullptr ? value : "";
}

std::string SuiteConfigFolder() {
    return XdgFolder("XDG_CONFIG_HOME", "/.config") + "/PuppetVoice";
}

std::string SuiteDataFolder() {
    return XdgFolder("XDG_DATA_HOME", "/.local/share") + "/PuppetVoice";
}

bool MakeFolders(const std::string& path, mode_t mode) {
    if (path.empty()) {
        return false;
    }
    // The search starts at 1 to skip a leading slash: /a/b makes /a, then the whole path once find
    // gives npos.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    // mkdir also answers EEXIST for a plain file, so stat decides whether the path is a folder.
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
