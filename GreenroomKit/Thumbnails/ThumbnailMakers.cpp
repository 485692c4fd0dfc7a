/*
 * Turns a show file on disk into a BMP by reading it into a package, finding the element files it
 * needs and passing them to the head or waveform drawing. Both head makers share
 * WritePackageStill; the animation maker goes through ShowData instead. Each step runs only if the
 * one before it worked, so a failure ends in 0 before a picture is written.
 */
#include "ThumbnailMakers.h"

#include <memory>

#include "FaceModel.h"
#include "FaceModelFiles.h"
#include "HeadStill.h"
#include "ShowData.h"
#include "ShowPackage.h"
#include "TextureImage.h"
#include "TextureSlot.h"
#include "Waveform.h"

namespace {

// The path is emptied first and then judged by its content alone: an empty string means the slot
// has no element.
bool ElementPath(const ShowPackage& package, int32_t slot, char (&path)[kMaxPath]) {
    path[0] = '\0';
    package.GetElementPath(path, sizeof path, slot, 0);
    return path[0] != '\0';
}

// The still of a package that has been read: its own mesh and face picture.
int32_t WritePackageStill(const ShowPackage& package, int32_t width, int32_t height, const char* bmpPath,
                          int* writeError) {
    char meshPath[kMaxPath];
    if (!ElementPath(package, ELEM_MESH, meshPath)) return 0;
    std::unique_ptr<FaceModel> model(LoadBinaryFaceModel(meshPath, 0, 0, 0));
    if (!model) return 0;
    // The result is not checked: without a usable face picture the head is still drawn, with the
    // slot as the model had it.
    SetFaceTextureFromPackage(package, *model);
    return WriteHeadStillBmp(*model, width, height, bmpPath, writeError);
}

}  // namespace

int32_t SetFaceTextureFromPackage(const ShowPackage& package, FaceModel& model) {
    char facePath[kMaxPath];
    if (!ElementPath(package, ELEM_FACE_TEXTURE, facePath)) return 0;
    TextureImage face(facePath, 0);
    char maskPath[kMaxPath];
    if (ElementPath(package, ELEM_FACE_MASK, maskPath)) {
        TextureImage mask(maskPath, 1);
        // Merging needs both pictures decoded; if the mask fails, the face is used without it.
        if (face.IsLoaded() && mask.IsLoaded()) face.MergeMask(mask);
    }
    int32_t width = 0, height = 0;
    face.GetSize(width, height);
    const TextureSlotSize& slot = kTextureSlotSizes[kTextureSlotFace];
    // The model gets only a picture of exactly the slot's size; nothing is scaled here.
    if (!face.GetPixels() || width != slot.width || height != slot.height) return 0;
    return model.SetTexture(face.GetPixels(), width, height, kTextureSlotFace);
}

int32_t MakeHDPThumbnail(const char* hdpPath, int32_t width, int32_t height, const char* bmpPath, int* writeError) {
    ShowPackage package;
    if (!package.ReadPack(hdpPath, 1)) return 0;
    return WritePackageStill(package, width, height, bmpPath, writeError);
}

int32_t MakePVPThumbnail(const char* pvpPath, int32_t width, int32_t height, const char* bmpPath, int* writeError) {
    ShowPackage package;
    if (!package.ReadProject(pvpPath, READ_PROJECT_ALL)) return 0;
    return WritePackageStill(package, width, height, bmpPath, writeError);
}

int32_t MakeHAPThumbnail(const char* hapPath, int32_t width, int32_t height, const char* bmpPath, int* writeError) {
    ShowPackage package;
    if (!package.ReadPack(hapPath, 0)) return 0;
    char speechPath[kMaxPath];
    if (!ElementPath(package, ELEM_SPEECH, speechPath)) return 0;
    ShowData show;
    // The waveform is drawn from the show's copy of the speech element.
    if (!show.CopyWaveFile(speechPath)) return 0;
    return WriteWaveformBmp(show, width, height, bmpPath, writeError);
}
