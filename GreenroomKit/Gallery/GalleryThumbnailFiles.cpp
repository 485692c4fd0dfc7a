// Thumbnail bitmap names, their folders, and removing folder trees.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <system_error>

#include "GalleryDataFolder.h"
#include "GalleryDbHelper.h"
#include "ThumbnailMakers.h"

namespace {

// stat follows links, so a link whose target is gone counts as absent, the same as a path that
// cannot be reached.
bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Replaces from left to right and goes on searching behind the inserted text, so a `to` that
// contains `from` still ends: ".BMP" to "1.BMP" turns "A.BMP" into "A1.BMP" and stops. `from` must
// not be empty, since an empty text is found at every position.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// `stem` cut short, at a character's start, so that it and `end` take at
// most `room` bytes; empty when not one byte of the stem fits.
std::string FittedName(const std::string& stem, const std::string& end, size_t room) {
    // Also keeps the unsigned subtraction below from wrapping round when `end` alone is longer
    // than the room.
    if (end.size() >= room) {
        return {};
    }
    // With a room of 255 and an end of "12.BMP" (6 bytes), a stem of 300 bytes keeps at most 249.
    size_t keep = std::min(stem.size(), room - end.size());
    // A UTF-8 sequence is not split: its continuation bytes go with it.
    while (keep > 0 && keep < stem.size() && (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80) {
        --keep;
    }
    return keep == 0 ? std::string() : stem.substr(0, keep) + end;
}

// The result serves twice in MakeThumbnailPath: as the subfolder's name and as the extension that
// is replaced by ".BMP". A null result makes that method return 0.
const char* TypeFolder(GalleryFileType type) {
    switch (type) {
        case FILETYPE_PVP: return "PVP";
        case FILETYPE_HDP: return "HDP";
        case FILETYPE_HAP: return "HAP";
    }
    return nullptr;
}

}  // namespace

// Looks for the first free name by trying the plain one and then numbers from 1 up. Nothing is
// created at the name itself; `path` is written only when the result is 1.
int32_t GalleryDbHelper::MakeThumbnailPath(GalleryFileType type, const std::string& /*folder*/,
                                           const std::string& name, std::string& path) {
    const char* sub = TypeFolder(type);
    if (sub == nullptr) {
        return 0;
    }
    std::string upper = name;
    for (char& c : upper) {
        // The cast to unsigned char is needed because toupper is undefined for the negative values
        // a plain char can hold in UTF-8 names.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // For type PVP, "show.pvp" becomes "SHOW.PVP" and then "SHOW.BMP". Each occurrence is
    // replaced, so "a.pvp.pvp" gives "A.BMP.BMP".
    const std::string bmpName = ReplaceAll(upper, std::string(".") + sub, ".BMP");
    const std::string folder = GalleryDataFolder::ThumbnailFolder() + "/" + sub;
    if (!IsFolder(folder)) {
        // CreateFolderChain leaves out what follows the last slash, so a file name is appended to
        // have `folder` itself made.
        CreateFolderChain(folder + "/" + bmpName);
    }
    // The number goes before ".BMP"; a name without one (another extension
    // than the type's) takes it at its end, so every try is a new name.
    const size_t lastBmp = bmpName.rfind(".BMP");
    const bool hasBmp = lastBmp != std::string::npos;
    // Bytes left for the name after the folder and one slash. The comparison comes first because
    // the sizes are unsigned and a long folder would otherwise give a huge room.
    const size_t room = kMaxThumbnailPathBytes > folder.size() + 1 ? kMaxThumbnailPathBytes - folder.size() - 1 : 0;
    for (int k = 0; k <= kMaxThumbnailNumber; ++k) {
        std::string tried = k == 0 ? bmpName
                            : hasBmp ? ReplaceAll(bmpName, ".BMP", std::to_string(k) + ".BMP")
                                     : bmpName + std::to_string(k);
        if (tried.size() > room) {
            // Only the stem is shortened. The number sits in the `end` part, which is kept whole,
            // so shortened names still differ from one try to the next.
            tried = FittedName(bmpName.substr(0, hasBmp ? lastBmp : bmpName.size()),
                               (k == 0 ? "" : std::to_string(k)) + (hasBmp ? ".BMP" : ""), room);
            if (tried.empty()) {
                return 0;  // the folder leaves no room for a name
            }
        }
        const std::string candidate = folder + "/" + tried;
        struct stat st {};
        // lstat rather than stat, so that a link with no target also counts as taken.
        if (lstat(candidate.c_str(), &st) == 0) {
            continue;  // taken
        }
        if (errno == ENAMETOOLONG) {
            return 0;  // no longer name would fit either
        }
        path = candidate;
        return 1;
    }
    return 0;
}

// `writeError` may be null. It gets 0 on success, and also when the source file does not exist,
// because then no maker has run; otherwise it gets what the maker stored. A type outside the three
// cases gives 0 as well.
int32_t GalleryDbHelper::MakeThumbnail(GalleryFileType type, const std::string& filePath,
                                       const std::string& bitmapPath, int32_t width, int32_t height,
                                       int* writeError) {
    int error = 0;
    int32_t made = 0;
    if (Exists(filePath)) {
        const char* file = filePath.c_str();
        const char* bitmap = bitmapPath.c_str();
        switch (type) {
            case FILETYPE_PVP: made = MakePVPThumbnail(file, width, height, bitmap, &error); break;
            case FILETYPE_HDP: made = MakeHDPThumbnail(file, width, height, bitmap, &error); break;
            case FILETYPE_HAP: made = MakeHAPThumbnail(file, width, height, bitmap, &error); break;
        }
    }
    if (writeError) *writeError = made ? 0 : error;
    return made;
}

// Makes the folders leading to `path`, not its last part: "a/b/c.bmp" makes "a" and then "a/b". A
// path without a slash gives 0; one directly under the root gives 1 with nothing to do.
int32_t GalleryDbHelper::CreateFolderChain(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return 0;
    }
    const std::string folder = path.substr(0, slash);
    if (folder.empty() || IsFolder(folder)) {
        return 1;
    }
    // The search starts at 1 so that the leading slash of an absolute path does not yield an empty
    // prefix. For "/a/b" the prefixes are "/a" and, once no slash is found, the whole "/a/b".
    for (size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
        const std::string prefix = folder.substr(0, at);
        // EEXIST is let through because another process may have made the folder since the check.
        // A plain file in the way gives EEXIST too; a later mkdir or the final IsFolder then turns
        // it into a 0.
        if (!IsFolder(prefix) && mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) {
            return 0;
        }
        if (at == std::string::npos) {
            break;
        }
    }
    return IsFolder(folder) ? 1 : 0;
}

// Works depth first, as rmdir takes only empty folders. lstat is used here and for the entries, so
// links are removed as links and the folders they point to keep their contents.
int32_t GalleryDbHelper::DeleteFolderTree(const std::string& folder) {
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return 0;
    }
    // A read-only folder cannot be emptied; open it up first.
    if ((st.st_mode & S_IRWXU) != S_IRWXU) {
        chmod(folder.c_str(), st.st_mode | S_IRWXU);
    }
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return 0;
    }
    // The names are gathered and the folder closed before deleting, so the listing is not
    // disturbed by removals and the recursion does not hold a folder open for each level.
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    closedir(dir);
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        struct stat es {};
        if (lstat(path.c_str(), &es) == 0 && S_ISDIR(es.st_mode)) {
            // The result can be ignored: a subfolder that stays behind makes the rmdir at the end
            // fail, and that gives 0.
            DeleteFolderTree(path);
        } else if (unlink(path.c_str()) != 0 && errno != ENOENT) {
            // Ends the whole removal, including the outer calls; what was deleted before stays
            // deleted. An entry that has vanished meanwhile (ENOENT) is no error.
            throw std::system_error(errno, std::generic_category(), "cannot delete " + path);
        }
    }
    return rmdir(folder.c_str()) == 0 ? 1 : 0;
}
