// The sample video: the first sample project's show as a PV10 video, for a
// user to try the decompressor on. Its format carries the project's head
// definition zipped (with the background the show first shows), each frame
// the 68 FAPs the head player evaluates at its time, 25 frames a second,
// and beside them the speech as a PCM sound stream.
#pragma once

#include <cstdint>
#include <string>

// The video's file name in Samples/.
inline constexpr const char* kSampleVideoName = "Greeting.avi";
// The frames' size.
inline constexpr int32_t kSampleVideoSide = 256;

// Writes `stage`/Samples/Greeting.avi from the sample project written there.
bool WriteSampleVideo(const std::string& stage);
