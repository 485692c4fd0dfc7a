// The room left in the system's temporary folder ($TMPDIR, else /tmp), where
// the show readers extract their elements.
#pragma once

#include <cstdint>

struct TempFolderRoom {
    uint64_t blockSize;  // bytes; every file takes whole blocks
    uint64_t freeBytes;  // what this user may still write there, in whole blocks
};

// 1 and the room; 0 when the folder's file system cannot tell it.
int32_t GetTempFolderRoom(TempFolderRoom& room);

// The room a file of `bytes` takes: whole blocks, none for an empty file.
uint64_t RoomForFile(uint64_t bytes, uint64_t blockSize);
