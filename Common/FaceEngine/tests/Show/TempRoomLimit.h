// A temporary folder with little room, for the program that links
// TempRoomLimit.cpp: while a limit is set, statvfs tells no more than that
// many bytes free (in whole blocks) on any file system, so that a test can
// show what a read does without the room, and writes nothing to get there.
#pragma once

#include <cstdint>

// Sets the most statvfs tells free; 0 lifts the limit.
void SetTempRoomLimit(uint64_t bytes);

// The limit for as long as it lives.
class ScopedTempRoomLimit {
public:
    explicit ScopedTempRoomLimit(uint64_t bytes) { SetTempRoomLimit(bytes); }
    ~ScopedTempRoomLimit() { SetTempRoomLimit(0); }
    ScopedTempRoomLimit(const ScopedTempRoomLimit&) = delete;
    ScopedTempRoomLimit& operator=(const ScopedTempRoomLimit&) = delete;
};
