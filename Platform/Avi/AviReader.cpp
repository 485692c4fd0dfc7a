/*
 * Finds the first video stream of an AVI file and lists where each of its frames lies. Open goes
 * through the file in order: the header list, the movi list, then the index; when the index yields
 * no frame, the movi list is walked chunk by chunk instead. The stream number found in the headers
 * decides which chunk ids count as frames, so the headers must be read first. After a successful
 * Open the file stays open, and ReadFrame fetches frames by their stored offset and size.
 */
#include "AviReader.h"

#include <cstdio>

#include "ByteOrder.h"

namespace {

constexpr FOURCC kHdrl = MakeFourCC('h', 'd', 'r', 'l');
constexpr FOURCC kStrl = MakeFourCC('s', 't', 'r', 'l');
constexpr FOURCC kMovi = MakeFourCC('m', 'o', 'v', 'i');
constexpr FOURCC kRec = MakeFourCC('r', 'e', 'c', ' ');
constexpr FOURCC kAvih = MakeFourCC('a', 'v', 'i', 'h');
constexpr FOURCC kStrh = MakeFourCC('s', 't', 'r', 'h');
constexpr FOURCC kStrf = MakeFourCC('s', 't', 'r', 'f');
constexpr FOURCC kIdx1 = MakeFourCC('i', 'd', 'x', '1');

constexpr uint32_t kAvihSize = 56;
constexpr uint32_t kStrhMinSize = 8;  // fccType and fccHandler
constexpr uint32_t kIndexEntrySize = 16;

// The file offset just past the chunk and its pad byte.
int64_t ChunkEnd(const RiffChunk& chunk) {
    // RIFF chunks start at even distances: a chunk of 5 data bytes is followed by 1 pad byte that
    // its size leaves out. The sum is made in 64 bits because offset plus size can pass 32.
    return static_cast<int64_t>(chunk.dataOffset) + chunk.size + (chunk.size & 1);
}

// Reads the whole data of the chunk.
bool ReadChunkData(RiffFile& file, const RiffChunk& chunk, std::vector<uint8_t>& out) {
    out.resize(chunk.size);
    return file.Seek(chunk.dataOffset, SEEK_SET) == chunk.dataOffset &&
           file.Read(out.data(), chunk.size) == chunk.size;
}

}  // namespace

// Leaves the reader without frames and with the file closed, so ReadFrame refuses every index
// afterwards. Returns false so that callers can return its result directly.
bool AviReader::Fail(const std::string& error) {
    m_error = error;
    m_frames.clear();
    m_format.clear();
    m_file.Close();
    return false;
}

bool AviReader::Open(const std::string& path) {
    m_file.Close();
    m_frames.clear();
    m_format.clear();
    m_stream = -1;
    if (m_file.Open(path.c_str(), RIFF_OPEN_READ) != RIFF_OK) {
        return Fail("cannot open " + path);
    }
    RiffChunk riff;
    riff.formType = kAviFormType;
    if (m_file.Descend(&riff, nullptr, RIFF_FIND_RIFF) != RIFF_OK) {
        return Fail("not an AVI file");
    }
    RiffChunk hdrl;
    hdrl.formType = kHdrl;
    if (m_file.Descend(&hdrl, &riff, RIFF_FIND_LIST) != RIFF_OK || !ReadHeaderList(hdrl)) {
        return m_error.empty() ? Fail("no header list") : Fail(m_error);
    }
    // Reading the headers leaves the file position somewhere inside the list, so the search for
    // movi starts from its end.
    m_file.Seek(ChunkEnd(hdrl), SEEK_SET);
    RiffChunk movi;
    movi.formType = kMovi;
    if (m_file.Descend(&movi, &riff, RIFF_FIND_LIST) != RIFF_OK) {
        return Fail("no movi list");
    }
    if (!ReadIndex(riff, movi)) {
        m_frames.clear();
        // Skips the 4-byte form type, so the walk begins at the first chunk header.
        m_file.Seek(static_cast<int64_t>(movi.dataOffset) + 4, SEEK_SET);
        WalkMovi(movi);
    }
    m_error.clear();
    return true;
}

bool AviReader::ReadHeaderList(const RiffChunk& hdrl) {
    RiffChunk avih;
    avih.id = kAvih;
    std::vector<uint8_t> bytes;
    if (m_file.Descend(&avih, &hdrl, RIFF_FIND_CHUNK) != RIFF_OK || avih.size < kAvihSize ||
        !ReadChunkData(m_file, avih, bytes)) {
        m_error = "no main header";
        return false;
    }
    // In the AVI main header these offsets hold the microseconds per frame, the total frames, the
    // width and the height.
    m_main = {LoadU32(&bytes[0]), LoadU32(&bytes[16]), LoadU32(&bytes[32]), LoadU32(&bytes[36])};
    m_file.Seek(ChunkEnd(avih), SEEK_SET);

    // Streams are numbered in the order of their lists.
    RiffChunk strl;
    strl.formType = kStrl;
    // Chunk ids carry the stream number as two decimal digits, so numbers past 99 could not be
    // matched.
    for (int32_t number = 0; number < 100; ++number) {
        if (m_file.Descend(&strl, &hdrl, RIFF_FIND_LIST) != RIFF_OK) {
            break;
        }
        bool isVideo = false;
        if (!ReadStreamList(strl, number, isVideo)) {
            return false;
        }
        // The search stops at the first video stream; later ones are not looked at.
        if (isVideo) {
            return true;
        }
        m_file.Seek(ChunkEnd(strl), SEEK_SET);
    }
    m_error = "no video stream";
    return false;
}

// Returns true for a well-formed stream of another kind too, with isVideo false; false means a
// damaged list and ends the whole Open. m_handler, m_format and m_stream are written for a video
// stream only.
bool AviReader::ReadStreamList(const RiffChunk& strl, int32_t streamNumber, bool& isVideo) {
    m_file.Seek(static_cast<int64_t>(strl.dataOffset) + 4, SEEK_SET);
    RiffChunk strh;
    strh.id = kStrh;
    std::vector<uint8_t> bytes;
    if (m_file.Descend(&strh, &strl, RIFF_FIND_CHUNK) != RIFF_OK || strh.size < kStrhMinSize ||
        strh.size > 4096 || !ReadChunkData(m_file, strh, bytes)) {
        m_error = "bad stream header";
        return false;
    }
    isVideo = LoadU32(&bytes[0]) == kAviStreamVideo;
    if (!isVideo) {
        return true;
    }
    m_handler = LoadU32(&bytes[4]);
    m_file.Seek(ChunkEnd(strh), SEEK_SET);
    RiffChunk strf;
    strf.id = kStrf;
    if (m_file.Descend(&strf, &strl, RIFF_FIND_CHUNK) != RIFF_OK ||
        strf.size < sizeof(BITMAPINFOHEADER) || strf.size > kMaxFormatSize ||
        !ReadChunkData(m_file, strf, m_format)) {
        m_error = "bad video format";
        return false;
    }
    // The record states its own length. It must cover the fixed header and fit in the bytes read,
    // so later users of m_format can rely on it.
    uint32_t biSize = LoadU32(m_format.data());
    if (biSize < sizeof(BITMAPINFOHEADER) || biSize > strf.size) {
        m_error = "video format size outside its chunk";
        return false;
    }
    m_stream = streamNumber;
    return true;
}

// For stream 1 the ids are "01dc" and "01db", the AVI endings for compressed and uncompressed
// frames.
bool AviReader::IsFrameId(FOURCC id) const {
    char tens = static_cast<char>('0' + m_stream / 10);
    char ones = static_cast<char>('0' + m_stream % 10);
    return id == MakeFourCC(tens, ones, 'd', 'c') || id == MakeFourCC(tens, ones, 'd', 'b');
}

bool AviReader::ReadIndex(const RiffChunk& riff, const RiffChunk& movi) {
    m_file.Seek(ChunkEnd(movi), SEEK_SET);
    RiffChunk idx1;
    idx1.id = kIdx1;
    std::vector<uint8_t> index;
    if (m_file.Descend(&idx1, &riff, RIFF_FIND_CHUNK) != RIFF_OK ||
        !ReadChunkData(m_file, idx1, index)) {
        return false;
    }
    // Offsets count from the movi form type; a few writers use file offsets.
    // The first entry that names a chunk where it points tells which.
    uint64_t moviStart = movi.dataOffset;
    uint64_t moviEnd = moviStart + movi.size;
    int64_t base = -1;
    // An incomplete entry at the end is ignored.
    for (size_t at = 0; at + kIndexEntrySize <= index.size(); at += kIndexEntrySize) {
        FOURCC id = LoadU32(&index[at]);
        uint32_t offset = LoadU32(&index[at + 8]);
        uint32_t size = LoadU32(&index[at + 12]);
        if (!IsFrameId(id)) {
            continue;
        }
        // Until base is known both origins are tried, movi first. With movi data at 2000, an entry
        // of offset 4 points to 2004 when counted from movi; an offset of 2004 gives 4004 from
        // there, and if no matching chunk lies there, the file origin gives 2004.
        for (int64_t candidate : {static_cast<int64_t>(moviStart), int64_t{0}}) {
            if (base >= 0 && candidate != base) {
                continue;
            }
            uint64_t header = static_cast<uint64_t>(candidate) + offset;
            // The chunk must lie inside movi, after its form type.
            if (header < moviStart + 4 || header + 8 + size > moviEnd) {
                continue;
            }
            uint8_t bytes[8];
            if (m_file.Seek(static_cast<int64_t>(header), SEEK_SET) != static_cast<int64_t>(header) ||
                m_file.Read(bytes, 8) != 8 || LoadU32(bytes) != id || LoadU32(bytes + 4) != size) {
                continue;
            }
            // The first match settles the origin for all later entries. An entry that does not fit
            // it is left out.
            base = candidate;
            // Stores where the data begins, past the 8 bytes of id and size.
            m_frames.push_back({static_cast<uint32_t>(header + 8), size});
            break;
        }
    }
    return !m_frames.empty();
}

void AviReader::WalkMovi(const RiffChunk& list) {
    RiffChunk chunk;
    while (m_file.Descend(&chunk, &list, 0) == RIFF_OK) {
        // "rec " lists group chunks inside movi, so frames within them are collected by the same
        // walk, in file order.
        if (chunk.id == FOURCC_LIST && chunk.formType == kRec) {
            WalkMovi(chunk);
            m_file.Seek(ChunkEnd(chunk), SEEK_SET);
            continue;
        }
        if (IsFrameId(chunk.id)) {
            m_frames.push_back({chunk.dataOffset, chunk.size});
        }
        // Without a successful move the next Descend would not start at the following chunk, so
        // the walk ends with the frames found so far.
        if (m_file.Seek(ChunkEnd(chunk), SEEK_SET) < 0) {
            return;
        }
    }
}

bool AviReader::ReadFrame(int32_t index, std::vector<uint8_t>& out) {
    if (index < 0 || index >= GetFrameCount()) {
        return false;
    }
    const FrameRef& frame = m_frames[index];
    // out is resized before the read, so its contents count only when the result is true.
    out.resize(frame.size);
    return m_file.Seek(frame.offset, SEEK_SET) == frame.offset &&
           m_file.Read(out.data(), frame.size) == frame.size;
}
