/*
 * Takes a show's data through its life: a speech is copied into the temporary folder, the copy is
 * opened and checked, samples are read in blocks, and track readers fill the cue arrays that a
 * release or the next copy empties. The order counts, since a wave can be opened only after a
 * successful copy, and that copy throws away tracks read before it. The wave tests use a fixture
 * with a temporary folder of its own, so they can count the copies on disk. The tests of counts,
 * array growth and display names work in memory alone.
 */
#include "ShowData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ByteOrder.h"
#include "DisplayNames.h"
#include "ShowPackage.h"
#include "ShowTestSupport.h"
#include "TrackReaders.h"
#include "WaveBuilder.h"

namespace {

const std::string kStage = PV_STAGE_DIR;

std::string ElementPath(const ShowPackage& package, int32_t slot) {
    char path[kMaxPath];
    package.GetElementPath(path, sizeof path, slot, 0);
    return path;
}

// The size of a wave's "data" chunk, found by walking the chunks after "WAVE".
uint32_t DataChunkSize(const std::vector<uint8_t>& wave) {
    // A RIFF file opens with 12 bytes ("RIFF", a size, "WAVE"), so the first chunk starts at 12.
    // Each chunk has a head of 8 bytes, a tag and then its size, and the walk ends when no whole
    // head is left.
    for (size_t at = 12; at + 8 <= wave.size();) {
        uint32_t size = LoadU32(&wave[at + 4]);
        if (memcmp(&wave[at], "data", 4) == 0) {
            return size;
        }
        // The size leaves out the head and the pad byte that keeps chunks on even offsets: a chunk
        // of 5 bytes moves on by 8 + 5 + 1 = 14, one of 4 bytes by 12.
        at += 8 + size + (size & 1);
    }
    // Without a "data" chunk the size is 0, which cannot pass unseen: the staged speech must also
    // have more than 16000 samples.
    return 0;
}

class ShowDataTest : public TempFolderTest {
protected:
    size_t WaveCopies() const {
        auto names = TmpEntries();
        // rfind from position 0 can match only at the start, so this counts names that begin with
        // "wav".
        return std::count_if(names.begin(), names.end(),
                             [](const std::string& n) { return n.rfind("wav", 0) == 0; });
    }

    // Writes to the work folder, not to $TMPDIR, so the source is never counted as a copy. The
    // name is fixed: a second call in one test overwrites the first file.
    std::string SpeechFile(const std::vector<int16_t>& samples) {
        std::string path = Work("speech.wav");
        WriteBytes(path, MakeWave({}, SampleBytes(samples)));
        return path;
    }
};

}  // namespace

TEST_F(ShowDataTest, StagedHeadAnimationLoadsAsTheProgramOpensIt) {
    ShowPackage package;
    ASSERT_EQ(package.ReadPack((kStage + "/Default/Male.hax").c_str(), 0), 1);
    const std::string speech = ElementPath(package, ELEM_SPEECH);
    ShowData show;
    ASSERT_EQ(show.CopyWaveFile(speech.c_str()), 1);
    EXPECT_EQ(WaveCopies(), 1u);
    ASSERT_EQ(show.OpenWave(), 1);
    // The sample count and format read below stay known after the wave is closed.
    show.CloseWave();

    // Mono samples of 16 bits take two bytes each, so the count is half the data size.
    EXPECT_EQ(show.GetSampleCount(), static_cast<int32_t>(DataChunkSize(ReadBytes(speech)) / 2));
    EXPECT_GT(show.GetSampleCount(), 16000);
    EXPECT_EQ(show.GetWaveFormat().samplesPerSec, 16000u);

    // A reader also returns 1 for an empty path, so these results alone do not prove that a track
    // was there; the counts further down do.
    EXPECT_EQ(ReadVisemeTrack(ElementPath(package, ELEM_VISEME_TRACK).c_str(), show), 1);
    EXPECT_EQ(ReadExpressionTrack(ElementPath(package, ELEM_EXPRESSION_TRACK).c_str(), show), 1);
    EXPECT_EQ(ReadHeadMotionTrack(ElementPath(package, ELEM_MOTION_TRACK).c_str(), show), 1);
    EXPECT_EQ(ReadActionTrack(ElementPath(package, ELEM_ACTION_TRACK).c_str(), show), 1);
    EXPECT_EQ(ReadSoundClipTrack(ElementPath(package, ELEM_SOUND_CLIP_TRACK).c_str(), show), 1);

    // Visemes follow one another across the whole speech.
    ASSERT_GT(show.GetVisemeCount(), 3);
    // Cue times are in samples. Starting from 0 also refuses a negative first start; gaps between
    // visemes pass, overlaps do not, and the last one must end exactly with the speech.
    int32_t previousEnd = 0;
    for (int32_t i = 0; i < show.GetVisemeCount(); ++i) {
        const VisemeCue& cue = *show.GetViseme(i);
        SCOPED_TRACE(i);
        EXPECT_GE(cue.start, previousEnd);
        EXPECT_GT(cue.duration, 0);
        previousEnd = cue.end;
    }
    EXPECT_EQ(previousEnd, show.GetSampleCount());
    EXPECT_GT(show.GetExpressionCount(), 0);
    EXPECT_GT(show.GetHeadMotionCount(), 0);
    ASSERT_EQ(show.GetBackgroundCueCount(), 1);
    EXPECT_STREQ(show.FindBackgroundCue(0)->payload.text, "Studio");

    // Release deletes the copy on disk as well as the cues, so there is nothing left to open.
    show.Release();
    EXPECT_EQ(WaveCopies(), 0u);
    EXPECT_EQ(show.GetVisemeCount(), 0);
    EXPECT_EQ(show.OpenWave(), 0);
}

TEST_F(ShowDataTest, OnlyTheSpeechFormatIsTaken) {
    struct Case {
        const char* name;
        WaveSpec spec;
        int32_t accepted;
    };
    // Each case after the first changes one field of the accepted default, so a refusal can only
    // come from that field.
    const Case cases[] = {
        {"16 kHz mono 16 bits", {}, 1},
        {"22,050 Hz", {.rate = 22050}, 0},
        {"stereo", {.channels = 2}, 0},
        {"8 bits", {.bits = 8}, 0},
        {"not PCM", {.formatTag = 3}, 0},
        {"no data chunk", {.withData = false}, 0},
        // A byte rate or block that does not follow from the rest would make
        // readers of "ten seconds" ask for any amount.
        {"byte rate far above the format", {.bytesPerSecond = 429496729}, 0},
        {"byte rate of zero", {.bytesPerSecond = 0}, 0},
        {"block of four bytes", {.blockAlign = 4}, 0},
        {"block of zero", {.blockAlign = 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Work("speech.wav");
        WriteBytes(path, MakeWave(c.spec, std::vector<uint8_t>(64, 1)));
        ShowData show;
        // The copy succeeds whatever the format; it is OpenWave that checks it.
        ASSERT_EQ(show.CopyWaveFile(path.c_str()), 1);
        EXPECT_EQ(show.OpenWave(), c.accepted);
        // The 64 data bytes make 32 samples of two bytes; a refused wave must not leave a count
        // behind.
        EXPECT_EQ(show.GetSampleCount(), c.accepted ? 32 : 0);
        uint32_t read = 1;
        EXPECT_EQ(show.ReadSamples(2, read) != nullptr, c.accepted == 1);  // closed when refused
    }
}

// Offsets and read sizes are in bytes, while the blocks come back as 16-bit samples.
TEST_F(ShowDataTest, SamplesAreReadInBlocksFromWhereTheySeek) {
    std::vector<int16_t> samples(100);
    for (int16_t i = 0; i < 100; ++i) {
        // Runs from -150 to 147 in steps of 3: no value repeats, so a block from the wrong offset
        // shows, and negative samples are covered.
        samples[i] = static_cast<int16_t>(i * 3 - 150);
    }
    ShowData show;
    // Starts at 1 so that the 0 expected below must have been written by the call.
    uint32_t read = 1;
    EXPECT_EQ(show.ReadSamples(8, read), nullptr);  // no wave open
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(show.SeekSamples(0, 0), 0);
    ASSERT_EQ(show.CopyWaveFile(SpeechFile(samples).c_str()), 1);
    ASSERT_EQ(show.OpenWave(), 1);

    auto block = show.ReadSamples(6, read);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(read, 6u);
    EXPECT_EQ(std::vector<int16_t>(block.get(), block.get() + 3),
              std::vector<int16_t>(samples.begin(), samples.begin() + 3));

    // 100 samples are 200 bytes, so 10 bytes are left from 190 on.
    ASSERT_EQ(show.SeekSamples(190, 0), 1);  // the last 5 samples
    block = show.ReadSamples(0xFFFFFFFF, read);  // any request: the block holds what is left
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(read, 10u);
    EXPECT_EQ(std::vector<int16_t>(block.get(), block.get() + 5),
              std::vector<int16_t>(samples.end() - 5, samples.end()));

    // The end is a valid position. Reading there gives a block with 0 bytes read, unlike the null
    // pointer for a wave that is not open.
    EXPECT_EQ(show.SeekSamples(200, 0), 1);  // the end itself
    EXPECT_NE(show.ReadSamples(4, read), nullptr);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(show.SeekSamples(201, 0), 0);
    EXPECT_EQ(show.SeekSamples(-2, 0), 0);
    // Byte 10 lies inside the data, so it is the second argument that gets this seek refused.
    EXPECT_EQ(show.SeekSamples(10, 1), 0);
    // The refused seeks leave the wave usable. Byte 2 is where sample 1 begins.
    ASSERT_EQ(show.SeekSamples(2, 0), 1);
    block = show.ReadSamples(2, read);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], samples[1]);
}

TEST_F(ShowDataTest, CopyEmptiesTheTracksAndAFailedCopyLeavesNothing) {
    ShowData show;
    show.SetPlayRange(10, 20);
    ASSERT_EQ(show.CopyWaveFile(SpeechFile({1, 2, 3, 4}).c_str()), 1);
    ASSERT_EQ(show.OpenWave(), 1);
    show.CloseWave();
    ASSERT_EQ(ReadVisemeTrack((std::string(PV_TEST_DATA_DIR) + "/data/tracks/visemes.trk").c_str(),
                              show),
              1);
    ASSERT_EQ(show.SetActionType1Count(2), 1);
    // Set again because the copy above has cleared the first range; without this the checks for 0
    // below would prove nothing.
    show.SetPlayRange(10, 20);

    // A new speech replaces the old copy and empties everything from the old show.
    ASSERT_EQ(show.CopyWaveFile(SpeechFile({5, 6}).c_str()), 1);
    EXPECT_EQ(WaveCopies(), 1u);
    EXPECT_EQ(show.GetVisemeCount(), 0);
    EXPECT_EQ(show.GetActionCount(), 0);
    EXPECT_EQ(show.GetBackgroundCueCount(), 0);
    // The new sample count is not known until OpenWave reads the copy, so it is 0 here and 2 after
    // opening.
    EXPECT_EQ(show.GetSampleCount(), 0);
    EXPECT_EQ(show.GetPlayRangeFrom(), 0);
    EXPECT_EQ(show.GetPlayRangeTo(), 0);
    ASSERT_EQ(show.OpenWave(), 1);
    EXPECT_EQ(show.GetSampleCount(), 2);
    show.CloseWave();

    // A source that cannot be read: no copy left, and no wave to open.
    EXPECT_EQ(show.CopyWaveFile(Work("missing.wav").c_str()), 0);
    EXPECT_EQ(show.CopyWaveFile(work_.c_str()), 0);  // a folder
    EXPECT_EQ(show.CopyWaveFile(""), 0);
    // The failed copies have also removed the good copy made before them: a failure does not bring
    // the earlier speech back.
    EXPECT_EQ(WaveCopies(), 0u);
    EXPECT_EQ(show.OpenWave(), 0);
}

TEST(ShowDataCounts, TypeCountsSumToTheActionCount) {
    ShowData show;
    ASSERT_EQ(show.SetActionType0Count(2), 1);
    ASSERT_EQ(show.SetActionType2Count(1), 1);
    ASSERT_EQ(show.SetActionType1Count(3), 1);
    // The action count is 2 + 3 + 1, and the type 1 share of it is the background count.
    EXPECT_EQ(show.GetActionCount(), 6);
    EXPECT_EQ(show.GetBackgroundCueCount(), 3);
    ASSERT_NE(show.GetActionCue(5), nullptr);
    EXPECT_EQ(show.GetActionCue(5)->type, 0);  // new records are zeroed
    // Changing one type's count leaves the others alone: 2 + 0 + 1 = 3.
    ASSERT_EQ(show.SetActionType1Count(0), 1);
    EXPECT_EQ(show.GetActionCount(), 3);

    // Refused counts leave the count as it was.
    EXPECT_EQ(show.SetVisemeCount(-1), 0);
    EXPECT_EQ(show.SetVisemeCount(0x7FFFFFFF), 0);  // more than any heap block holds
    EXPECT_EQ(show.SetActionType0Count(-1), 0);
    EXPECT_EQ(show.SetActionType2Count(0x7FFFFFFF), 0);  // the sum would pass int32
    EXPECT_EQ(show.GetVisemeCount(), 0);
    EXPECT_EQ(show.GetActionCount(), 3);
}

TEST(CueArrayGrowth, GrowsAsAskedAndNeverShrinks) {
    CueArray<ExpressionCue> cues;
    ASSERT_TRUE(cues.SetCount(3));  // a first allocation takes exactly what is asked
    EXPECT_EQ(cues.Capacity(), 3);
    // A mark in the last record, to show that both growths below carry the content over.
    cues.At(2)->intensity = 77;
    ASSERT_TRUE(cues.Grow(0));  // 0 grows by 128
    // Grow adds to the capacity: 3 + 128 = 131, then 131 + 5 = 136.
    EXPECT_EQ(cues.Capacity(), 131);
    ASSERT_TRUE(cues.Grow(5));
    EXPECT_EQ(cues.Capacity(), 136);
    EXPECT_EQ(cues.At(2)->intensity, 77);  // content kept
    ASSERT_TRUE(cues.SetCount(136));
    EXPECT_EQ(cues.At(135)->intensity, 0);  // new records zeroed
    // A lower count keeps the memory but puts the records past it out of reach, so At(1) is null
    // although the capacity is still 136.
    ASSERT_TRUE(cues.SetCount(1));
    EXPECT_EQ(cues.Capacity(), 136);
    EXPECT_EQ(cues.At(1), nullptr);
    EXPECT_FALSE(cues.Grow(-1));
    EXPECT_EQ(cues.Capacity(), 136);
}

TEST(DisplayNames, ExpressionAndVisemeNames) {
    struct Case {
        int32_t (*name)(int32_t, size_t, char*);
        int32_t id;
        size_t size;
        int32_t result;
        const char* expected;
    };
    // The size includes the NUL, so 4 leaves room for "Sur"; a cut name still returns 1. Ids just
    // outside the range return 0 and give an empty string.
    const Case cases[] = {
        {ExpressionDisplayName, 0, 16, 1, "<Neutral>"},
        {ExpressionDisplayName, 6, 16, 1, "Surprise"},
        {ExpressionDisplayName, 6, 4, 1, "Sur"},
        {ExpressionDisplayName, 7, 16, 0, ""},
        {ExpressionDisplayName, -1, 16, 0, ""},
        {VisemeShortName, 0, 16, 1, "neut."},
        {VisemeShortName, 6, 16, 1, "tSdZS"},
        {VisemeShortName, 14, 16, 1, "U"},
        {VisemeShortName, 6, 3, 1, "tS"},
        {VisemeShortName, 15, 16, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.expected);
        char buffer[16];
        // No NUL in the buffer beforehand, so the comparison holds only if the function ends the
        // string itself, also when it refuses the id.
        memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(c.name(c.id, c.size, buffer), c.result);
        EXPECT_STREQ(buffer, c.expected);
    }
}

TEST(DisplayNames, ExpressionNamesComeFromTheResourceLibraryOnceInstalled) {
    SetResourceStringLookup([](int32_t id, char* buffer, size_t size) -> int32_t {
        if (id != IDS_EXPRESSION_NAME_BASE + 6) {
            return 0;
        }
        // The name must still end inside the buffer: of 8 bytes, 7 keep an S and the last becomes
        // the NUL.
        memset(buffer, 'S', size);  // fills the whole buffer, without a NUL
        return 1;
    });
    char buffer[8];
    EXPECT_EQ(ExpressionDisplayName(6, sizeof buffer, buffer), 1);
    EXPECT_STREQ(buffer, "SSSSSSS");
    // When the lookup returns 0, the built-in name is used.
    EXPECT_EQ(ExpressionDisplayName(1, sizeof buffer, buffer), 1);  // not in the library
    EXPECT_STREQ(buffer, "Joy");
    // The lookup stays installed until it is replaced, so it is taken out here; otherwise later
    // calls in this program would still reach it.
    SetResourceStringLookup(nullptr);
    EXPECT_EQ(ExpressionDisplayName(6, sizeof buffer, buffer), 1);
    // "Surprise" has 8 letters and loses the last one to the NUL.
    EXPECT_STREQ(buffer, "Surpris");
}
