/*
 * Fills a show from one package in a fixed order, speech first and then the five tracks, reusing
 * one path buffer for each element.
 */
#include "ShowOfPackage.h"

#include "TrackReaders.h"

void LoadShowOfPackage(const ShowPackage& package, ShowData& show) {
    char path[kMaxPath];
    package.GetElementPath(path, sizeof path, ELEM_SPEECH, 0);
    // Must come before the track loop: the copy also empties every track.
    show.CopyWaveFile(path);
    // Opened once for its format and sample count; readers open it again.
    show.OpenWave();
    show.CloseWave();
    const struct {
        int32_t element;
        int32_t (*read)(const char* path, ShowData& show);
    } kTracks[] = {{ELEM_VISEME_TRACK, ReadVisemeTrack},
                   {ELEM_EXPRESSION_TRACK, ReadExpressionTrack},
                   {ELEM_MOTION_TRACK, ReadHeadMotionTrack},
                   {ELEM_ACTION_TRACK, ReadActionTrack},
                   {ELEM_SOUND_CLIP_TRACK, ReadSoundClipTrack}};
    for (const auto& track : kTracks) {
        package.GetElementPath(path, sizeof path, track.element, 0);
        // The result is dropped on purpose, so one unreadable track does not stop the later ones.
        track.read(path, show);
    }
}
