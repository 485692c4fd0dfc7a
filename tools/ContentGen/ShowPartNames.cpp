/*
 * Builds three lists of tagged records, for the project, the head definition and the head
 * animation, writes each to a file and has the package read it in. The package's present info
 * blocks are fetched first and close their lists unchanged, so they are carried over along with
 * the new names.
 */
#include "ShowPartNames.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "LittleEndianBytes.h"
#include "OutputFile.h"
#include "ShowPackage.h"

namespace {

// The length counts the data alone, without the 8 bytes of tag and length.
void Record(LittleEndianBytes& out, uint32_t tag, const std::string& data) {
    out.I32(static_cast<int32_t>(tag));
    out.I32(static_cast<int32_t>(data.size()));
    out.Raw(data);
}

// A NUL-padded name field of the records (longer names are cut).
std::string NameField(const std::string& name) {
    // Cutting to one less than the field size leaves room for a closing NUL. The fixed width
    // matters where two names share a record: the second begins at kInfoNameSize.
    std::string field = name.substr(0, kInfoNameSize - 1);
    field.resize(kInfoNameSize, '\0');
    return field;
}

std::string InfoBlockBytes(const FileInfoBlock& block) {
    uint8_t bytes[kFileInfoBlockSize];
    EncodeFileInfoBlock(block, bytes);
    // The length is passed because the block may contain zero bytes, at which a plain C string
    // would end.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// The buffer starts empty, so a lookup that writes nothing counts as an element not held.
bool Holds(const ShowPackage& package, int32_t slot) {
    char path[kMaxPath] = "";
    package.GetElementPath(path, sizeof path, slot, 0);
    return path[0] != '\0';
}

// The show's flags, in the order of the File Content Window's rows.
std::string FlagBytes(const ShowPackage& package) {
    // Each flag is widened to a 32-bit 0 or 1, so the seven fill 28 bytes. Their position is all
    // that identifies them.
    const int32_t flags[kAnimationFlagCount] = {
        Holds(package, ELEM_VISEME_TRACK),
        Holds(package, ELEM_EXPRESSION_TRACK),
        Holds(package, ELEM_MOTION_TRACK),
        Holds(package, ELEM_ACTION_TRACK),
        Holds(package, ELEM_BACKGROUND),
        Holds(package, ELEM_SOUND_CLIP_TRACK),
        0,
    };
    LittleEndianBytes out;
    for (int32_t flag : flags) {
        out.I32(flag);
    }
    const std::vector<uint8_t> bytes = out.Take();
    return std::string(bytes.begin(), bytes.end());
}

// Takes the records by value because Take hands over their contents; callers move their lists in.
bool ReadRecords(ShowPackage& package, const std::string& path, LittleEndianBytes records) {
    if (!WriteFileBytes(path, records.Take()) || !package.ReadInfoFile(path.c_str())) {
        std::fprintf(stderr, "cannot put the info records of %s into the package\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool SetShowPartNames(ShowPackage& package, const ShowPartNames& names, const std::string& work,
                      const std::string& stem) {
    // Must come before the first ReadRecords call, which changes the package's info.
    FileInfoBlock project{}, head{}, animation{};
    package.GetProjectFileInfo(&project);
    package.GetHeadDefinitionFileInfo(&head);
    package.GetHeadAnimationFileInfo(&animation);
    const std::string base = work + "/" + stem;

    LittleEndianBytes projectRecords;
    Record(projectRecords, INFO_PROJECT_NAMES,
           NameField(names.headDefinitionPack) + NameField(names.headAnimationPack));
    Record(projectRecords, INFO_PROJECT_FILE, InfoBlockBytes(project));

    LittleEndianBytes headRecords;
    Record(headRecords, INFO_HDP_NAMES, NameField(names.faceTexture) + NameField(names.faceMask));
    Record(headRecords, INFO_HDP_VALUE, std::string(kInfoValueRecordSize, '\0'));
    Record(headRecords, INFO_HDP_FILE, InfoBlockBytes(head));

    LittleEndianBytes animationRecords;
    Record(animationRecords, INFO_HAP_SPEECH_NAME, NameField(names.speech));
    // The flags reflect the elements held at this moment, so the package needs its tracks,
    // background and sound clips before SetShowPartNames is called.
    Record(animationRecords, INFO_HAP_FLAGS, FlagBytes(package));
    Record(animationRecords, INFO_HAP_FILE, InfoBlockBytes(animation));

    // Stops at the first failure; lists read in before it remain in the package.
    return ReadRecords(package, base + ".project.info", std::move(projectRecords)) &&
           ReadRecords(package, base + ".head.info", std::move(headRecords)) &&
           ReadRecords(package, base + ".animation.info", std::move(animationRecords));
}
