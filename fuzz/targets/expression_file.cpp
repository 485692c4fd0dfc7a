// An expression file (.ev) of the program folder's Expressions/ folder.
#include <cstdio>

#include "ExpressionFile.h"
#include "FaceModel.h"
#include "FuzzSupport.h"

PV_FUZZ_TARGET(data, size) {
    std::string path = FuzzInputFile(data, size, "input.ev");
    FILE* file = fopen(path.c_str(), "r");
    if (file == nullptr) {
        return;
    }
    int32_t values[FaceModel::kFapCount] = {};
    if (ReadExpressionValues(file, values) == 1) {
        // What the scheduler does with a row: FAP values into a model.
        FaceModel model(0, 0);
        for (int32_t fap = 0; fap < FaceModel::kFapCount; ++fap) {
            model.SetFap(fap, values[fap]);
        }
    }
    fclose(file);
}
