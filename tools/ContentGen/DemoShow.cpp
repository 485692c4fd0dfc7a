/*
 * Makes the demo show of the default project and packs it. BuildDemoShow synthesizes the sentence
 * and times the mouth, expression, motion and background cues by its sample count, so a changed
 * sentence or voice moves them all along. WriteDefaultProject then writes speech and tracks as
 * files into the work folder, hands their paths to a ShowPackage together with the mesh and
 * pictures, and has it write the head, animation and project files.
 */
#include "DemoShow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "OutputFile.h"
#include "ShowPackage.h"
#include "ShowPartNames.h"
#include "VisemeMap.h"

namespace {

// Reports the package's failures on the build's error output.
class StderrSink : public MessageSink {
public:
    // Prints the bare string id and its arguments, not the message's text.
    void ShowMessage(int32_t stringId, const std::vector<std::string>& args) override {
        std::fprintf(stderr, "show package message %d", stringId);
        for (const std::string& a : args) {
            std::fprintf(stderr, " [%s]", a.c_str());
        }
        std::fprintf(stderr, "\n");
    }
    void ShowFileError(FileErrorCause, const std::string& path) override {
        std::fprintf(stderr, "show package file error: %s\n", path.c_str());
    }
};

// Cuts text that is too long and still ends it with a zero; size must be that of the whole field.
// The text is an argument, not the format, so a percent sign in it is harmless.
void CopyText(char* field, size_t size, const char* text) {
    std::snprintf(field, size, "%s", text);
}

FileInfoBlock MakeInfo(const char* title, const char* comment) {
    FileInfoBlock info;
    // Clears the block first, so no stray bytes remain behind the end of the texts.
    std::memset(&info, 0, sizeof info);
    info.categoryId = 0;
    CopyText(info.category, sizeof info.category, "Default");
    CopyText(info.author, sizeof info.author, "PuppetVoice");
    CopyText(info.company, sizeof info.company, "Morvantis");
    CopyText(info.title, sizeof info.title, title);
    CopyText(info.keyword, sizeof info.keyword, "default male");
    CopyText(info.comment, sizeof info.comment, comment);
    return info;
}

// A point of the speech in thousandths: At(48000, 450) is 21600. The product is taken in 64 bits
// because at 950 it would overflow 32 bits from about 2.26 million samples on.
int32_t At(int32_t sampleCount, int permille) {
    return static_cast<int32_t>(static_cast<int64_t>(sampleCount) * permille / 1000);
}

}  // namespace

// A phoneme lasts until the next one starts, the last until the speech ends, so the marks must
// come in order of time. Times turn from milliseconds into samples and are held within 0 to
// sampleCount.
std::vector<VisemeCueSpec> VisemeCuesFromPhonemes(const std::vector<PhonemeMark>& phonemes,
                                                  int32_t sampleCount) {
    std::vector<VisemeCueSpec> cues;
    for (size_t i = 0; i < phonemes.size(); ++i) {
        int32_t start = std::clamp(phonemes[i].startMs * kShowSamplesPerMs, 0, sampleCount);
        int32_t end = i + 1 < phonemes.size()
                          ? std::clamp(phonemes[i + 1].startMs * kShowSamplesPerMs, 0, sampleCount)
                          : sampleCount;
        // Drops marks without length, such as the first of two with the same start, or one at or
        // past the end of the speech.
        if (end <= start) {
            continue;
        }
        uint16_t viseme = static_cast<uint16_t>(VisemeOfPhoneme(phonemes[i].name));
        // Joins neighbours of the same mouth shape: marks at 100 and 180 ms with one viseme,
        // followed by another at 250, give a single cue from 100 to 250.
        if (!cues.empty() && cues.back().viseme == viseme && cues.back().end == start) {
            cues.back().end = end;
            continue;
        }
        cues.push_back({viseme, start, end, 100});
    }
    // Without a usable phoneme the mouth rests throughout, so the track has at least one cue.
    if (cues.empty()) {
        cues.push_back({0, 0, sampleCount, 100});
    } else if (cues.back().viseme != 0) {
        // Speech that ends on a sound gives its last 50 ms to the rest pose.
        VisemeCueSpec& last = cues.back();
        // At most half of the last cue is taken, so a short sound is not swallowed: a cue of 200
        // ms gives 50, one of 60 ms gives 30.
        int32_t tail = std::min(50 * kShowSamplesPerMs, (last.end - last.start) / 2);
        last.end -= tail;
        // The new cue is built from last before the vector grows. Growing may move the cues, so
        // last must not be used after this.
        cues.push_back({0, last.end, sampleCount, 100});
    }
    return cues;
}

bool BuildDemoShow(DemoShow& show) {
    if (!SynthesizeSpeech(kDemoSentence, kDemoVoice, show.speech)) {
        return false;
    }
    // The length of the speech is the length of the show; the cues below are fractions of it.
    int32_t n = static_cast<int32_t>(show.speech.samples.size());
    show.visemes = VisemeCuesFromPhonemes(show.speech.phonemes, n);
    // A smile over the second half of the sentence.
    show.expressions = {{1, At(n, 450), At(n, 900), 80}};
    // Turn to the side, nod, then tilt.
    show.motions = {{0, 150, 0, At(n, 100), At(n, 300)},
                    {-80, 0, 0, At(n, 550), At(n, 700)},
                    {0, -60, 60, At(n, 750), At(n, 950)}};
    // One background from start to end. WriteDefaultProject registers its background under the
    // same constant, which ties the cue to the picture.
    show.backgrounds = {{0, n, kDemoBackgroundName}};
    return true;
}

// Expects MaleHead.mesh, Face.jpg, FaceMask.jpg and Background.jpg in work and the teeth pictures
// under stage. Returns false at the first step that fails; files written until then stay.
bool WriteDefaultProject(const std::string& stage, const std::string& work,
                         const DemoShow& show) {
    const std::string speech = work + "/Speech.wav";
    const std::string visemes = work + "/Visemes.trk";
    const std::string expressions = work + "/Expressions.trk";
    const std::string motions = work + "/Motions.trk";
    const std::string actions = work + "/Actions.trk";
    if (!WriteFileBytes(speech, EncodeWave(show.speech.samples, kShowSampleRate)) ||
        !WriteFileBytes(visemes, EncodeVisemeTrack(show.visemes)) ||
        !WriteFileBytes(expressions, EncodeExpressionTrack(show.expressions)) ||
        !WriteFileBytes(motions, EncodeMotionTrack(show.motions)) ||
        !WriteFileBytes(actions, EncodeActionTrack(show.backgrounds))) {
        return false;
    }

    // Declared before the package, which gets its address, so that it is destroyed after it.
    StderrSink sink;
    ShowPackage package(&sink);
    const struct {
        std::string path;
        int32_t slot;
    } elements[] = {
        {work + "/MaleHead.mesh", ELEM_MESH},
        {work + "/Face.jpg", ELEM_FACE_TEXTURE},
        {work + "/FaceMask.jpg", ELEM_FACE_MASK},
        {stage + "/Teeth/TopTeeth.jpg", ELEM_TOP_TEETH},
        {stage + "/Teeth/BottomTeeth.jpg", ELEM_BOTTOM_TEETH},
        {speech, ELEM_SPEECH},
        {visemes, ELEM_VISEME_TRACK},
        {expressions, ELEM_EXPRESSION_TRACK},
        {motions, ELEM_MOTION_TRACK},
        {actions, ELEM_ACTION_TRACK},
    };
    for (const auto& e : elements) {
        if (!package.SetElementPath(e.path.c_str(), e.slot, false)) {
            std::fprintf(stderr, "cannot use %s\n", e.path.c_str());
            return false;
        }
    }
    if (!package.SetBackgroundName(kDemoBackgroundName, 0) ||
        !package.AddBackground((work + "/Background.jpg").c_str(), false)) {
        return false;
    }
    // The package gets the addresses of these three blocks; as locals of the function they last
    // until the final write.
    FileInfoBlock head = MakeInfo("Male", "The default head.");
    FileInfoBlock animation = MakeInfo("Male demo", kDemoSentence);
    FileInfoBlock project = MakeInfo("Male", "The default project: the default head and its demo show.");
    package.SetHeadDefinitionFileInfo(&head);
    package.SetHeadAnimationFileInfo(&animation);
    package.SetProjectFileInfo(&project);
    // Male.hdx and Male.hax are also the names of the packs written below, so a rename has to
    // change both places.
    const ShowPartNames names{"Face.jpg", "FaceMask.jpg", "Speech.wav", "Male.hdx", "Male.hax"};
    if (!SetShowPartNames(package, names, work, "Male")) {
        return false;
    }
    const std::string folder = stage + "/Default";
    // The project comes last: if either pack fails, it is not written.
    return package.WritePackAs((folder + "/Male.hdx").c_str(), 1) &&
           package.WritePackAs((folder + "/Male.hax").c_str(), 0) &&
           package.WriteProjectAs((folder + "/Male.pvx").c_str());
}
