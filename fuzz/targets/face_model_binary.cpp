// The binary face model from memory, as a stream header carries it, then read
// again into the model it made, as a head definition pack refills a model.
#include <memory>

#include "FaceModelFiles.h"
#include "FaceModelWalk.h"
#include "FuzzSupport.h"

PV_FUZZ_TARGET(data, size) {
    std::unique_ptr<FaceModel> model(
        LoadBinaryFaceModel(data, 1, 0, static_cast<int64_t>(size)));
    if (!model) {
        return;
    }
    WalkFaceModel(*model, data, size);
    if (ReadBinaryFaceModel(model.get(), data, 1, 0, static_cast<int64_t>(size)) != model.get()) {
        FuzzFinding("a model that was read cannot be read again into itself");
    }
}
