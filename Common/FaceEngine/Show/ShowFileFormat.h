// Byte layouts of projects (.pvp), head definition packs (.hdp) and head
// animation packs (.hap). All integers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Riff.h"

// Magics are stored with their terminating NUL.
inline constexpr char kProjectMagic[] = "Morvantis PuppetVoice Project File";
inline constexpr char kHeadDefinitionMagic[] = "Morvantis PuppetVoice Head Definition Pack";
inline constexpr char kHeadAnimationMagic[] = "Morvantis PuppetVoice Head Animation Pack";
static_assert(sizeof kProjectMagic == 35);
static_assert(sizeof kHeadDefinitionMagic == 43);
static_assert(sizeof kHeadAnimationMagic == 42);
inline constexpr size_t kMaxShowFileMagicSize = sizeof kHeadDefinitionMagic;  // the longest

// Written as 9; files of versions 0 to 9 are read.
inline constexpr uint16_t kShowFileVersion = 9;

// Project chunks: uint32 tag, uint32 length, data. The end tag has no length.
inline constexpr uint32_t PROJECT_CHUNK_HDP = 16;
inline constexpr uint32_t PROJECT_CHUNK_HAP = 17;
inline constexpr uint32_t PROJECT_CHUNK_INFO = 32;
inline constexpr uint32_t PROJECT_CHUNK_END = 0xFFF0;

// A four-character chunk tag as stored: its characters in reading order.
constexpr uint32_t MakeChunkTag(const char (&text)[5]) {
    return MakeFourCC(text[0], text[1], text[2], text[3]);
}

inline constexpr uint32_t TAG_MESH = MakeChunkTag("MESH");
inline constexpr uint32_t TAG_FTXJ = MakeChunkTag("FTXJ");
inline constexpr uint32_t TAG_MSKJ = MakeChunkTag("MSKJ");
inline constexpr uint32_t TAG_TTTJ = MakeChunkTag("TTTJ");
inline constexpr uint32_t TAG_BTTJ = MakeChunkTag("BTTJ");
inline constexpr uint32_t TAG_SPCW = MakeChunkTag("SPCW");
inline constexpr uint32_t TAG_VISM = MakeChunkTag("VISM");
inline constexpr uint32_t TAG_EXPR = MakeChunkTag("EXPR");
inline constexpr uint32_t TAG_MOTN = MakeChunkTag("MOTN");
inline constexpr uint32_t TAG_ACTN = MakeChunkTag("ACTN");
inline constexpr uint32_t TAG_ADID = MakeChunkTag("ADID");
inline constexpr uint32_t TAG_BGDN = MakeChunkTag("BGDN");
inline constexpr uint32_t TAG_BGRJ = MakeChunkTag("BGRJ");
inline constexpr uint32_t TAG_ADDN = MakeChunkTag("ADDN");
inline constexpr uint32_t TAG_ADWA = MakeChunkTag("ADWA");
inline constexpr uint32_t TAG_BGID = MakeChunkTag("BGID");
inline constexpr uint32_t TAG_MARK = MakeChunkTag("MARK");
inline constexpr uint32_t TAG_SCPT = MakeChunkTag("SCPT");

// The elements of packs and projects. 4, 11 and 13-16 name nothing.
enum ElementSlot : int32_t {
    ELEM_MESH = 1,
    ELEM_FACE_TEXTURE = 2,
    ELEM_FACE_MASK = 3,
    ELEM_TOP_TEETH = 5,
    ELEM_BOTTOM_TEETH = 6,
    ELEM_SPEECH = 7,
    ELEM_VISEME_TRACK = 8,
    ELEM_EXPRESSION_TRACK = 9,
    ELEM_MOTION_TRACK = 10,
    ELEM_BACKGROUND = 12,
    ELEM_AUDIO_CLIP = 17,
    ELEM_SOUND_CLIP_TRACK = 18,
    ELEM_ACTION_TRACK = 19,
};

inline constexpr int32_t kElementSlotCount = 20;  // slot values are below this
inline constexpr int32_t kMaxListEntries = 100;   // backgrounds, and audio clips

// Which element a chunk tag carries and which packs accept it.
struct ElementTagInfo {
    uint32_t tag;
    int32_t slot;        // 0 for name chunks and skipped chunks
    const char* prefix;  // temporary-file prefix of the extracted element, or nullptr
    bool inHeadDefinition;
    bool inHeadAnimation;
    uint64_t maxBytes;  // the most an extracted element may hold; 0 for the others
};

// The entry for `tag`, or nullptr for a tag no pack knows.
const ElementTagInfo* FindElementTag(uint32_t tag);

// The chunk tag of a single-file slot (not the two lists), or 0.
uint32_t ElementSlotTag(int32_t slot);

// True for the eleven single-file slots.
bool IsSingleElementSlot(int32_t slot);

// Writer order of the single-file elements of each pack kind.
inline constexpr int32_t kHeadDefinitionWriteOrder[] = {
    ELEM_MESH, ELEM_FACE_TEXTURE, ELEM_FACE_MASK, ELEM_TOP_TEETH, ELEM_BOTTOM_TEETH};
inline constexpr int32_t kHeadAnimationWriteOrder[] = {
    ELEM_SPEECH, ELEM_VISEME_TRACK, ELEM_EXPRESSION_TRACK, ELEM_MOTION_TRACK, ELEM_ACTION_TRACK};

// Info records: uint32 tag, uint32 length, data.
inline constexpr size_t kInfoRecordHeaderSize = 8;

inline constexpr uint32_t INFO_PROJECT_NAMES = 0;
inline constexpr uint32_t INFO_PROJECT_FILE = 1;
inline constexpr uint32_t INFO_HDP_NAMES = 0x10000;
inline constexpr uint32_t INFO_HDP_VALUE = 0x10001;
inline constexpr uint32_t INFO_HDP_FILE = 0x10010;
inline constexpr uint32_t INFO_HAP_SPEECH_NAME = 0x100000;
inline constexpr uint32_t INFO_HAP_FLAGS = 0x100001;
inline constexpr uint32_t INFO_HAP_FILE = 0x100010;

inline constexpr size_t kInfoNameSize = 256;
inline constexpr size_t kInfoNamesRecordSize = 2 * kInfoNameSize;
inline constexpr size_t kInfoValueRecordSize = 4;
inline constexpr int32_t kAnimationFlagCount = 7;
inline constexpr size_t kInfoFlagsRecordSize = 4 * kAnimationFlagCount;

// The data size of a known info record, or 0 for a tag that is none of the eight.
size_t InfoRecordSize(uint32_t tag);

// True for the records that end an info block (1, 0x10010, 0x100010).
bool InfoRecordEndsBlock(uint32_t tag);

// File kinds of the info records a writer puts out.
enum InfoKind : int32_t {
    INFO_KIND_PROJECT = 0,
    INFO_KIND_HEAD_DEFINITION = 1,
    INFO_KIND_HEAD_ANIMATION = 2,
};

// Descriptive info of a file: 548 bytes, texts NUL-terminated within their fields.
struct FileInfoBlock {
    int32_t categoryId;
    char category[32];
    char author[32];
    char company[32];
    char title[64];
    char keyword[128];
    char comment[256];
};
static_assert(sizeof(FileInfoBlock) == 548);
static_assert(offsetof(FileInfoBlock, category) == 4);
static_assert(offsetof(FileInfoBlock, author) == 36);
static_assert(offsetof(FileInfoBlock, company) == 68);
static_assert(offsetof(FileInfoBlock, title) == 100);
static_assert(offsetof(FileInfoBlock, keyword) == 164);
static_assert(offsetof(FileInfoBlock, comment) == 292);
inline constexpr size_t kFileInfoBlockSize = 548;

// The 548 stored bytes of a block, and back. Decoding terminates every text
// within its field.
void EncodeFileInfoBlock(const FileInfoBlock& block, uint8_t (&bytes)[kFileInfoBlockSize]);
void DecodeFileInfoBlock(const uint8_t (&bytes)[kFileInfoBlockSize], FileInfoBlock& block);

// Forces a NUL into the last byte of every text field.
void TerminateFileInfoTexts(FileInfoBlock& block);
