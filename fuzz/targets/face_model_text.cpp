// The text face model, the form of the program folder's default model.
#include <memory>

#include "FaceModelFiles.h"
#include "FaceModelWalk.h"
#include "FuzzSupport.h"

PV_FUZZ_TARGET(data, size) {
    std::string path = FuzzInputFile(data, size, "model.pvm");
    std::unique_ptr<FaceModel> model(LoadTextFaceModel(path.c_str()));
    if (model) {
        WalkFaceModel(*model, data, size);
    }
}
