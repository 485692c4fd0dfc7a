/*
 * Writes a whole block of bytes to a file, replacing what was there.
 */
#include "OutputFile.h"

#include <cstdio>

bool WriteFileBytes(const std::string& path, const void* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    bool ok = std::fwrite(data, 1, size, f) == size;
    // Closing flushes buffered data, so its failure counts too.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}
