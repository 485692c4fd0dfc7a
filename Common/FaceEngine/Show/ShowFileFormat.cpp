/*
 * Holds the tables and rules that tie tags, slots, record sizes and the info block's byte layout
 * together. Readers look a chunk up by tag to learn which packs take it, whether it becomes a file
 * and how large it may be; ElementSlotTag goes the other way, from slot to tag. The info record
 * functions tell a reader where the records stop and the element chunks start. EncodeFileInfoBlock
 * and DecodeFileInfoBlock mirror each other and must be changed together.
 */
#include "ShowFileFormat.h"

#include <cstring>

#include "ByteOrder.h"
#include "ShowFileLimits.h"

namespace {

// Every chunk tag a pack may hold; prefixes name the extracted files, caps
// bound them (ShowFileLimits.h).
const ElementTagInfo kElementTags[] = {
    {TAG_MESH, ELEM_MESH, "~hm", true, false, kMaxMeshElementBytes},
    {TAG_FTXJ, ELEM_FACE_TEXTURE, "~ft", true, false, kMaxPictureElementBytes},
    {TAG_MSKJ, ELEM_FACE_MASK, "~fm", true, false, kMaxPictureElementBytes},
    {TAG_TTTJ, ELEM_TOP_TEETH, "~tt", true, false, kMaxPictureElementBytes},
    {TAG_BTTJ, ELEM_BOTTOM_TEETH, "~bt", true, false, kMaxPictureElementBytes},
    {TAG_SPCW, ELEM_SPEECH, "~wv", false, true, kMaxSpeechElementBytes},
    {TAG_VISM, ELEM_VISEME_TRACK, "~vs", false, true, kMaxTrackElementBytes},
    {TAG_EXPR, ELEM_EXPRESSION_TRACK, "~ex", false, true, kMaxTrackElementBytes},
    {TAG_MOTN, ELEM_MOTION_TRACK, "~mt", false, true, kMaxTrackElementBytes},
    {TAG_ACTN, ELEM_ACTION_TRACK, "~ac", false, true, kMaxTrackElementBytes},
    {TAG_ADID, ELEM_SOUND_CLIP_TRACK, "~ai", false, true, kMaxTrackElementBytes},
    {TAG_BGRJ, ELEM_BACKGROUND, "~bg", true, true, kMaxPictureElementBytes},
    {TAG_BGDN, 0, nullptr, true, true, 0},
    {TAG_ADWA, ELEM_AUDIO_CLIP, "~au", false, true, kMaxAudioClipElementBytes},
    {TAG_ADDN, 0, nullptr, false, true, 0},
    {TAG_BGID, 0, nullptr, false, true, 0},
    {TAG_MARK, 0, nullptr, false, true, 0},
    {TAG_SCPT, 0, nullptr, false, true, 0},
};

// Taking the array by reference keeps its size N known. A text that fills the whole field loses
// its last character; a shorter one is unchanged.
template <size_t N>
void Terminate(char (&field)[N]) {
    field[N - 1] = '\0';
}

}  // namespace

const ElementTagInfo* FindElementTag(uint32_t tag) {
    // Null for an unknown tag is a normal result that callers must test; WalkPack ends its walk on
    // it.
    for (const ElementTagInfo& info : kElementTags) {
        if (info.tag == tag) {
            return &info;
        }
    }
    return nullptr;
}

uint32_t ElementSlotTag(int32_t slot) {
    // The table alone can't answer this: rows without a file carry 0 as their slot, and the
    // background and audio clip rows stand for lists. Those list slots give 0 here although they
    // have a tag.
    if (!IsSingleElementSlot(slot)) {
        return 0;
    }
    for (const ElementTagInfo& info : kElementTags) {
        if (info.slot == slot) {
            return info.tag;
        }
    }
    return 0;
}

bool IsSingleElementSlot(int32_t slot) {
    // A new single-file slot must be listed here as well as in the table, or ElementSlotTag
    // returns 0 for it and ShowElements::SetSlot refuses it.
    switch (slot) {
        case ELEM_MESH:
        case ELEM_FACE_TEXTURE:
        case ELEM_FACE_MASK:
        case ELEM_TOP_TEETH:
        case ELEM_BOTTOM_TEETH:
        case ELEM_SPEECH:
        case ELEM_VISEME_TRACK:
        case ELEM_EXPRESSION_TRACK:
        case ELEM_MOTION_TRACK:
        case ELEM_SOUND_CLIP_TRACK:
        case ELEM_ACTION_TRACK:
            return true;
        default:
            return false;
    }
}

size_t InfoRecordSize(uint32_t tag) {
    switch (tag) {
        case INFO_PROJECT_NAMES:
        case INFO_HDP_NAMES:
            return kInfoNamesRecordSize;
        case INFO_HDP_VALUE:
            return kInfoValueRecordSize;
        case INFO_HAP_SPEECH_NAME:
            return kInfoNameSize;
        case INFO_HAP_FLAGS:
            return kInfoFlagsRecordSize;
        case INFO_PROJECT_FILE:
        case INFO_HDP_FILE:
        case INFO_HAP_FILE:
            return kFileInfoBlockSize;
        default:
            // Zero doubles as the answer "not an info record". SkipInfoRecords relies on it, so an
            // info tag missing from this switch would be taken for the first element chunk.
            return 0;
    }
}

bool InfoRecordEndsBlock(uint32_t tag) {
    // These three tags share the size kFileInfoBlockSize above and close the info records;
    // whatever follows is read as an element chunk.
    return tag == INFO_PROJECT_FILE || tag == INFO_HDP_FILE || tag == INFO_HAP_FILE;
}

void EncodeFileInfoBlock(const FileInfoBlock& block, uint8_t (&bytes)[kFileInfoBlockSize]) {
    // The number goes through StoreU32 and sits at offset 0. A negative id survives the casts: -1
    // is stored as 0xFFFFFFFF and decodes to -1.
    StoreU32(bytes, static_cast<uint32_t>(block.categoryId));
    // The struct's own offsets serve as the file layout, so reordering or resizing a field of
    // FileInfoBlock changes the format. Fields are copied whole, including any bytes after the
    // terminator.
    memcpy(bytes + offsetof(FileInfoBlock, category), block.category, sizeof block.category);
    memcpy(bytes + offsetof(FileInfoBlock, author), block.author, sizeof block.author);
    memcpy(bytes + offsetof(FileInfoBlock, company), block.company, sizeof block.company);
    memcpy(bytes + offsetof(FileInfoBlock, title), block.title, sizeof block.title);
    memcpy(bytes + offsetof(FileInfoBlock, keyword), block.keyword, sizeof block.keyword);
    memcpy(bytes + offsetof(FileInfoBlock, comment), block.comment, sizeof block.comment);
}

void DecodeFileInfoBlock(const uint8_t (&bytes)[kFileInfoBlockSize], FileInfoBlock& block) {
    block.categoryId = static_cast<int32_t>(LoadU32(bytes));
    memcpy(block.category, bytes + offsetof(FileInfoBlock, category), sizeof block.category);
    memcpy(block.author, bytes + offsetof(FileInfoBlock, author), sizeof block.author);
    memcpy(block.company, bytes + offsetof(FileInfoBlock, company), sizeof block.company);
    memcpy(block.title, bytes + offsetof(FileInfoBlock, title), sizeof block.title);
    memcpy(block.keyword, bytes + offsetof(FileInfoBlock, keyword), sizeof block.keyword);
    memcpy(block.comment, bytes + offsetof(FileInfoBlock, comment), sizeof block.comment);
    // Text from a file may fill its field without a zero byte, and string functions would then run
    // on into the next field. Encoding adds no terminator itself, so a block filled by other means
    // needs this call too.
    TerminateFileInfoTexts(block);
}

void TerminateFileInfoTexts(FileInfoBlock& block) {
    Terminate(block.category);
    Terminate(block.author);
    Terminate(block.company);
    Terminate(block.title);
    Terminate(block.keyword);
    Terminate(block.comment);
}
