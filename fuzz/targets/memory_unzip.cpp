// A ZIP archive held in memory, as a stream header carries its head
// definition; what was unpacked is then read through.
#include "FuzzSupport.h"
#include "MemoryUnzip.h"

PV_FUZZ_TARGET(data, size) {
    if (size > 0x7FFFFFFF) {
        return;
    }
    MemoryUnzip unzip(data, static_cast<int32_t>(size));
    if (unzip.Extract() != 1) {
        return;
    }
    if (unzip.GetOutputLength() > unzip.GetOutputCapacity() ||
        unzip.GetOutputLength() > MemoryUnzip::kMaxOutput) {
        FuzzFinding("the output is longer than its buffer or the cap");
    }
    volatile uint32_t sum = 0;
    for (uint32_t i = 0; i < unzip.GetOutputLength(); i += 64) {
        sum = sum + unzip.GetOutput()[i];
    }
}
