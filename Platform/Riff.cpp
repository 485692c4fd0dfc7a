/*
 * Reads and writes RIFF chunks through one buffer, a window on the file that starts at bufferPos_.
 * Read, Write and Seek move next_ inside the window and turn to the disk when it is used up or
 * left; changed bytes are flushed before the window moves. Descend, Ascend and CreateChunk are
 * built on these calls: a created chunk gets a provisional size, which Ascend goes back to
 * correct. The buffer state methods lend the same window to a caller, whose progress counts only
 * once the state is handed back.
 */
#include "Riff.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "ByteOrder.h"
#include "FileIo.h"
#include "RegularFile.h"

namespace {

constexpr int64_t kMaxRiffOffset = 0xFFFFFFFFll;  // chunk fields are 32-bit

bool HasFormType(uint32_t id) {
    return id == FOURCC_RIFF || id == FOURCC_LIST;
}

}  // namespace

RiffFile::~RiffFile() {
    Close();
}

int32_t RiffFile::Open(const char* path, RiffOpenMode mode, size_t bufferSize) {
    // A file still open is closed first, and an error from that is dropped. The fields below are
    // set only after the new descriptor has passed its checks, so a failed Open leaves fd_ at -1
    // and Read, Write and Seek refuse.
    Close();
    if (bufferSize == 0) {
        return RIFF_ERR_OUTOFMEMORY;
    }
    buffer_.reset(new (std::nothrow) uint8_t[bufferSize]);
    if (!buffer_) {
        return RIFF_ERR_OUTOFMEMORY;
    }
    int flags = O_CLOEXEC;
    switch (mode) {
        case RIFF_OPEN_READ:
            flags |= O_RDONLY;
            break;
        case RIFF_OPEN_READWRITE:
            flags |= O_RDWR;
            break;
        case RIFF_OPEN_CREATE:
            // Made for the program's own use (temporary waves): never through a link.
            flags |= O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW;
            break;
    }
    // A wave read from outside may be a FIFO or a device: never wait on one.
    int fd = mode == RIFF_OPEN_READ ? OpenRegularFile(path) : open(path, flags, 0644);
    if (fd < 0) {
        buffer_.reset();
        // OpenRegularFile leaves errno 0 for a folder or a FIFO, which therefore counts as a file
        // that cannot be opened, not as a missing one.
        return errno == ENOENT ? RIFF_ERR_FILENOTFOUND : RIFF_ERR_CANNOTOPEN;
    }
    struct stat st;
    // The writing modes use plain open, so this is their only check for a regular file.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        buffer_.reset();
        return RIFF_ERR_CANNOTOPEN;
    }
    fd_ = fd;
    writable_ = mode != RIFF_OPEN_READ;
    bufferSize_ = bufferSize;
    bufferPos_ = 0;
    next_ = 0;
    valid_ = 0;
    dirty_ = false;
    fileSize_ = st.st_size;
    return RIFF_OK;
}

int32_t RiffFile::Close() {
    if (fd_ < 0) {
        return RIFF_OK;
    }
    // A failed flush does not stop the close: the descriptor and the buffer are given up in any
    // case, and the first error is returned.
    int32_t result = Flush();
    if (close(fd_) != 0 && result == RIFF_OK) {
        result = RIFF_ERR_CANNOTCLOSE;
    }
    fd_ = -1;
    buffer_.reset();
    bufferSize_ = 0;
    return result;
}

int64_t RiffFile::ContentEnd() const {
    // Bytes still waiting in the buffer count as content. With 100 bytes on disk, bufferPos_ 96
    // and valid_ 20, the end is 116.
    return std::max(fileSize_, bufferPos_ + static_cast<int64_t>(valid_));
}

int32_t RiffFile::Flush() {
    if (fd_ < 0 || !dirty_) {
        return RIFF_OK;
    }
    // The whole valid range is written, not just the changed part. The window and the position
    // stay as they are, and after a failure dirty_ remains set, so a later Flush tries again.
    if (!PwriteFully(fd_, buffer_.get(), valid_, static_cast<uint64_t>(bufferPos_))) {
        return RIFF_ERR_CANNOTWRITE;
    }
    fileSize_ = std::max(fileSize_, bufferPos_ + static_cast<int64_t>(valid_));
    dirty_ = false;
    return RIFF_OK;
}

int32_t RiffFile::MoveBufferOn() {
    // Flush must come before bufferPos_ changes, since it writes the buffer at the old offset.
    int32_t result = Flush();
    if (result != RIFF_OK) {
        return result;
    }
    // The new window starts at the current position, not at the end of the old content: bufferPos_
    // 8192 with next_ 100 gives 8292.
    bufferPos_ += static_cast<int64_t>(next_);
    next_ = 0;
    valid_ = 0;
    return RIFF_OK;
}

// Writes what is dirty, moves the buffer to the current position and fills it.
int32_t RiffFile::Refill() {
    int32_t result = MoveBufferOn();
    if (result != RIFF_OK) {
        return result;
    }
    ssize_t n = PreadFully(fd_, buffer_.get(), bufferSize_, static_cast<uint64_t>(bufferPos_));
    if (n < 0) {
        return RIFF_ERR_CANNOTREAD;
    }
    valid_ = static_cast<size_t>(n);
    return RIFF_OK;
}

int64_t RiffFile::Read(void* data, int64_t bytes) {
    if (fd_ < 0 || bytes < 0) {
        return -1;
    }
    uint8_t* out = static_cast<uint8_t*>(data);
    int64_t total = 0;
    while (total < bytes) {
        // This also holds right after a write at the end of the window; Refill flushes those bytes
        // before reading on.
        if (next_ == valid_) {
            if (Refill() != RIFF_OK) {
                return -1;
            }
            // An empty window after a successful refill means the end of the file. The count so
            // far is returned, whereas a read error gives -1 even if some bytes were copied.
            if (valid_ == 0) {
                break;
            }
        }
        size_t n = std::min(valid_ - next_, static_cast<size_t>(bytes - total));
        memcpy(out + total, buffer_.get() + next_, n);
        next_ += n;
        total += static_cast<int64_t>(n);
    }
    return total;
}

int64_t RiffFile::Write(const void* data, int64_t bytes) {
    if (fd_ < 0 || !writable_ || bytes < 0) {
        return -1;
    }
    const uint8_t* in = static_cast<const uint8_t*>(data);
    int64_t total = 0;
    while (total < bytes) {
        if (next_ == bufferSize_ && MoveBufferOn() != RIFF_OK) {
            return -1;
        }
        size_t n = std::min(bufferSize_ - next_, static_cast<size_t>(bytes - total));
        memcpy(buffer_.get() + next_, in + total, n);
        next_ += n;
        // Overwriting in the middle keeps the content behind it: with valid_ 100 and next_ 10,
        // writing 4 bytes moves next_ to 14 and leaves valid_ at 100. next_ never passes valid_,
        // so the range that is flushed has no gap.
        valid_ = std::max(valid_, next_);
        dirty_ = true;
        total += static_cast<int64_t>(n);
    }
    return total;
}

int64_t RiffFile::Seek(int64_t offset, int origin) {
    if (fd_ < 0) {
        return -1;
    }
    int64_t base = 0;
    if (origin == SEEK_CUR) {
        base = Position();
    } else if (origin == SEEK_END) {
        base = ContentEnd();
    } else if (origin != SEEK_SET) {
        return -1;
    }
    int64_t target = base + offset;
    if (target < 0) {
        return -1;
    }
    // The end of the valid bytes is still inside the window: with bufferPos_ 1000 and valid_ 200,
    // targets 1000 to 1200 only move next_, while 1201 flushes and starts an empty window. Nothing
    // is read until Read needs it, and a target past the end of the file does not lengthen it.
    if (target >= bufferPos_ && target <= bufferPos_ + static_cast<int64_t>(valid_)) {
        next_ = static_cast<size_t>(target - bufferPos_);
        return target;
    }
    if (Flush() != RIFF_OK) {
        return -1;
    }
    bufferPos_ = target;
    next_ = 0;
    valid_ = 0;
    return target;
}

// The id or form type in `chunk` is the search key, and the struct is overwritten only on a match.
// After an unsuccessful search the position is where the search stopped, so a caller who wants to
// search again must seek back first.
int32_t RiffFile::Descend(RiffChunk* chunk, const RiffChunk* parent, uint32_t flags) {
    if (fd_ < 0 || chunk == nullptr) {
        return RIFF_ERR_CANNOTREAD;
    }
    int64_t end = ContentEnd();
    if (parent != nullptr) {
        end = std::min(end, static_cast<int64_t>(parent->dataOffset) + parent->size);
    }
    for (;;) {
        int64_t start = Position();
        // Fewer than 8 bytes left cannot hold a header, so the search ends here.
        if (start + 8 > end || start > kMaxRiffOffset) {
            return RIFF_ERR_CHUNKNOTFOUND;
        }
        uint8_t header[12];
        if (Read(header, 8) != 8) {
            return RIFF_ERR_CHUNKNOTFOUND;
        }
        uint32_t id = LoadU32(header);
        uint32_t size = LoadU32(header + 4);
        int64_t dataOffset = start + 8;
        uint32_t formType = 0;
        if (HasFormType(id)) {
            if (dataOffset + 4 > end || Read(header + 8, 4) != 4) {
                return RIFF_ERR_CANNOTREAD;
            }
            formType = LoadU32(header + 8);
        }
        bool match;
        if (flags & RIFF_FIND_CHUNK) {
            match = id == chunk->id;
        } else if (flags & RIFF_FIND_RIFF) {
            match = id == FOURCC_RIFF && formType == chunk->formType;
        } else if (flags & RIFF_FIND_LIST) {
            match = id == FOURCC_LIST && formType == chunk->formType;
        } else {
            match = true;
        }
        // Summed in 64 bits, so that a huge size field cannot wrap around to a small offset.
        int64_t dataEnd = dataOffset + size;
        if (match) {
            // The chunk must hold the bytes it claims (a pad byte may be missing).
            if (dataEnd > end) {
                // Back to the chunk's header, as if it had not been read.
                Seek(start, SEEK_SET);
                return RIFF_ERR_CANNOTREAD;
            }
            chunk->id = id;
            chunk->size = size;
            chunk->formType = formType;
            chunk->dataOffset = static_cast<uint32_t>(dataOffset);
            chunk->flags = 0;
            return RIFF_OK;
        }
        // Chunks start at even distances, so an odd size is followed by a pad byte: data at 20
        // with size 5 ends at 25, and the next header is at 26. The target comes from the size, so
        // a form type already read makes no difference.
        if (Seek(dataEnd + (size & 1), SEEK_SET) < 0) {
            return RIFF_ERR_CANNOTSEEK;
        }
    }
}

int32_t RiffFile::Ascend(RiffChunk* chunk) {
    if (fd_ < 0 || chunk == nullptr) {
        return RIFF_ERR_CANNOTSEEK;
    }
    if (chunk->flags & RIFF_CHUNK_DIRTY) {
        // The size of a created chunk is measured from the current position, which must therefore
        // be at the end of its data. Inner chunks have to be ascended before the one that holds
        // them.
        int64_t size = Position() - chunk->dataOffset;
        if (size < 0 || size > kMaxRiffOffset || chunk->dataOffset < 4) {
            return RIFF_ERR_CANNOTSEEK;
        }
        // The pad byte is not counted in this chunk's size, but it is in the parent's, which is
        // measured later from a position beyond it.
        if (size & 1) {
            uint8_t pad = 0;
            if (Write(&pad, 1) != 1) {
                return RIFF_ERR_CANNOTWRITE;
            }
        }
        uint8_t bytes[4];
        StoreU32(bytes, static_cast<uint32_t>(size));
        // The size field is the 4 bytes just before the data. For data at 20 it lies at 16.
        if (Seek(chunk->dataOffset - 4, SEEK_SET) < 0) {
            return RIFF_ERR_CANNOTSEEK;
        }
        if (Write(bytes, 4) != 4) {
            return RIFF_ERR_CANNOTWRITE;
        }
        chunk->size = static_cast<uint32_t>(size);
        // With the mark cleared, a second Ascend only seeks and does not measure again.
        chunk->flags &= ~RIFF_CHUNK_DIRTY;
    }
    int64_t end = static_cast<int64_t>(chunk->dataOffset) + chunk->size + (chunk->size & 1);
    if (Seek(end, SEEK_SET) < 0) {
        return RIFF_ERR_CANNOTSEEK;
    }
    return RIFF_OK;
}

int32_t RiffFile::CreateChunk(RiffChunk* chunk, uint32_t flags) {
    if (fd_ < 0 || chunk == nullptr) {
        return RIFF_ERR_CANNOTWRITE;
    }
    int64_t start = Position();
    // Room for the longer header is required even when 8 bytes are written; this keeps dataOffset
    // within 32 bits.
    if (start + 12 > kMaxRiffOffset) {
        return RIFF_ERR_CANNOTWRITE;
    }
    if (flags & RIFF_CREATE_RIFF) {
        chunk->id = FOURCC_RIFF;
    } else if (flags & RIFF_CREATE_LIST) {
        chunk->id = FOURCC_LIST;
    }
    uint8_t header[12];
    StoreU32(header, chunk->id);
    StoreU32(header + 4, chunk->size);
    StoreU32(header + 8, chunk->formType);
    int64_t length = HasFormType(chunk->id) ? 12 : 8;
    if (Write(header, length) != length) {
        return RIFF_ERR_CANNOTWRITE;
    }
    // The data starts at the form type for RIFF and LIST, so that it counts in the size: a RIFF
    // chunk made at 0 and ascended at once has dataOffset 8, position 12 and size 4.
    chunk->dataOffset = static_cast<uint32_t>(start + 8);
    chunk->flags = RIFF_CHUNK_DIRTY;
    return RIFF_OK;
}

int32_t RiffFile::GetBufferState(RiffBufferState* state) const {
    if (fd_ < 0 || state == nullptr) {
        return RIFF_ERR_CANNOTREAD;
    }
    state->next = buffer_.get() + next_;
    state->endRead = buffer_.get() + valid_;
    state->endWrite = buffer_.get() + bufferSize_;
    // Reports only what the borrower will add; bytes changed earlier stay marked in dirty_.
    state->dirty = false;
    return RIFF_OK;
}

int32_t RiffFile::SetBufferState(const RiffBufferState* state) {
    if (fd_ < 0 || state == nullptr || state->next < buffer_.get() ||
        state->next > buffer_.get() + bufferSize_) {
        return RIFF_ERR_CANNOTSEEK;
    }
    size_t next = static_cast<size_t>(state->next - buffer_.get());
    if (state->dirty) {
        if (!writable_) {
            return RIFF_ERR_CANNOTWRITE;
        }
        dirty_ = true;
        // The bytes up to the returned pointer become content, and any valid bytes after it are
        // kept.
        valid_ = std::max(valid_, next);
    } else if (next > valid_) {
        return RIFF_ERR_CANNOTSEEK;  // past the content without having written it
    }
    next_ = next;
    return RIFF_OK;
}

int32_t RiffFile::Advance(RiffBufferState* state, bool forWrite) {
    // Taken back first, because the move below relies on next_ and dirty_.
    int32_t result = SetBufferState(state);
    if (result != RIFF_OK) {
        return result;
    }
    // Refilling starts at the returned pointer, so bytes the caller left unread are read again,
    // not skipped. For writing, next and endRead then both point to the start of the buffer, with
    // all of it free.
    result = forWrite ? MoveBufferOn() : Refill();
    if (result != RIFF_OK) {
        return result;
    }
    return GetBufferState(state);
}
