// Buffered RIFF file I/O: open, read, write and seek through one I/O buffer,
// descend into, ascend out of and create chunks, and direct access to the
// buffer (take its state, advance it, hand it back).
//
// Chunk sizes read from a file are checked against the bytes present: a
// chunk that claims to run past its parent or past the end of the file is
// refused when it is descended into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Results. The numbers are those of the multimedia I/O errors they stand in for.
inline constexpr int32_t RIFF_OK = 0;
inline constexpr int32_t RIFF_ERR_FILENOTFOUND = 257;
inline constexpr int32_t RIFF_ERR_OUTOFMEMORY = 258;
inline constexpr int32_t RIFF_ERR_CANNOTOPEN = 259;
inline constexpr int32_t RIFF_ERR_CANNOTCLOSE = 260;
inline constexpr int32_t RIFF_ERR_CANNOTREAD = 261;  // also: a chunk larger than its bytes
inline constexpr int32_t RIFF_ERR_CANNOTWRITE = 262;
inline constexpr int32_t RIFF_ERR_CANNOTSEEK = 263;
inline constexpr int32_t RIFF_ERR_CHUNKNOTFOUND = 265;

constexpr uint32_t MakeFourCC(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
           static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

inline constexpr uint32_t FOURCC_RIFF = MakeFourCC('R', 'I', 'F', 'F');
inline constexpr uint32_t FOURCC_LIST = MakeFourCC('L', 'I', 'S', 'T');

// Descend flags: what to search for (none: take the next chunk).
inline constexpr uint32_t RIFF_FIND_CHUNK = 0x10;  // a chunk with `id`
inline constexpr uint32_t RIFF_FIND_RIFF = 0x20;   // a RIFF chunk with `formType`
inline constexpr uint32_t RIFF_FIND_LIST = 0x40;   // a LIST chunk with `formType`
// CreateChunk flags (none: a plain chunk with `id`).
inline constexpr uint32_t RIFF_CREATE_RIFF = 0x20;
inline constexpr uint32_t RIFF_CREATE_LIST = 0x40;
// RiffChunk::flags: created here, its size is written on ascent.
inline constexpr uint32_t RIFF_CHUNK_DIRTY = 0x10;

struct RiffChunk {
    uint32_t id = 0;
    uint32_t size = 0;        // data bytes; for RIFF and LIST including the form type
    uint32_t formType = 0;    // RIFF and LIST only
    uint32_t dataOffset = 0;  // file offset of the data (of the form type for RIFF/LIST)
    uint32_t flags = 0;
};

// Direct access to the I/O buffer: bytes [next, endRead) are the file's
// content from the current position; a writer fills [next, endWrite) and sets
// dirty before handing the state back.
struct RiffBufferState {
    uint8_t* next = nullptr;
    uint8_t* endRead = nullptr;
    uint8_t* endWrite = nullptr;
    bool dirty = false;
};

enum RiffOpenMode {
    RIFF_OPEN_READ,       // existing file, read only
    RIFF_OPEN_READWRITE,  // existing file
    RIFF_OPEN_CREATE,     // created or truncated, read and write; never through a link
};

class RiffFile {
public:
    static constexpr size_t kDefaultBufferSize = 8192;

    RiffFile() = default;
    ~RiffFile();  // closes, dropping any error

    RiffFile(const RiffFile&) = delete;
    RiffFile& operator=(const RiffFile&) = delete;

    int32_t Open(const char* path, RiffOpenMode mode, size_t bufferSize = kDefaultBufferSize);
    // Flushes and closes; the first error.
    int32_t Close();
    bool IsOpen() const { return fd_ >= 0; }

    // Bytes transferred (fewer at the end of the file), or -1 on error.
    int64_t Read(void* data, int64_t bytes);
    int64_t Write(const void* data, int64_t bytes);
    // origin: SEEK_SET, SEEK_CUR or SEEK_END. The new position, or -1.
    int64_t Seek(int64_t offset, int origin);
    int64_t Position() const { return bufferPos_ + static_cast<int64_t>(next_); }

    // Finds a chunk from the current position, within `parent` when given,
    // and leaves the position at its data (after the form type of a RIFF or
    // LIST chunk). RIFF_ERR_CHUNKNOTFOUND when none matches before the end.
    int32_t Descend(RiffChunk* chunk, const RiffChunk* parent, uint32_t flags);
    // Moves past the end of `chunk` (and its pad byte). A chunk made by
    // CreateChunk first gets its size written and its pad byte added.
    int32_t Ascend(RiffChunk* chunk);
    // Writes a chunk header at the current position; the size is fixed on ascent.
    int32_t CreateChunk(RiffChunk* chunk, uint32_t flags);

    int32_t GetBufferState(RiffBufferState* state) const;
    // Takes back a state got from GetBufferState or Advance.
    int32_t SetBufferState(const RiffBufferState* state);
    // Takes back the state, writes the buffer when dirty and moves it on:
    // for reading it is refilled from the file (next == endRead at the end),
    // for writing it is emptied.
    int32_t Advance(RiffBufferState* state, bool forWrite);
    int32_t Flush();

private:
    int64_t ContentEnd() const;
    // Writes what is dirty and starts an empty buffer at the current position.
    int32_t MoveBufferOn();
    int32_t Refill();

    int fd_ = -1;
    bool writable_ = false;
    std::unique_ptr<uint8_t[]> buffer_;
    size_t bufferSize_ = 0;
    int64_t bufferPos_ = 0;  // file offset of buffer_[0]
    size_t next_ = 0;        // current position within the buffer
    size_t valid_ = 0;       // buffer_[0, valid_) is the file's content there
    bool dirty_ = false;
    int64_t fileSize_ = 0;  // size on disk as of the last flush
};
