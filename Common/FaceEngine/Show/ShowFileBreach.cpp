/*
 * Adds up what the headers claim, without reading the data behind them. WalkPack checks one pack
 * up to a given end; FindPackBreach runs it on a whole file, and FindProjectBreach runs it on each
 * pack chunk inside a project. Both note the starting position and seek back to it, so the real
 * reader can follow on the same PackFile. An empty result means no cap was found broken, not that
 * the file is well formed.
 */
#include "ShowFileBreach.h"

#include "PackFile.h"
#include "ShowFileFormat.h"
#include "ShowFileLimits.h"
#include "TempFolderRoom.h"

namespace {

// A chunk or record header: a tag and a length, both uint32.
bool ReadHeader(PackFile& file, uint64_t end, uint32_t& tag, uint32_t& length) {
    // The bound matters for a pack inside a project, where the file goes on after the pack: with
    // end at 100, a header may start at 92 but not at 93.
    return file.Position() + 8 <= end && file.ReadU32(tag) == PackRead::Ok &&
           file.ReadU32(length) == PackRead::Ok;
}

// Past the info records, as ReadInfoRecords reads them; false where it fails.
bool SkipInfoRecords(PackFile& file, uint64_t end) {
    for (;;) {
        uint32_t tag = 0;
        uint32_t length = 0;
        if (!ReadHeader(file, end, tag, length)) {
            return false;
        }
        // A size of 0 means the tag is no info record. Its header has already been read, so it is
        // stepped back over for WalkPack to read again as an element.
        if (InfoRecordSize(tag) == 0) {
            return file.Unread(kInfoRecordHeaderSize);  // the element chunks begin here
        }
        if (file.Position() + length > end || !file.Skip(length)) {
            return false;
        }
        if (InfoRecordEndsBlock(tag)) {
            return true;
        }
    }
}

std::string TagText(uint32_t tag) {
    // The lowest byte comes first: 0x4A585446 gives "FTXJ".
    return {static_cast<char>(tag & 0xFF), static_cast<char>(tag >> 8 & 0xFF),
            static_cast<char>(tag >> 16 & 0xFF), static_cast<char>(tag >> 24)};
}

std::optional<ShowFileBreach> WalkPack(PackFile& file, uint64_t end, bool headDefinition,
                                       uint64_t blockSize, uint64_t& room) {
    // Set before any early return, so the caller gets a defined value even when the walk stops at
    // once.
    room = 0;
    if (!SkipInfoRecords(file, end)) {
        return std::nullopt;
    }
    uint64_t total = 0;
    int32_t backgrounds = 0;
    int32_t audioClips = 0;
    while (file.Position() < end) {
        uint32_t tag = 0;
        uint32_t length = 0;
        if (!ReadHeader(file, end, tag, length)) {
            return std::nullopt;
        }
        const ElementTagInfo* entry = FindElementTag(tag);
        if (entry == nullptr ||
            !(headDefinition ? entry->inHeadDefinition : entry->inHeadAnimation) ||
            file.Position() + length > end) {
            return std::nullopt;
        }
        int32_t* listed = tag == TAG_BGRJ ? &backgrounds : tag == TAG_ADWA ? &audioClips : nullptr;
        const bool extracted =
            entry->prefix != nullptr && (listed == nullptr || (*listed)++ < kMaxListEntries);
        if (extracted) {
            // The single cap is tested before the sum, so one oversized element is reported by its
            // tag. A breach returns before the element's room is added.
            if (length > entry->maxBytes) {
                return ShowFileBreach{TagText(tag) + " element", length, entry->maxBytes};
            }
            total += length;
            if (total > kMaxPackElementBytes) {
                return ShowFileBreach{"", total, kMaxPackElementBytes};
            }
            room += RoomForFile(length, blockSize);
        }
        if (!file.Skip(length)) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<ShowFileBreach> FindPackBreach(PackFile& file, bool headDefinition,
                                             uint64_t blockSize, uint64_t& room) {
    const uint64_t start = file.Position();
    std::optional<ShowFileBreach> breach =
        WalkPack(file, start + file.Remaining(), headDefinition, blockSize, room);
    file.Seek(start);
    return breach;
}

std::optional<ShowFileBreach> FindProjectBreach(PackFile& file, uint64_t blockSize,
                                                ProjectRoom& room) {
    const uint64_t start = file.Position();
    const uint64_t end = start + file.Remaining();
    std::optional<ShowFileBreach> breach;
    uint64_t total = 0;
    uint64_t infoChunk = 0;
    uint64_t headDefinitionChunk = 0;
    uint64_t headAnimationChunk = 0;
    room = {};
    for (;;) {
        uint32_t tag = 0;
        uint32_t length = 0;
        // The order of the tests matters: the end tag has no length after it, so it must be
        // recognised before a length is read.
        if (file.ReadU32(tag) != PackRead::Ok || tag == PROJECT_CHUNK_END ||
            file.ReadU32(length) != PackRead::Ok) {
            break;
        }
        const bool pack = tag == PROJECT_CHUNK_HDP || tag == PROJECT_CHUNK_HAP;
        if ((!pack && tag != PROJECT_CHUNK_INFO) || file.Position() + length > end) {
            break;  // the reader refuses it
        }
        const uint64_t cap = pack ? kMaxProjectPackChunkBytes : kMaxProjectInfoChunkBytes;
        if (length > cap) {
            breach = ShowFileBreach{"chunk " + std::to_string(tag), length, cap};
            break;
        }
        // Every chunk counts here, repeated ones too, whereas the room below keeps only the last
        // of each tag. Two head definition chunks of 5 MB and 3 MB make a total of 8 MB but room
        // for 3 MB.
        total += length;
        if (total > kMaxProjectChunkBytes) {
            breach = ShowFileBreach{"", total, kMaxProjectChunkBytes};
            break;
        }
        const uint64_t chunkEnd = file.Position() + length;
        const bool headDefinition = tag == PROJECT_CHUNK_HDP;
        uint64_t& chunkRoom = tag == PROJECT_CHUNK_INFO ? infoChunk
                              : headDefinition          ? headDefinitionChunk
                                                        : headAnimationChunk;
        chunkRoom = RoomForFile(length, blockSize);
        // The info records start after the magic and two more bytes, so the walk has to begin
        // there.
        const uint64_t packStart =
            (headDefinition ? sizeof kHeadDefinitionMagic : sizeof kHeadAnimationMagic) + 2;
        if (pack) {
            uint64_t& elements = headDefinition ? room.headDefinition : room.headAnimation;
            // Reset for each chunk, so a repeated pack replaces the earlier figure even when it is
            // too short to walk.
            elements = 0;
            if (length >= packStart && file.Skip(packStart)) {
                breach = WalkPack(file, chunkEnd, headDefinition, blockSize, elements);
                if (breach) {
                    break;
                }
            }
        }
        // The walk may have stopped anywhere inside the pack; the next header is found from the
        // chunk's own length.
        if (!file.Seek(chunkEnd)) {
            break;
        }
    }
    // Reached on every way out of the loop, so after a breach it holds the room of the chunks seen
    // so far.
    room.chunks = infoChunk + headDefinitionChunk + headAnimationChunk;
    file.Seek(start);
    return breach;
}
