// Unbuffered binary file access for the show file readers and writers: reads
// of exact sizes that tell a clean end of file from a record cut short, skips
// checked against the bytes present, and chunk copies through one buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "FileIdentity.h"
#include "MessageSink.h"

enum class PackRead {
    Ok,     // every byte was read
    AtEnd,  // the file ended before the first byte
    Short,  // the file ended part way
    Error,  // the read failed
};

// The cause to report for a read that did not return Ok.
inline FileErrorCause CauseOf(PackRead result) {
    return result == PackRead::Error ? FileErrorCause::Read : FileErrorCause::EndOfFile;
}

// Every copy between files goes through a buffer of this size.
inline constexpr size_t kPackCopyBufferSize = 65536;

class PackFile {
public:
    PackFile() = default;
    ~PackFile();  // closes a file it opened

    PackFile(const PackFile&) = delete;
    PackFile& operator=(const PackFile&) = delete;

    // Opens a regular file for reading without waiting (a FIFO or device
    // is refused).
    bool OpenRead(const char* path);
    // The file opened for reading, as it was when opened.
    const FileIdentity& Identity() const { return identity_; }
    // Creates or truncates the file for writing; never through a link.
    bool CreateWrite(const char* path);
    // Writes a temporary file its maker created empty. It is not truncated
    // unless it holds something: ext4 flushes a file truncated to empty
    // when it is closed, and removing it then waits for the disk.
    bool CreateTempWrite(const char* path);
    // Writes to a descriptor that stays open and belongs to the caller.
    void AttachWrite(int fd);
    // Closes; false when closing reported an error (data may be lost).
    bool Close();

    PackRead Read(void* data, size_t bytes);
    PackRead ReadU16(uint16_t& value);
    PackRead ReadU32(uint32_t& value);
    // Steps forward over bytes that must be present; false otherwise.
    bool Skip(uint64_t bytes);
    // Steps back over bytes just read.
    bool Unread(uint64_t bytes);
    // Moves to a position within the file as it was opened for reading.
    bool Seek(uint64_t position);
    uint64_t Position() const { return position_; }
    uint64_t Remaining() const;

    bool Write(const void* data, size_t bytes);
    bool WriteU16(uint16_t value);
    bool WriteU32(uint32_t value);

    // Copies `bytes` from the current position of `from` (which must hold
    // them) to this file. On failure `cause` says which side failed.
    bool CopyFrom(PackFile& from, uint64_t bytes, uint8_t* buffer, FileErrorCause& cause);
    // Copies all of the open descriptor `fd` from its start; `length` is what
    // was measured beforehand and a source that reads short fails.
    bool CopyWholeFile(int fd, uint64_t length, uint8_t* buffer, FileErrorCause& cause);

private:
    // Opens for writing, made when missing, with further open flags.
    bool OpenWrite(const char* path, int flags);

    int fd_ = -1;
    bool owned_ = false;
    uint64_t position_ = 0;
    uint64_t size_ = 0;  // size at open, for reading
    FileIdentity identity_;
};

// The length of an open file, or -1.
int64_t FileLength(int fd);
