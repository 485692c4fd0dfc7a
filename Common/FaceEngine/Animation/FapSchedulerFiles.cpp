// The scheduler that reads the expression files: the management program's.
// Apart from the rest of the scheduler, so that the decompressor links no
// file reading.
#include "ExpressionFile.h"
#include "FapScheduler.h"

namespace {

void ReadExpressionFiles(std::array<FapRow, kExpressionCount>& rows) {
    for (int e = 1; e < kExpressionCount; ++e) {
        ReadExpressionFile(ExpressionFileName(e), rows[e].data());
    }
}

}  // namespace

FapScheduler::FapScheduler() {
    LoadTables(ReadExpressionFiles);
    Reset();
}

int32_t FapScheduler::ReadExpressionFile(const char* name, int32_t* values) {
    return ::ReadExpressionFile(name, values);
}
