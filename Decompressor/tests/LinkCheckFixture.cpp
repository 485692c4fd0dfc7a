// A module that links everything the decompressor's link check refuses, so a
// test can see the check name each of them.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "CpuPath.h"
#include "ExpressionFile.h"
#include "FapTables.h"
#include "JpegLoader.h"
#include "SoftDeviceFactory.h"

extern "C" __attribute__((visibility("default"))) long RefusedByTheLinkCheck(const char* path) {
    int32_t values[kFapCount];
    int32_t width = 0;
    int32_t height = 0;
    long sum = CpuRunsSse2() + DetectCpuPath() + ReadExpressionFile(path, values) +
               (ExpressionFileName(1) != nullptr) + (LoadJpegFile(path, 0, width, height) != nullptr) +
               (CreateSoftDevice(CPU_PATH_P4) != nullptr);
    if (std::FILE* file = std::fopen(path, "r")) {
        std::fclose(file);
    }
    for (int fd : {open(path, O_RDONLY), openat(AT_FDCWD, path, O_RDONLY)}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    return sum;
}
