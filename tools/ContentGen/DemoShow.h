// The default project: the default head definition (mesh and pictures) and a
// short demo show (speech, visemes, an expression, head motions and a
// background), packed by ShowPackage into Default/Male.hdx, Default/Male.hax
// and the project Default/Male.pvx.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ShowTracks.h"
#include "SpeechSynth.h"

constexpr char kDemoSentence[] = "Hello! Welcome to PuppetVoice. Watch me talk, smile and look around.";
constexpr char kDemoVoice[] = "en-us";
constexpr char kDemoBackgroundName[] = "Studio";

struct DemoShow {
    Speech speech;
    std::vector<VisemeCueSpec> visemes;
    std::vector<ExpressionCueSpec> expressions;
    std::vector<MotionCueSpec> motions;
    std::vector<BackgroundCueSpec> backgrounds;
};

// Viseme cues from the phoneme marks: each phoneme lasts until the next one,
// neighbours of the same viseme are joined, and the track ends with the
// neutral viseme (taking up to 50 ms from the last sound when the speech
// ends without a pause).
std::vector<VisemeCueSpec> VisemeCuesFromPhonemes(const std::vector<PhonemeMark>& phonemes,
                                                  int32_t sampleCount);

// Synthesises the sentence and times the other cues against it.
bool BuildDemoShow(DemoShow& show);

// Writes the element files into `work` and the three packs into
// `stage`/Default. The pictures and the mesh must already be in `work`.
bool WriteDefaultProject(const std::string& stage, const std::string& work,
                         const DemoShow& show);
