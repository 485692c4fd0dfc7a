// Whole-buffer reads and writes on a file descriptor. The system calls may
// move fewer bytes than asked or be interrupted by a signal; both are retried
// here, so callers see only "all of it", "the file ended" or "an error".
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

// The bytes read into data: fewer than `bytes` only where the file ends, -1 on
// an error. PreadFully reads at `offset` and leaves the file position alone.
ssize_t ReadFully(int fd, void* data, size_t bytes);
ssize_t PreadFully(int fd, void* data, size_t bytes, uint64_t offset);

// True when every byte was written; PwriteFully writes at `offset`.
bool WriteFully(int fd, const void* data, size_t bytes);
bool PwriteFully(int fd, const void* data, size_t bytes, uint64_t offset);
