/*
 * Wraps one file descriptor and keeps its own count of the position beside the kernel's. Opening
 * or attaching first closes what was held, then resets the position; reads and writes advance it
 * by the bytes moved. Only OpenRead records a size, and Skip, Seek and CopyFrom check against it,
 * so they serve files opened for reading. The copy loops move data in pieces through a buffer the
 * caller supplies.
 */
#include "PackFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "ByteOrder.h"
#include "FileIo.h"
#include "RegularFile.h"
#include "ShowFileFormat.h"

int64_t FileLength(int fd) {
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        return -1;
    }
    return st.st_size;
}

PackFile::~PackFile() {
    Close();
}

bool PackFile::OpenRead(const char* path) {
    Close();
    int fd = OpenRegularFile(path);
    if (fd < 0) {
        return false;
    }
    // Size and identity come from the open descriptor, not the path, so they describe this very
    // file even if the path is replaced meanwhile.
    struct stat st;
    if (fstat(fd, &st) != 0) {
        close(fd);
        return false;
    }
    fd_ = fd;
    owned_ = true;
    position_ = 0;
    size_ = static_cast<uint64_t>(st.st_size);
    identity_ = IdentityOf(st);
    return true;
}

bool PackFile::CreateWrite(const char* path) {
    return OpenWrite(path, O_TRUNC);
}

bool PackFile::CreateTempWrite(const char* path) {
    if (!OpenWrite(path, 0)) {
        return false;
    }
    // OpenWrite was called without O_TRUNC, so leftover content has to be found and cut here. A
    // failure closes the file, so the caller never holds a half-prepared one.
    struct stat st;
    if (fstat(fd_, &st) != 0 || (st.st_size > 0 && ftruncate(fd_, 0) != 0)) {
        Close();
        return false;
    }
    return true;
}

bool PackFile::OpenWrite(const char* path, int flags) {
    Close();
    // Only temporary files are written here: never through a link.
    int fd = open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | flags, 0600);
    if (fd < 0) {
        return false;
    }
    fd_ = fd;
    owned_ = true;
    position_ = 0;
    size_ = 0;
    return true;
}

void PackFile::AttachWrite(int fd) {
    Close();
    fd_ = fd;
    owned_ = false;
    position_ = 0;
    size_ = 0;
}

bool PackFile::Close() {
    bool ok = true;
    // An attached descriptor is only forgotten, not closed, and that counts as success. Resetting
    // fd_ makes a second Close harmless.
    if (fd_ >= 0 && owned_) {
        ok = close(fd_) == 0;
    }
    fd_ = -1;
    owned_ = false;
    return ok;
}

PackRead PackFile::Read(void* data, size_t bytes) {
    if (fd_ < 0) {
        return PackRead::Error;
    }
    ssize_t n = ReadFully(fd_, data, bytes);
    if (n < 0) {
        return PackRead::Error;
    }
    // A partial read still advances the position, in step with the kernel offset; an error leaves
    // it unchanged. Asking for 4 bytes with 3 left gives Short and moves 3, with none left it
    // gives AtEnd.
    position_ += static_cast<uint64_t>(n);
    if (static_cast<size_t>(n) == bytes) {
        return PackRead::Ok;
    }
    return n == 0 ? PackRead::AtEnd : PackRead::Short;
}

PackRead PackFile::ReadU16(uint16_t& value) {
    uint8_t bytes[2];
    PackRead result = Read(bytes, sizeof bytes);
    // The value is left untouched unless both bytes arrived, so a caller's default survives a
    // failed read.
    if (result == PackRead::Ok) {
        value = LoadU16(bytes);
    }
    return result;
}

PackRead PackFile::ReadU32(uint32_t& value) {
    uint8_t bytes[4];
    PackRead result = Read(bytes, sizeof bytes);
    if (result == PackRead::Ok) {
        value = LoadU32(bytes);
    }
    return result;
}

uint64_t PackFile::Remaining() const {
    // A file that grew after opening can be read past size_; the test then gives 0 instead of a
    // wrapped, huge unsigned difference.
    return position_ < size_ ? size_ - position_ : 0;
}

bool PackFile::Skip(uint64_t bytes) {
    // lseek would accept a target beyond the end, so the length is checked first. Comparing with
    // Remaining() also avoids overflow in position_ + bytes.
    if (fd_ < 0 || bytes > Remaining()) {
        return false;
    }
    if (lseek(fd_, static_cast<off_t>(position_ + bytes), SEEK_SET) < 0) {
        return false;
    }
    position_ += bytes;
    return true;
}

bool PackFile::Seek(uint64_t position) {
    if (fd_ < 0 || position > size_ || lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) {
        return false;
    }
    position_ = position;
    return true;
}

bool PackFile::Unread(uint64_t bytes) {
    // Without this test the unsigned subtraction below would wrap when stepping back past the
    // start.
    if (fd_ < 0 || bytes > position_) {
        return false;
    }
    if (lseek(fd_, static_cast<off_t>(position_ - bytes), SEEK_SET) < 0) {
        return false;
    }
    position_ -= bytes;
    return true;
}

bool PackFile::Write(const void* data, size_t bytes) {
    if (fd_ < 0) {
        return false;
    }
    if (!WriteFully(fd_, data, bytes)) {
        return false;
    }
    // A failed write leaves position_ as it was, though part of the data may already be in the
    // file.
    position_ += bytes;
    return true;
}

bool PackFile::WriteU16(uint16_t value) {
    uint8_t bytes[2];
    StoreU16(bytes, value);
    return Write(bytes, sizeof bytes);
}

bool PackFile::WriteU32(uint32_t value) {
    uint8_t bytes[4];
    StoreU32(bytes, value);
    return Write(bytes, sizeof bytes);
}

bool PackFile::CopyFrom(PackFile& from, uint64_t bytes, uint8_t* buffer, FileErrorCause& cause) {
    // Checked before the first piece, so a source known to be too short writes nothing to this
    // file.
    if (bytes > from.Remaining()) {
        cause = FileErrorCause::EndOfFile;
        return false;
    }
    while (bytes > 0) {
        // The buffer must hold kPackCopyBufferSize bytes. Copying 150000 bytes takes pieces of
        // 65536, 65536 and 18928.
        size_t piece = static_cast<size_t>(std::min<uint64_t>(bytes, kPackCopyBufferSize));
        PackRead read = from.Read(buffer, piece);
        if (read != PackRead::Ok) {
            cause = CauseOf(read);
            return false;
        }
        if (!Write(buffer, piece)) {
            cause = FileErrorCause::Write;
            return false;
        }
        bytes -= piece;
    }
    return true;
}

bool PackFile::CopyWholeFile(int fd, uint64_t length, uint8_t* buffer, FileErrorCause& cause) {
    uint64_t offset = 0;
    while (offset < length) {
        size_t piece =
            static_cast<size_t>(std::min<uint64_t>(length - offset, kPackCopyBufferSize));
        // Reads at an explicit offset, so the descriptor's own offset neither matters nor moves,
        // and a shared open descriptor can be copied repeatedly.
        ssize_t n = PreadFully(fd, buffer, piece, offset);
        if (n != static_cast<ssize_t>(piece)) {
            // A count short of the piece means the source shrank since it was measured; a negative
            // one is a real read failure.
            cause = n < 0 ? FileErrorCause::Read : FileErrorCause::EndOfFile;
            return false;
        }
        if (!Write(buffer, piece)) {
            cause = FileErrorCause::Write;
            return false;
        }
        offset += piece;
    }
    return true;
}
