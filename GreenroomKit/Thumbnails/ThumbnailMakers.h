// Thumbnails of the three kinds of show file, read from disk and written as
// BMP files: a head still for head definition packs and projects, the speech
// waveform for head animation packs. Each call reads into packages, models
// and show data of its own, which it deletes with their temporary files.
// A pack or project without a mesh has no head to show and gives 0. A
// picture drawn but not written gives 0 as well, with the system's error of
// the write in `writeError` (when given), which is left alone otherwise.
#pragma once

#include <cstdint>

class FaceModel;
class ShowPackage;

int32_t MakeHDPThumbnail(const char* hdpPath, int32_t width, int32_t height, const char* bmpPath,
                         int* writeError = nullptr);
int32_t MakeHAPThumbnail(const char* hapPath, int32_t width, int32_t height, const char* bmpPath,
                         int* writeError = nullptr);
int32_t MakePVPThumbnail(const char* pvpPath, int32_t width, int32_t height, const char* bmpPath,
                         int* writeError = nullptr);

// The package's face picture, with its mask as alpha when both decode, into
// the model's face slot. A picture that is not 256 x 256 is not used. 1 when
// the slot was set.
int32_t SetFaceTextureFromPackage(const ShowPackage& package, FaceModel& model);
