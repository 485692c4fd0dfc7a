// A picture file read as the textures of a head are: face and mask at the
// face slot's size, joined and set into a model, and the teeth at theirs;
// then the same bytes as a picture in memory of any size.
#include <string>

#include "FaceModel.h"
#include "FuzzSupport.h"
#include "TextureImage.h"

namespace {

void SetInto(FaceModel& model, const TextureImage& image, TextureSlot slot) {
    int32_t width = 0;
    int32_t height = 0;
    image.GetSize(width, height);
    if (image.IsLoaded() && model.SetTexture(image.GetPixels(), width, height, slot) != 1) {
        FuzzFinding("a picture of the slot's size was refused by the slot");
    }
}

}  // namespace

PV_FUZZ_TARGET(data, size) {
    std::string path = FuzzInputFile(data, size, "picture.jpg");
    FaceModel model(0, 0);
    TextureImage face(path.c_str(), 0, 256, 256);
    TextureImage mask(path.c_str(), 1, 256, 256);
    face.MergeMask(mask);
    SetInto(model, face, kTextureSlotFace);
    SetInto(model, TextureImage(path.c_str(), 0, 64, 16), kTextureSlotTopTeeth);

    TextureImage any(data, size, 1);
    TextureImage colour(data, size, 0);
    colour.MergeMask(any);
}
