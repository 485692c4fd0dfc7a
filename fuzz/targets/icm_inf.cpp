// icm.inf as the installer reads it: every key and value, then the check of
// the names before anything would be installed.
#include <cstdio>

#include "FuzzSupport.h"
#include "IcmInf.h"

PV_FUZZ_TARGET(data, size) {
    std::string path = FuzzInputFile(data, size, "icm.inf");
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return;
    }
    IcmInf inf;
    std::string message;
    int ok = ReadIcmInf(file, inf, message);
    std::fclose(file);
    if (ok == 1) {
        CheckIcmNames(inf, message);
    }
}
