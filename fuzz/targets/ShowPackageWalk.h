// What the program does with a show package it has just read: shows its
// names and file info, opens every element with the element's own reader
// (the mesh, the pictures at their slots' sizes, the tracks, the speech, the
// backgrounds and audio clips), draws the thumbnails' head still and speech
// waveform, then saves the package under a new name and reads that file
// again.
#pragma once

#include <cstring>
#include <memory>

#include "FaceModelFiles.h"
#include "FuzzSupport.h"
#include "HeadStill.h"
#include "PictureHeader.h"
#include "ShowData.h"
#include "ShowPackage.h"
#include "TextureImage.h"
#include "ThumbnailMakers.h"
#include "TrackWalk.h"
#include "WaveFile.h"
#include "Waveform.h"

// Selects the reading and writing calls: a project has its own pair, while the two head kinds
// share ReadPack and WritePackAs and differ only in a flag.
enum class ShowPackageKind { Project, HeadDefinition, HeadAnimation };

inline void CheckInfoTexts(const FileInfoBlock& info) {
    CheckText(info.category);
    CheckText(info.author);
    CheckText(info.company);
    CheckText(info.title);
    CheckText(info.keyword);
    CheckText(info.comment);
}

// A picture that fails to load is acceptable. Only one that reports itself loaded at a size other
// than the requested one is a finding.
inline void OpenPicture(const char* path, int32_t alphaMode, int32_t width, int32_t height) {
    TextureImage image(path, alphaMode, width, height);
    int32_t w = 0;
    int32_t h = 0;
    image.GetSize(w, h);
    if (image.IsLoaded() && (w != width || h != height)) {
        FuzzFinding("a picture of another size than asked for was loaded");
    }
}

// One path buffer serves every lookup, so each result must be used before the next call overwrites
// it. An empty path means there is nothing to open for that slot, and the walk moves on.
inline void OpenElements(const ShowPackage& package) {
    char path[kMaxPath];
    package.GetElementPath(path, sizeof path, ELEM_MESH, 0);
    const BITMAPINFOHEADER thumbnail = MakePictureHeader(128, 128);
    if (path[0] != '\0') {
        std::unique_ptr<FaceModel> model(LoadBinaryFaceModel(path, 0, 0, 0));
        if (model) {
            // The texture goes onto the model before the still is drawn, so the rendering also
            // exercises the package's own face picture.
            SetFaceTextureFromPackage(package, *model);
            std::unique_ptr<uint8_t[]> pixels;
            RenderHeadStill(*model, thumbnail, pixels);
        }
    }
    // Each slot is opened at a fixed size, whatever the file's header says. The mask is the only
    // one opened with alphaMode 1.
    const struct {
        int32_t slot, alphaMode, width, height;
    } kPictures[] = {{ELEM_FACE_TEXTURE, 0, 256, 256},
                     {ELEM_FACE_MASK, 1, 256, 256},
                     {ELEM_TOP_TEETH, 0, 64, 16},
                     {ELEM_BOTTOM_TEETH, 0, 64, 16}};
    for (const auto& picture : kPictures) {
        package.GetElementPath(path, sizeof path, picture.slot, 0);
        if (path[0] != '\0') {
            OpenPicture(path, picture.alphaMode, picture.width, picture.height);
        }
    }
    const struct {
        int32_t slot;
        TrackReader reader;
    } kTracks[] = {{ELEM_VISEME_TRACK, ReadVisemeTrack},
                   {ELEM_EXPRESSION_TRACK, ReadExpressionTrack},
                   {ELEM_MOTION_TRACK, ReadHeadMotionTrack},
                   {ELEM_ACTION_TRACK, ReadActionTrack},
                   {ELEM_SOUND_CLIP_TRACK, ReadSoundClipTrack}};
    // The speech and all five tracks go into this one object, so the cue check further down sees
    // everything the readers stored together.
    ShowData show;
    package.GetElementPath(path, sizeof path, ELEM_SPEECH, 0);
    // The waveform is drawn and the wave opened only after the copy reports success.
    if (path[0] != '\0' && show.CopyWaveFile(path) == 1) {
        DrawWaveform(show, thumbnail);
        show.OpenWave();
    }
    for (const auto& track : kTracks) {
        package.GetElementPath(path, sizeof path, track.slot, 0);
        if (path[0] != '\0') {
            track.reader(path, show);
        }
    }
    CheckCueTexts(show);
    // Every index up to the limit is tried, because an empty entry is skipped and does not end the
    // list.
    for (int32_t n = 0; n < kMaxListEntries; ++n) {
        package.GetElementPath(path, sizeof path, ELEM_BACKGROUND, n);
        if (path[0] != '\0') {
            OpenPicture(path, 0, 256, 256);
        }
        package.GetElementPath(path, sizeof path, ELEM_AUDIO_CLIP, n);
        if (path[0] != '\0') {
            std::unique_ptr<RiffFile> file;
            std::unique_ptr<WaveFormat> format;
            RiffChunk riff;
            WaveOpenForRead(path, file, format, riff);
        }
    }
}

inline int32_t ReadShowPackage(ShowPackage& package, const char* path, ShowPackageKind kind) {
    switch (kind) {
    case ShowPackageKind::Project:
        return package.ReadProject(path, READ_PROJECT_ALL);
    case ShowPackageKind::HeadDefinition:
        return package.ReadPack(path, 1);
    case ShowPackageKind::HeadAnimation:
        return package.ReadPack(path, 0);
    }
    // Reached only by a value outside the enum. Callers accept nothing but 1, so it counts as a
    // failed read.
    return 0;
}

// A package the reader rejects ends the run quietly. Once one is accepted, its names must be
// non-null, its texts terminated, and any copy it manages to write must be readable as the same
// kind.
inline void FuzzShowPackage(const uint8_t* data, size_t size, ShowPackageKind kind) {
    std::string path = FuzzInputFile(data, size, "input.show");
    ShowPackage package;
    if (ReadShowPackage(package, path.c_str(), kind) != 1) {
        return;
    }
    for (const char* name :
         {package.GetHeadDefinitionName(), package.GetHeadAnimationName(),
          package.GetFaceTextureName(), package.GetFaceMaskName(), package.GetSpeechName()}) {
        if (name == nullptr) {
            FuzzFinding("a name of a read package is missing");
        }
    }
    // One block is reused for three queries, and its texts are checked only after a query returns
    // 1, so unfilled contents are never examined.
    FileInfoBlock info;
    if (package.GetProjectFileInfo(&info) == 1) {
        CheckInfoTexts(info);
    }
    if (package.GetHeadDefinitionFileInfo(&info) == 1) {
        CheckInfoTexts(info);
    }
    if (package.GetHeadAnimationFileInfo(&info) == 1) {
        CheckInfoTexts(info);
    }
    OpenElements(package);

    // FuzzScratchPath deletes any copy left by an earlier input, so the read below cannot succeed
    // on an old file.
    std::string copy = FuzzScratchPath("copy.show");
    // The comparison yields 1 for a head definition and 0 for an animation, matching the flags
    // ReadShowPackage passes to ReadPack.
    int32_t written = kind == ShowPackageKind::Project
                          ? package.WriteProjectAs(copy.c_str())
                          : package.WritePackAs(copy.c_str(), kind == ShowPackageKind::HeadDefinition);
    // A refused write is not a finding. After a successful one, a fresh package does the reading,
    // so no state from the first can hide a bad file.
    if (written == 1) {
        ShowPackage again;
        if (ReadShowPackage(again, copy.c_str(), kind) != 1) {
            FuzzFinding("a package written from a read one does not read back");
        }
    }
}
