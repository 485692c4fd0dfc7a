// A module that links everything the decompressor's link check refuses, so a
// test can see the check name each of them.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "CpuPath.h"
#include "ExpressionFile.h"
#include "FapTables.h"
#include "JpegLoader.h"
#include "SoftDeviceFactory.h"

// Every call's result goes into the returned sum or a branch, so no reference here is a discarded
// value. The default visibility attribute exports the function even when the module is built with
// hidden symbols.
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
    // Both calls open the same file: AT_FDCWD makes openat resolve a relative path against the
    // working directory, as open does.
    for (int fd : {open(path, O_RDONLY), openat(AT_FDCWD, path, O_RDONLY)}) {
        if (fd < 0) {
            continue;
        }
        // A successful fdopen hands the descriptor to the stream, and fclose closes both; close is
        // needed only when fdopen fails.
        if (std::FILE* file = fdopen(fd, "r")) {
            std::fclose(file);
        } else {
            close(fd);
        }
    }
    if (DIR* folder = opendir(path)) {
        closedir(folder);
    }
    if (void* library = dlopen(path, RTLD_LAZY)) {
        dlclose(library);
    }
    std::ifstream in(path);
    std::ofstream out(path, std::ios::app);
    return sum + in.good() + out.good();
}
