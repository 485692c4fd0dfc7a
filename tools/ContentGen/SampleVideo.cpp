/*
 * Plays a stored project through the head player's FAP scheduler without a display and packs the
 * result as an AVI. The project read back from disk supplies both the head elements and the show;
 * the head is zipped into the video format, so the frames hold nothing but FAP values. The frames
 * are made first, because the format header takes its image size from them and the sound takes its
 * number of pieces. A missing element, an empty show or a failed zip ends the work before anything
 * is written.
 */
#include "SampleVideo.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "AviFile.h"
#include "FapScheduler.h"
#include "LittleEndianBytes.h"
#include "MediaQueue.h"
#include "OutputFile.h"
#include "SampleShows.h"
#include "ShowOfPackage.h"
#include "ShowSchedule.h"
#include "ZipArchive.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Has to divide 1000 exactly: the integer rate below is what the AVI states, and a remainder would
// let the stated rate drift from the real step.
constexpr uint32_t kFrameMs = 40;
constexpr uint32_t kFramesPerSecond = 1000 / kFrameMs;
// One second of the show's speech is 16,000 samples of 2 bytes, so a frame gets 32000 / 25 = 1280
// bytes, or 640 samples.
constexpr uint32_t kSpeechBytesPerFrame = 32000 / kFramesPerSecond;

void Append(Bytes& out, const Bytes& more) {
    out.insert(out.end(), more.begin(), more.end());
}

// The size field counts the data alone, not the 8 bytes of tag and size, and no padding follows an
// odd length.
Bytes StreamChunk(const char* tag, const Bytes& data) {
    LittleEndianBytes head;
    head.Raw(tag);
    head.I32(static_cast<int32_t>(data.size()));
    Bytes out = head.Take();
    Append(out, data);
    return out;
}

// A file that cannot be opened gives an empty result, just as an empty file does; HeadPackage
// takes either as a missing element.
Bytes FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ElementPath(const ShowPackage& package, int32_t element) {
    char path[kMaxPath];
    package.GetElementPath(path, sizeof path, element, 0);
    return path;
}

// The head elements as a chunk list, with the picture of the show's first
// background: the stream's head definition.
bool HeadPackage(const ShowPackage& package, const ShowData& show, Bytes& out) {
    // The chunks go out in the order of this table. All five are required, while the background
    // after them is optional.
    const struct {
        const char* tag;
        int32_t element;
    } kElements[] = {{"MESH", ELEM_MESH},
                     {"FTXJ", ELEM_FACE_TEXTURE},
                     {"MSKJ", ELEM_FACE_MASK},
                     {"TTTJ", ELEM_TOP_TEETH},
                     {"BTTJ", ELEM_BOTTOM_TEETH}};
    for (const auto& e : kElements) {
        const Bytes data = FileBytes(ElementPath(package, e.element));
        if (data.empty()) {
            std::fprintf(stderr, "the sample project has no %s\n", e.tag);
            return false;
        }
        Append(out, StreamChunk(e.tag, data));
    }
    // Stays empty when the show has no background cue, and the BGRJ chunk is then left out.
    char background[kMaxPath] = "";
    if (const ActionCue* cue = show.FindBackgroundCue(0)) {
        package.FindBackgroundPath(background, sizeof background, cue->payload.text);
    }
    if (background[0] != '\0') {
        Append(out, StreamChunk("BGRJ", FileBytes(background)));
    }
    return true;
}

// A BITMAPINFOHEADER of FourCC PV10 and 32 bits whose biSize counts the
// extension that follows it; biSizeImage the size of each frame.
Bytes FormatHeader(const Bytes& extension, size_t frameBytes) {
    LittleEndianBytes out;
    out.I32(40 + static_cast<int32_t>(extension.size()));
    out.I32(kSampleVideoSide);
    out.I32(kSampleVideoSide);
    out.U16(1);   // planes
    out.U16(32);  // bits
    out.Raw("PV10");
    out.I32(static_cast<int32_t>(frameBytes));
    // With these four the fixed fields come to the 40 bytes counted in biSize; the extension
    // starts right after them.
    for (int i = 0; i < 4; ++i) {
        out.I32(0);  // resolution and colour counts
    }
    Bytes header = out.Take();
    Append(header, extension);
    return header;
}

// Every FAP of the frame: a mask of all 68, then their values.
Bytes FapChunk(const FapFrame& faps) {
    // Nine bytes give 72 mask bits for 68 entries. Entry 10 sets bit 2 of byte 1, and the last
    // byte ends as 0x0F. With 68 values of 4 bytes the data is 281 bytes and the chunk 289, the
    // same for each frame.
    Bytes data(9, 0);
    for (int32_t entry = 0; entry < kFapCount; ++entry) {
        data[entry / 8] |= static_cast<uint8_t>(1u << (entry % 8));
    }
    LittleEndianBytes values;
    for (int32_t entry = 0; entry < kFapCount; ++entry) {
        values.I32(faps[entry]);
    }
    Append(data, values.Take());
    return StreamChunk("CFPS", data);
}

// The show played whole, a frame each 40 ms of show time, as the head
// player evaluates it after a program's first Play (whose blinks come from
// the unseeded C generator).
std::vector<Bytes> ShowFrames(const ShowData& show, const ShowPackage& package) {
    const PlayRange range = ShowPlayRange(show);
    FapScheduler scheduler(kBuiltInFapTables);
    MediaQueue media;
    PlayerEventSink sink(scheduler, media);
    // An unseeded C generator behaves as if seeded with 1. Seeding it here, before events are
    // queued and evaluated, gives the same blinks whatever drew random numbers earlier in the
    // process.
    std::srand(1);
    QueueShowEvents(show, package, range, sink);
    std::vector<Bytes> frames;
    // The end is exclusive: a range from 0 to 1000 ms gives 25 frames, the last at 960 ms, and one
    // more millisecond adds a frame.
    for (uint32_t time = range.startMs; time < range.endMs; time += kFrameMs) {
        // AdvanceClock takes a step, not a time, so the distance from the current clock is passed;
        // this also brings the first frame to startMs.
        scheduler.AdvanceClock(static_cast<int32_t>(time - scheduler.GetClock()));
        FapFrame faps{};
        scheduler.Evaluate(faps);
        frames.push_back(FapChunk(faps));
    }
    return frames;
}

// The speech in pieces of one frame's time.
std::vector<Bytes> SpeechPieces(ShowData& show, size_t frames) {
    std::vector<Bytes> pieces;
    if (!show.OpenWave()) {
        return pieces;
    }
    // Speech shorter than the frames ends the loop early, so there may be fewer pieces than frames
    // and the last piece may be short.
    for (size_t n = 0; n < frames; ++n) {
        uint32_t read = 0;
        std::unique_ptr<int16_t[]> samples = show.ReadSamples(kSpeechBytesPerFrame, read);
        if (!samples || read == 0) {
            break;
        }
        const auto* bytes = reinterpret_cast<const uint8_t*>(samples.get());
        // The count read is in bytes, not samples, hence the byte pointer.
        pieces.emplace_back(bytes, bytes + read);
    }
    show.CloseWave();
    return pieces;
}

// The order of SampleFileNames decides which project is taken. The length test demands a stem
// before the extension and keeps size() - 4 from wrapping round.
std::string FirstSampleProject() {
    for (const std::string& name : SampleFileNames()) {
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pvp") == 0) {
            return name;
        }
    }
    return "";
}

}  // namespace

// WriteSampleShows must have run on the same stage before, since the project is read from its
// Samples folder.
bool WriteSampleVideo(const std::string& stage) {
    const std::string project = stage + "/Samples/" + FirstSampleProject();
    ShowPackage package;
    if (package.ReadProject(project.c_str(), READ_PROJECT_ALL) != 1) {
        std::fprintf(stderr, "cannot read %s\n", project.c_str());
        return false;
    }
    ShowData show;
    LoadShowOfPackage(package, show);
    Bytes head;
    if (show.GetSampleCount() == 0 || !HeadPackage(package, show, head)) {
        return false;
    }
    const Bytes archive = ZipArchive({{"head", head}});
    if (archive.empty()) {
        return false;
    }
    AviStreams streams;
    streams.videoHandler = "PV10";
    streams.width = kSampleVideoSide;
    streams.height = kSampleVideoSide;
    streams.framesPerSecond = kFramesPerSecond;
    streams.frames = ShowFrames(show, package);
    // The first frame's size can stand for every frame, as the FAP chunks are equally long.
    streams.videoFormat =
        FormatHeader(StreamChunk("MONO", archive), streams.frames.empty() ? 0 : streams.frames[0].size());
    streams.soundPieces = SpeechPieces(show, streams.frames.size());
    return WriteFileBytes(stage + "/Samples/" + kSampleVideoName, EncodeAvi(streams));
}
