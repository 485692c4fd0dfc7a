#include "UserFileLinks.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The longest link text followed, its NUL not counted.
constexpr size_t kMaxLinkText = 4095;

// The folder part of `path` with its slash, "" for a name alone.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Whether a link made by `linkOwner` in the folder of `link` may be followed.
bool MayFollow(const std::string& link, uid_t linkOwner) {
    const std::string folder = FolderOf(link);
    struct stat st {};
    if (stat(folder.empty() ? "." : folder.c_str(), &st) != 0) {
        return false;
    }
    const bool shared = (st.st_mode & S_ISVTX) != 0 && (st.st_mode & S_IWOTH) != 0;
    return !shared || linkOwner == geteuid() || linkOwner == st.st_uid;
}

}  // namespace

int FollowUserFileLinks(const std::string& path, FollowedLinks& out) {
    out = FollowedLinks{};
    std::string current = path;
    for (int followed = 0;; ++followed) {
        struct stat st {};
        if (lstat(current.c_str(), &st) != 0) {
            if (errno != ENOENT) {
                return errno;
            }
            out.target = current;  // a file still to be made
            return 0;
        }
        if (!S_ISLNK(st.st_mode)) {
            out.target = current;
            return 0;
        }
        if (followed == kMaxFollowedLinks) {
            return ELOOP;
        }
        if (!MayFollow(current, st.st_uid)) {
            out.refusedLink = current;
            return EACCES;
        }
        char text[kMaxLinkText + 1];
        const ssize_t n = readlink(current.c_str(), text, sizeof text);
        if (n < 0) {
            return errno;
        }
        if (static_cast<size_t>(n) > kMaxLinkText || n == 0) {
            return n == 0 ? ENOENT : ENAMETOOLONG;
        }
        const std::string value(text, static_cast<size_t>(n));
        current = value[0] == '/' ? value : FolderOf(current) + value;
    }
}
