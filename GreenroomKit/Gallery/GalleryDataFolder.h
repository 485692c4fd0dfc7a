// Where the gallery keeps its files: the folder of the program's executable
// (not the program folder) when files can be made there, otherwise
// $XDG_DATA_HOME/PuppetVoice GreenroomKit (~/.local/share/... by default,
// made with mode 0700). The choice is made once and holds for the run.
// Paths have no trailing '/'.
#pragma once

#include <optional>
#include <string>

class GalleryDataFolder {
public:
    // The folder ("" for the root). When neither place can be had, the
    // executable's, where making a file then fails with its own error.
    static std::string Get();

    static std::string DatabasePath();           // "FaceVault.mdb"
    static std::string BackupDatabasePath();     // "tmp.mdb", the database before a rebuild
    static std::string ThumbnailFolder();        // "Thumbnail"
    static std::string ThumbnailBackupFolder();  // "Thumbnail.tmp"

    // For tests: take `folder` as the executable's folder, and `writable`, when
    // given, as the answer to whether files can be made there (a test run as
    // root passes every permission check). Forgets the choice made so far.
    static void SetExecutableFolderForTest(const std::string& folder,
                                           std::optional<bool> writable = std::nullopt);
    // Back to the real executable's folder; forgets the choice made so far.
    static void Reset();
};

// A full path as its "filefolder" and "filename": the folder is everything
// before the last '/' ("" for a file in the root), the name the rest.
void SplitGalleryPath(const std::string& path, std::string& folder, std::string& name);

// folder + "/" + name, the inverse of SplitGalleryPath.
std::string JoinGalleryPath(const std::string& folder, const std::string& name);
