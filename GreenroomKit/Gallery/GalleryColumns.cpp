/*
 * Builds the field lists of the three gallery tables from the column lists of the record classes,
 * once, on first use. Table creation and the check of an opened database read the same lists, so a
 * column added to a record class reaches both.
 */
#include "GalleryColumns.h"

#include <vector>

#include "GalleryRecord.h"

namespace {

// Made once, in place, so the layout's spans stay on these vectors.
struct Fields {
    Fields() {
        for (const auto& column : GalleryRecord::Columns()) {
            pack.push_back(column.Field());
        }
        // A project's table repeats the pack's 14 fields and adds its own 16, 30 in all.
        project = pack;
        for (const auto& column : PVPRecord::ProjectColumns()) {
            project.push_back(column.Field());
        }
        layout[0] = {"PVP", project};
        layout[1] = {"HDP", pack};
        layout[2] = {"HAP", pack};
    }
    std::vector<DaoFieldInfo> pack;
    std::vector<DaoFieldInfo> project;
    DaoTableLayout layout[3];
};

const Fields& AllFields() {
    static const Fields fields;
    return fields;
}

}  // namespace

const char* GalleryTableName(GalleryFileType type) {
    switch (type) {
        case FILETYPE_PVP:
            return "PVP";
        case FILETYPE_HDP:
            return "HDP";
        case FILETYPE_HAP:
            return "HAP";
    }
    // Reached only by a value outside the three types.
    return nullptr;
}

std::span<const DaoFieldInfo> GalleryTableFields(GalleryFileType type) {
    // Each type other than FILETYPE_PVP gets the pack's fields.
    return type == FILETYPE_PVP ? std::span<const DaoFieldInfo>(AllFields().project)
                                : std::span<const DaoFieldInfo>(AllFields().pack);
}

std::span<const DaoTableLayout> GalleryLayout() { return AllFields().layout; }
