/*
 * Reads small track files into a show and compares the resulting cues with expected text. Summary
 * writes the whole show as one string, so a single comparison covers values, number and order of
 * the cues, and also shows that no other kind of cue was filled. Further tests cover the search
 * for background cues and what a failed read leaves behind: either the show as it was or an empty
 * array, depending on how far the reader got.
 */
#include <gtest/gtest.h>

#include <string>

#include "ShowData.h"
#include "TrackReaders.h"

namespace {

using Reader = int32_t (*)(const char*, ShowData&);

// An empty name gives the path of the folder itself, which serves as a file that cannot be read.
std::string TrackPath(const std::string& name) {
    return std::string(PV_TEST_DATA_DIR) + "/data/tracks/" + name;
}

// Written as start-end/duration, such as "0-1600/1600". A negative end gives two dashes in a row.
std::string Times(int32_t start, int32_t end, int32_t duration) {
    return std::to_string(start) + "-" + std::to_string(end) + "/" + std::to_string(duration);
}

// Every cue of the show as text, kinds in a fixed order, cues separated by "; ".
std::string Summary(const ShowData& show) {
    std::string s;
    // The separator goes before every cue but the first, so a show without cues gives an empty
    // string.
    auto add = [&s](const std::string& cue) { s += (s.empty() ? "" : "; ") + cue; };
    for (int32_t i = 0; i < show.GetVisemeCount(); ++i) {
        const VisemeCue& c = *show.GetViseme(i);
        // A viseme without a known name leaves two spaces in a row, as in "V15  0-16/16 50".
        add("V" + std::to_string(c.viseme) + " " + c.name + " " +
            Times(c.start, c.end, c.duration) + " " + std::to_string(c.value));
    }
    for (int32_t i = 0; i < show.GetExpressionCount(); ++i) {
        const ExpressionCue& c = *show.GetExpression(i);
        add("E" + std::to_string(c.expression) + " " + c.name + " " +
            Times(c.start, c.end, c.duration) + " " + std::to_string(c.intensity));
    }
    for (int32_t i = 0; i < show.GetHeadMotionCount(); ++i) {
        const HeadMotionCue& c = *show.GetHeadMotion(i);
        add("M" + std::to_string(c.pitch) + "," + std::to_string(c.yaw) + "," +
            std::to_string(c.roll) + " " + Times(c.start, c.end, c.duration));
    }
    for (int32_t i = 0; i < show.GetActionCount(); ++i) {
        const ActionCue& c = *show.GetActionCue(i);
        // The type decides which part of the payload holds the content: a value with two texts for
        // ACTION_VALUE_TEXTS, one text for the rest.
        std::string payload = c.type == ACTION_VALUE_TEXTS
                                  ? std::to_string(c.payload.valueTexts.value) + " " +
                                        c.payload.valueTexts.textA + "|" +
                                        c.payload.valueTexts.textB
                                  : std::string(c.payload.text);
        add("A" + std::to_string(c.type) + " " + Times(c.start, c.end, c.duration) + " " +
            payload);
    }
    // The show counts backgrounds separately from the cues, so the number is written out to be
    // checked against them. It is left out when there are no actions, which keeps an empty show's
    // text empty.
    if (show.GetActionCount() > 0) {
        add("backgrounds " + std::to_string(show.GetBackgroundCueCount()));
    }
    for (int32_t i = 0; i < show.GetSoundClipCount(); ++i) {
        const SoundClipCue& c = *show.GetSoundClip(i);
        add("S " + Times(c.start, c.end, c.duration) + " " + std::to_string(c.value) + " " +
            c.name + " " + std::to_string(c.volume));
    }
    return s;
}

}  // namespace

TEST(TrackReaders, TracksReadIntoCues) {
    struct Case {
        const char* file;
        Reader read;
        std::string expected;
    };
    // Ids without a name, viseme 15 and expression 7, are kept as cues with an empty name. In the
    // wrapped motion, end minus start is -2147483648 - 2147483647 = -4294967295, which comes to 1
    // in 32 bits. The long texts are cut to one less than their field size, leaving the last byte
    // for the NUL.
    const Case cases[] = {
        {"visemes.trk", ReadVisemeTrack, "V1 pbm 0-1600/1600 80; V0 neut. 1600-3200/1600 100"},
        {"visemes_unknown_id.trk", ReadVisemeTrack, "V15  0-16/16 50"},
        // The count is believed only as far as whole cues go.
        {"visemes_huge_count.trk", ReadVisemeTrack, "V2 fv 0-800/800 90; V3 TD 800-1600/800 70"},
        {"visemes_negative_count.trk", ReadVisemeTrack, ""},
        {"expressions.trk", ReadExpressionTrack, "E6 Surprise 160-960/800 50; E7  960-1600/640 20"},
        // Angles are signed; a duration across the int32 extremes wraps.
        {"motions.trk", ReadHeadMotionTrack,
         "M-10,12,-32768 0-800/800; M0,0,32767 2147483647--2147483648/1"},
        {"actions.trk", ReadActionTrack,
         "A0 0-1600/1600 65535 A|Bee; A1 1600-3200/1600 Studio; A2 3200-4800/1600 note; "
         "backgrounds 1"},
        // An unknown type is read past, and the background change after it kept.
        {"actions_unknown_type.trk", ReadActionTrack, "A1 800-1600/800 Garden; backgrounds 1"},
        {"actions_cut_off.trk", ReadActionTrack, "A2 0-800/800 note; backgrounds 0"},
        // An over-long text keeps what fits with its NUL; the next cue follows it.
        {"actions_long_text.trk", ReadActionTrack,
         "A1 0-800/800 " + std::string(kActionPayloadSize - 1, 'X') +
             "; A1 800-1600/800 Studio; backgrounds 2"},
        {"sound_clips.trk", ReadSoundClipTrack,
         "S 0-16000/16000 7 Bell 80; S 16000-32000/16000 0 " +
             std::string(kSoundClipNameSize - 1, 'L') + " 55"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A new show for each case, so cues from one file cannot appear in the summary of the
        // next.
        ShowData show;
        // A wrong count, an unknown type or a cut-off end still returns 1: the reader keeps the
        // whole cues it can use and does not report a failure.
        EXPECT_EQ(c.read(TrackPath(c.file).c_str(), show), 1);
        EXPECT_EQ(Summary(show), c.expected);
    }
}

TEST(TrackReaders, BackgroundCuesAreFoundInArrayOrder) {
    ShowData show;
    ASSERT_EQ(ReadActionTrack(TrackPath("actions.trk").c_str(), show), 1);
    const ActionCue* background = show.FindBackgroundCue(0);
    ASSERT_NE(background, nullptr);
    // The same address, not just equal content: the search returns the cue inside the action
    // array. Its index counts backgrounds only, so background 0 is action 1 here.
    EXPECT_EQ(background, show.GetActionCue(1));
    EXPECT_EQ(show.FindBackgroundCue(1), nullptr);
    EXPECT_EQ(show.FindBackgroundCue(-1), nullptr);
    // The file has three actions, so 3 is the first index out of range.
    EXPECT_EQ(show.GetActionCue(3), nullptr);
}

TEST(TrackReaders, MissingAndBrokenTracks) {
    ShowData show;
    const std::string visemes = TrackPath("visemes.trk");
    ASSERT_EQ(ReadVisemeTrack(visemes.c_str(), show), 1);
    // A snapshot as text, so that a change to any cue shows in the comparisons below.
    const std::string loaded = Summary(show);

    // No element in the pack: no track, nothing changes.
    EXPECT_EQ(ReadVisemeTrack("", show), 1);
    EXPECT_EQ(ReadVisemeTrack(nullptr, show), 1);
    EXPECT_EQ(Summary(show), loaded);
    // A file that cannot be opened or has no whole head changes nothing.
    EXPECT_EQ(ReadVisemeTrack(TrackPath("missing.trk").c_str(), show), 0);
    EXPECT_EQ(ReadVisemeTrack(TrackPath("head_only_half.trk").c_str(), show), 0);
    EXPECT_EQ(ReadVisemeTrack(TrackPath("").c_str(), show), 0);  // a folder
    EXPECT_EQ(Summary(show), loaded);
    // A wrong tag leaves the array empty, whichever track it is.
    EXPECT_EQ(ReadVisemeTrack(TrackPath("visemes_bad_tag.trk").c_str(), show), 0);
    // Unlike a file without a whole head, one with a wrong tag costs the show the visemes it had.
    EXPECT_EQ(show.GetVisemeCount(), 0);
    // Loaded first so that there are actions to lose; the background count must go to 0 together
    // with them.
    ASSERT_EQ(ReadActionTrack(TrackPath("actions.trk").c_str(), show), 1);
    EXPECT_EQ(ReadActionTrack(visemes.c_str(), show), 0);  // tag 14 where 0 belongs
    EXPECT_EQ(show.GetActionCount(), 0);
    EXPECT_EQ(show.GetBackgroundCueCount(), 0);
}
