#include "TempFolderRoom.h"

#include <sys/statvfs.h>

#include <cstdint>

#include "ProgramFolder.h"
#include "TempFile.h"

int32_t GetTempFolderRoom(TempFolderRoom& room) {
    char folder[kMaxPath];
    struct statvfs info {};
    if (GetTempFolder(folder, sizeof folder) == 0 || statvfs(folder, &info) != 0) {
        return 0;
    }
    // The blocks free to a user who is not root, in units of the fragment size.
    const uint64_t block = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
    if (block == 0) {
        return 0;
    }
    room.blockSize = block;
    room.freeBytes = info.f_bavail > UINT64_MAX / block ? UINT64_MAX : info.f_bavail * block;
    return 1;
}

uint64_t RoomForFile(uint64_t bytes, uint64_t blockSize) {
    return (bytes / blockSize + (bytes % blockSize != 0 ? 1 : 0)) * blockSize;
}
