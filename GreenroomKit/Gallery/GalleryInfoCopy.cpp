// Copying a show file's info blocks into its gallery row.
#include <cstring>

#include "GalleryDataFolder.h"
#include "GalleryDbHelper.h"
#include "GalleryRecord.h"
#include "ShowPackage.h"

namespace {

// A text of the row: the value, or NULL when it is empty.
void SetText(CDaoRecordset& record, std::string& field, const char* value) {
    field = value;
    // The null flag is read from the field after the assignment, so the order matters.
    // SetFieldNull is told the column by the member's address, so field must be the record's own
    // member, not a copy, and value must not be null.
    record.SetFieldNull(&field, field.empty());
}

// Points at seven members of one row, so that CopyBlock can fill each of the three sets a project
// row has. Keep the order when filling it in: six pointers share a type, and a swapped pair would
// still compile.
struct InfoFields {
    std::string* keyword;
    std::string* comment;
    std::string* author;
    std::string* title;
    std::string* company;
    std::string* category;
    short* categoryid;
};

// Sets the six texts and the category id; true when the id changed.
bool CopyBlock(CDaoRecordset& record, const InfoFields& fields, const FileInfoBlock& block) {
    SetText(record, *fields.keyword, block.keyword);
    SetText(record, *fields.comment, block.comment);
    SetText(record, *fields.author, block.author);
    SetText(record, *fields.title, block.title);
    SetText(record, *fields.company, block.company);
    SetText(record, *fields.category, block.category);
    const short id = static_cast<short>(block.categoryId);
    // Compared after the cut to 16 bits: an id of 65537 becomes 1 and counts as unchanged against
    // a stored 1.
    const bool changed = *fields.categoryid != id;
    *fields.categoryid = id;
    return changed;
}

InfoFields OwnFields(GalleryRecord& r) {
    return {&r.keyword, &r.comment, &r.author, &r.title, &r.company, &r.category, &r.categoryid};
}

int32_t CopyPackInfo(GalleryRecord& record, int32_t* changed, int32_t headDefinition) {
    if (changed != nullptr) {
        *changed = 0;
    }
    const std::string path = JoinGalleryPath(record.filefolder, record.filename);
    ShowPackage package;
    FileInfoBlock block{};
    // headDefinition picks both how the pack is read and which block is taken. Both steps come
    // before the first write, so a result of 0 leaves the row as it was.
    if (package.ReadPack(path.c_str(), headDefinition) == 0 ||
        (headDefinition ? package.GetHeadDefinitionFileInfo(&block)
                        : package.GetHeadAnimationFileInfo(&block)) == 0) {
        return 0;
    }
    if (CopyBlock(record, OwnFields(record), block) && changed != nullptr) {
        *changed = 1;
    }
    return 1;
}

}  // namespace

int32_t GalleryDbHelper::CopyHDPInfo(GalleryRecord& record, int32_t* changed) {
    return CopyPackInfo(record, changed, 1);
}

int32_t GalleryDbHelper::CopyHAPInfo(GalleryRecord& record, int32_t* changed) {
    return CopyPackInfo(record, changed, 0);
}

int32_t GalleryDbHelper::CopyPVPInfo(PVPRecord& record, int32_t* changed) {
    if (changed != nullptr) {
        *changed = 0;
    }
    const std::string path = JoinGalleryPath(record.filefolder, record.filename);
    ShowPackage package;
    FileInfoBlock own{}, hdp{}, hap{};
    // All three blocks must be read before a field is touched; if one fails, the result is 0 and
    // the row is unaltered.
    if (package.ReadProject(path.c_str(), READ_PROJECT_ALL) == 0 ||
        package.GetProjectFileInfo(&own) == 0 || package.GetHeadDefinitionFileInfo(&hdp) == 0 ||
        package.GetHeadAnimationFileInfo(&hap) == 0) {
        return 0;
    }
    // Only the project's own id counts here: hdpcategoryid going from 3 to 5 with categoryid
    // unchanged leaves *changed at 0.
    if (CopyBlock(record, OwnFields(record), own) && changed != nullptr) {
        *changed = 1;
    }
    SetText(record, record.hdpname, package.GetHeadDefinitionName());
    CopyBlock(record,
              {&record.hdpkeyword, &record.hdpcomment, &record.hdpauthor, &record.hdptitle,
               &record.hdpcompany, &record.hdpcategory, &record.hdpcategoryid},
              hdp);
    SetText(record, record.hapname, package.GetHeadAnimationName());
    CopyBlock(record,
              {&record.hapkeyword, &record.hapcomment, &record.hapauthor, &record.haptitle,
               &record.hapcompany, &record.hapcategory, &record.hapcategoryid},
              hap);
    return 1;
}
