#include "GalleryPageFiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "GalleryDataFolder.h"
#include "GalleryRecord.h"
#include "ShowFileFormat.h"
#include "ShowPackage.h"
#include "ThumbnailMakers.h"

namespace GalleryPageFiles {

namespace {

int (*removeHook)(const char*) = nullptr;

// The block's texts into the six text members (NULL when empty) and its id.
void CopyBlock(GalleryRecord& row, const FileInfoBlock& block, std::string* texts[6], short* categoryId,
               int* changed) {
    const char* values[6] = {block.keyword, block.comment, block.author, block.title, block.company, block.category};
    for (int i = 0; i < 6; ++i) {
        *texts[i] = values[i];
        row.SetFieldNull(texts[i], texts[i]->empty());
    }
    const auto id = static_cast<short>(block.categoryId);
    if (changed && *categoryId != id) *changed = 1;
    *categoryId = id;
}

void SetName(GalleryRecord& row, std::string& member, const char* value) {
    member = value ? value : "";
    row.SetFieldNull(&member, member.empty());
}

}  // namespace

int CopyInfo(GalleryFileType type, GalleryRecord& row, int* changed) {
    if (changed) *changed = 0;
    const std::string path = JoinGalleryPath(row.filefolder, row.filename);
    ShowPackage package;
    FileInfoBlock own{};
    std::string* texts[6] = {&row.keyword, &row.comment, &row.author, &row.title, &row.company, &row.category};
    if (type == FILETYPE_PVP) {
        auto* project = dynamic_cast<PVPRecord*>(&row);
        if (!project || !package.ReadProject(path.c_str(), 7)) return 0;
        FileInfoBlock hdp{}, hap{};
        package.GetProjectFileInfo(&own);
        package.GetHeadDefinitionFileInfo(&hdp);
        package.GetHeadAnimationFileInfo(&hap);
        CopyBlock(row, own, texts, &row.categoryid, changed);
        std::string* hdpTexts[6] = {&project->hdpkeyword, &project->hdpcomment, &project->hdpauthor,
                                    &project->hdptitle,   &project->hdpcompany, &project->hdpcategory};
        std::string* hapTexts[6] = {&project->hapkeyword, &project->hapcomment, &project->hapauthor,
                                    &project->haptitle,   &project->hapcompany, &project->hapcategory};
        CopyBlock(row, hdp, hdpTexts, &project->hdpcategoryid, nullptr);
        CopyBlock(row, hap, hapTexts, &project->hapcategoryid, nullptr);
        SetName(row, project->hdpname, package.GetHeadDefinitionName());
        SetName(row, project->hapname, package.GetHeadAnimationName());
        return 1;
    }
    const int headDefinition = type == FILETYPE_HDP ? 1 : 0;
    if (!package.ReadPack(path.c_str(), headDefinition)) return 0;
    if (headDefinition) {
        package.GetHeadDefinitionFileInfo(&own);
    } else {
        package.GetHeadAnimationFileInfo(&own);
    }
    CopyBlock(row, own, texts, &row.categoryid, changed);
    return 1;
}

int MakeThumbnailPath(GalleryFileType type, const std::string& name, std::string& path) {
    const char* table = GalleryTableName(type);
    if (!table) return 0;
    const std::string folder = GalleryDataFolder::ThumbnailFolder() + "/" + table;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error)) return 0;
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string extension = std::string(".") + table;
    for (size_t at = upper.find(extension); at != std::string::npos; at = upper.find(extension, at + 4)) {
        upper.replace(at, extension.size(), ".BMP");
    }
    path = folder + "/" + upper;
    for (int k = 1; std::filesystem::exists(path, error); ++k) {
        std::string numbered = upper;
        for (size_t at = numbered.find(".BMP"); at != std::string::npos;
             at = numbered.find(".BMP", at + std::to_string(k).size() + 4)) {
            numbered.replace(at, 4, std::to_string(k) + ".BMP");
        }
        path = folder + "/" + numbered;
    }
    return 1;
}

int MakeThumbnail(GalleryFileType type, const std::string& filePath, const std::string& bmpPath, int width,
                  int height) {
    if (!FileExists(filePath)) return 0;
    switch (type) {
    case FILETYPE_PVP: return MakePVPThumbnail(filePath.c_str(), width, height, bmpPath.c_str());
    case FILETYPE_HDP: return MakeHDPThumbnail(filePath.c_str(), width, height, bmpPath.c_str());
    case FILETYPE_HAP: return MakeHAPThumbnail(filePath.c_str(), width, height, bmpPath.c_str());
    }
    return 0;
}

void RemoveThumbnail(const std::string& path) {
    const int error = removeHook ? removeHook(path.c_str()) : (std::remove(path.c_str()) == 0 ? 0 : errno);
    if (error == 0 || error == ENOENT) return;
    throw CFileException(path + " could not be removed: " + std::strerror(error) + ".");
}

void SetRemoveForTest(int (*remove)(const char* path)) { removeHook = remove; }

bool FileModified(const std::string& path, COleDateTime& modified) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return false;
    modified = COleDateTime(info.st_mtime);
    return modified.GetStatus() == COleDateTime::valid;
}

bool FileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace GalleryPageFiles
