/*
 * Builds the sample packs and projects from two small tables, pairing head i with animation i. For
 * each pair, the loose files are generated first, then their paths are set on a fresh ShowPackage
 * together with the background, titles and part names, and finally two packs and a project are
 * written. The loose files go under the work folder and the finished ones under the stage folder.
 * The first failure ends the run, leaving files already written in place.
 */
#include "SampleShows.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "DemoShow.h"
#include "HeadPictures.h"
#include "OutputFile.h"
#include "ShowPackage.h"
#include "ShowPartNames.h"

namespace {

// The name is used for the loose files, the pack and the titles, so it has to be usable in a file
// name.
struct SampleHead {
    const char* name;
    float red, green, blue;  // the face picture's colours are scaled by these
};

struct SampleAnimation {
    const char* name;
    const char* sentence;
    const char* voice;
    uint16_t expression;  // over the second half of the speech
    std::vector<MotionCueSpec> motions;  // times in thousandths of the speech
    float red, green, blue;  // the background's colours scaled by these
};

// Paired with kAnimations by index, and the loops over pairs use this table's length: keep both
// tables equally long and in matching order.
const SampleHead kHeads[] = {{"Anna", 1.10f, 0.92f, 0.95f}, {"Bruno", 0.80f, 0.72f, 0.62f}};

const SampleAnimation kAnimations[] = {
    {"Greeting", "Good morning! It is lovely to see you.", "en-us", 1,
     {{0, -120, 0, 100, 350}, {60, 0, 0, 500, 700}}, 0.70f, 0.85f, 1.20f},
    {"Surprise", "Oh! Is that really for me?", "en-us", 6,
     {{-90, 0, 0, 50, 250}, {0, 80, -60, 600, 900}}, 1.25f, 0.80f, 0.70f},
};

// Used both in the action track and for background 0 of the package, so that the two agree.
constexpr const char* kBackgroundName = "Backdrop";

// Works on its own copy of the picture. Channels are packed red, green, blue without padding, so i
// % 3 picks the factor. Results are cut to whole numbers and limited to 255: 236 * 1.25 = 295
// becomes 255.
RgbImage Tinted(RgbImage image, float red, float green, float blue) {
    const float scale[3] = {red, green, blue};
    for (size_t i = 0; i < image.rgb.size(); ++i) {
        const float value = image.rgb[i] * scale[i % 3];
        image.rgb[i] = static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));
    }
    return image;
}

// Converts thousandths of the speech to a sample position, rounding down: 350 of 40000 samples is
// 14000. The product needs 64 bits, since 3000000 * 950 is already too large for int32_t.
int32_t At(int32_t sampleCount, int32_t permille) {
    return static_cast<int32_t>(static_cast<int64_t>(sampleCount) * permille / 1000);
}

FileInfoBlock Info(const char* title, const char* comment) {
    FileInfoBlock info;
    // Clears the block first, so that bytes after the texts are zero. snprintf then cuts any text
    // too long for its field and still terminates it.
    std::memset(&info, 0, sizeof info);
    std::snprintf(info.category, sizeof info.category, "%s", "Samples");
    std::snprintf(info.author, sizeof info.author, "%s", "PuppetVoice");
    std::snprintf(info.company, sizeof info.company, "%s", "Morvantis");
    std::snprintf(info.title, sizeof info.title, "%s", title);
    std::snprintf(info.keyword, sizeof info.keyword, "%s", "sample");
    std::snprintf(info.comment, sizeof info.comment, "%s", comment);
    return info;
}

// Stops at the first path the package rejects; the elements before it remain set.
bool SetElements(ShowPackage& package, const std::vector<std::pair<std::string, int32_t>>& elements) {
    for (const auto& [path, slot] : elements) {
        if (!package.SetElementPath(path.c_str(), slot, false)) {
            std::fprintf(stderr, "cannot use %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

// The head's elements: its face and mask in `loose`, the mesh of `work`.
bool WriteHeadElements(const SampleHead& head, const std::string& stage, const std::string& work,
                       const std::string& loose, std::vector<std::pair<std::string, int32_t>>& elements) {
    const std::string face = loose + "/" + head.name + "Face.jpg";
    const std::string mask = loose + "/" + head.name + "Mask.jpg";
    if (!WriteJpeg(face, Tinted(PaintFace(), head.red, head.green, head.blue)) || !WriteJpeg(mask, PaintFaceMask()))
        return false;
    // WriteSampleShows takes the face and mask names from positions 1 and 2, so keep this order.
    // The mesh and teeth are only referred to here, not written.
    elements = {{work + "/MaleHead.mesh", ELEM_MESH},
                {face, ELEM_FACE_TEXTURE},
                {mask, ELEM_FACE_MASK},
                {stage + "/Teeth/TopTeeth.jpg", ELEM_TOP_TEETH},
                {stage + "/Teeth/BottomTeeth.jpg", ELEM_BOTTOM_TEETH}};
    return true;
}

// The animation's speech, tracks and background in `work` (the loose folder).
bool WriteAnimationElements(const SampleAnimation& animation, const std::string& work,
                            std::vector<std::pair<std::string, int32_t>>& elements, std::string& background) {
    Speech speech;
    if (!SynthesizeSpeech(animation.sentence, animation.voice, speech)) return false;
    // The length in samples is the time scale shared by all the tracks below.
    const int32_t n = static_cast<int32_t>(speech.samples.size());
    // A copy, because the table is constant and holds thousandths, while the track takes sample
    // positions.
    std::vector<MotionCueSpec> motions = animation.motions;
    for (MotionCueSpec& m : motions) {
        m.start = At(n, m.start);
        m.end = At(n, m.end);
    }
    const std::string base = work + "/" + animation.name;
    background = base + "Background.jpg";
    // The writes below pick these entries by index, and WriteSampleShows takes the speech file's
    // name from position 0.
    elements = {{base + "Speech.wav", ELEM_SPEECH},
                {base + "Visemes.trk", ELEM_VISEME_TRACK},
                {base + "Expressions.trk", ELEM_EXPRESSION_TRACK},
                {base + "Motions.trk", ELEM_MOTION_TRACK},
                {base + "Actions.trk", ELEM_ACTION_TRACK}};
    // The && chain stops at the first failed write. The expression runs from 50 to 95 percent of
    // the speech, the background action over its full length.
    return WriteFileBytes(elements[0].first, EncodeWave(speech.samples, kShowSampleRate)) &&
           WriteFileBytes(elements[1].first, EncodeVisemeTrack(VisemeCuesFromPhonemes(speech.phonemes, n))) &&
           WriteFileBytes(elements[2].first,
                          EncodeExpressionTrack({{animation.expression, At(n, 500), At(n, 950), 90}})) &&
           WriteFileBytes(elements[3].first, EncodeMotionTrack(motions)) &&
           WriteFileBytes(elements[4].first, EncodeActionTrack({{0, n, kBackgroundName}})) &&
           WriteJpeg(background, Tinted(PaintBackground(), animation.red, animation.green, animation.blue));
}

// Without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole path is returned.
std::string FileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A folder left from an earlier run counts as success. Only the last level is created, so the
// parent must exist.
bool MakeFolder(const std::string& path) {
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

}  // namespace

// Lists head packs, animation packs, then projects, for example Anna.hdp, Greeting.hap and
// AnnaGreeting.pvp. The names are put together separately in WriteSampleShows, so change both
// places alike.
std::vector<std::string> SampleFileNames() {
    std::vector<std::string> names;
    for (const SampleHead& head : kHeads) names.push_back(std::string(head.name) + ".hdp");
    for (const SampleAnimation& animation : kAnimations) names.push_back(std::string(animation.name) + ".hap");
    for (size_t i = 0; i < std::size(kHeads); ++i)
        names.push_back(std::string(kHeads[i].name) + kAnimations[i].name + ".pvp");
    return names;
}

bool WriteSampleShows(const std::string& stage, const std::string& work) {
    const std::string folder = stage + "/Samples";
    const std::string loose = work + "/Samples";
    if (!MakeFolder(folder) || !MakeFolder(loose)) return false;
    // Head i and animation i make project i.
    for (size_t i = 0; i < std::size(kHeads); ++i) {
        const SampleHead& head = kHeads[i];
        const SampleAnimation& animation = kAnimations[i];
        std::vector<std::pair<std::string, int32_t>> headElements, animationElements;
        std::string background;
        if (!WriteHeadElements(head, stage, work, loose, headElements) ||
            !WriteAnimationElements(animation, loose, animationElements, background))
            return false;
        // A new package for each pair, so nothing from the previous project carries over.
        ShowPackage package;
        if (!SetElements(package, headElements) || !SetElements(package, animationElements) ||
            !package.SetBackgroundName(kBackgroundName, 0) || !package.AddBackground(background.c_str(), false))
            return false;
        const FileInfoBlock headInfo = Info(head.name, "A sample head.");
        const FileInfoBlock animationInfo = Info(animation.name, animation.sentence);
        const std::string title = std::string(head.name) + animation.name;
        const FileInfoBlock projectInfo = Info(title.c_str(), "A sample project.");
        package.SetHeadDefinitionFileInfo(&headInfo);
        package.SetHeadAnimationFileInfo(&animationInfo);
        package.SetProjectFileInfo(&projectInfo);
        // The project names its packs by their file names, as it joins them.
        const std::string headFile = std::string(head.name) + ".hdp";
        const std::string animationFile = std::string(animation.name) + ".hap";
        // Face, mask and speech by their positions in the element lists, then the two pack files
        // by the same names they are written under below.
        const ShowPartNames names{FileName(headElements[1].first), FileName(headElements[2].first),
                                  FileName(animationElements[0].first), headFile, animationFile};
        if (!SetShowPartNames(package, names, loose, title)) return false;
        if (!package.WritePackAs((folder + "/" + headFile).c_str(), 1) ||
            !package.WritePackAs((folder + "/" + animationFile).c_str(), 0) ||
            !package.WriteProjectAs((folder + "/" + title + ".pvp").c_str()))
            return false;
    }
    return true;
}
