/*
 * Checks the scheduler's tables and the frames it computes from timed expressions, visemes, blinks
 * and head motions. An environment registered before the tests run points the program folder at an
 * empty directory, which keeps file contents out of the expected numbers. Tests queue events with
 * start times and lengths, then use EvaluateAt to move the clock and get a frame. Evaluating can
 * turn queued events into current ones, so the order of evaluations within a test matters. Frame
 * entries 0 and 1 hold packed blends of visemes and expressions; the later ones hold plain FAP
 * values.
 */
#include "FapScheduler.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "FapTables.h"
#include "ProgramFolder.h"

namespace {

// Every scheduler here reads its expression files from an empty folder, so
// the built-in rows stay in force.
class EmptyProgramFolder : public ::testing::Environment {
public:
    void SetUp() override {
        // No Expressions folder is created inside, so there is no file for a scheduler to load.
        std::string pattern = std::string(PV_BINARY_DIR) + "/fapscheduler-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        ASSERT_EQ(SetProgramFolder(folder_.c_str()), 1);
    }
    // rmdir removes only an empty directory, which is enough because these tests write nothing
    // into it.
    void TearDown() override { rmdir(folder_.c_str()); }

private:
    std::string folder_;
};

// The initializer runs before main, so the environment is registered in time for RUN_ALL_TESTS.
// GoogleTest takes ownership of the object, so nothing here deletes it.
const ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new EmptyProgramFolder);

FapFrame EvaluateAt(FapScheduler& scheduler, uint32_t clock, int32_t* result = nullptr) {
    // Turns an absolute time into the relative step AdvanceClock takes. Going from 150 to 160
    // advances by 10; for an earlier time the unsigned difference wraps and the cast makes it a
    // negative step.
    scheduler.AdvanceClock(static_cast<int32_t>(clock - scheduler.GetClock()));
    FapFrame frame;
    // An entry that Evaluate fails to write stays -1, so it can't pass a check for 0.
    frame.fill(-1);
    int32_t evaluated = scheduler.Evaluate(frame);
    if (result != nullptr) {
        *result = evaluated;
    }
    return frame;
}

TEST(FapSchedulerTables, FilledFromTheBuiltInRows) {
    FapScheduler scheduler;
    // Takes FAP numbers from 1, while the tables are indexed from 0.
    auto value = [&](int table, int fap) { return scheduler.GetTable(table)[fap - 1]; };

    // A few values read straight from the shipped rows, so a shifted entry shows.
    EXPECT_EQ(value(1, 3), 70);      // Joy
    EXPECT_EQ(value(1, 60), 266);    // Joy
    EXPECT_EQ(value(2, 62), 28);     // Sadness
    EXPECT_EQ(value(6, 20), -612);   // Surprise
    EXPECT_EQ(value(8, 4), -80);     // p, b, m: twice -40
    EXPECT_EQ(value(17, 5), -954);   // A: twice -477
    EXPECT_EQ(value(21, 51), -630);  // U: twice -315
    EXPECT_EQ(value(23, 19), 971);   // closed eye
    EXPECT_EQ(value(23, 20), 961);

    for (int e = 0; e < kExpressionCount; ++e) {
        for (int i = 0; i < kFapCount; ++i) {
            EXPECT_EQ(scheduler.GetTable(e)[i], BuiltInExpressionRow(e)[i]) << e << " " << i;
        }
    }
    // Viseme tables follow the expressions from index 7 on and hold twice the shipped row, so
    // viseme 10 is table 17 and its -477 becomes -954. Expression tables hold their rows unscaled.
    for (int v = 0; v < kVisemeCount; ++v) {
        for (int i = 0; i < kFapCount; ++i) {
            EXPECT_EQ(scheduler.GetTable(7 + v)[i], 2 * BuiltInVisemeRow(v)[i]) << v << " " << i;
        }
    }
    // These are the neutral expression, the empty viseme and the open eye: selecting one of them
    // adds nothing to the frame.
    for (int table : {0, 7, 22}) {
        for (int i = 0; i < kFapCount; ++i) {
            EXPECT_EQ(scheduler.GetTable(table)[i], 0) << table << " " << i;
        }
    }
    // Each head axis has a table with a single entry of 170, so an angle of 2 on the first axis
    // gives 340 in FAP 48.
    for (int axis = 0; axis < 3; ++axis) {
        for (int fap = 1; fap <= kFapCount; ++fap) {
            EXPECT_EQ(value(24 + axis, fap), fap == 48 + axis ? 170 : 0) << axis << " " << fap;
        }
    }
    // Valid table numbers run from 0 to 26, and the neighbours on both sides give null.
    EXPECT_EQ(scheduler.GetTable(-1), nullptr);
    EXPECT_EQ(scheduler.GetTable(27), nullptr);
}

struct FapValue {
    int fap;  // 1-68
    int32_t value;
};

// One moment of one small schedule. Entries of the frame that are not listed go unchecked unless
// othersZero is set.
struct EvaluationCase {
    const char* name;
    std::function<void(FapScheduler&)> fill;
    uint32_t clock;
    int32_t result;                // what Evaluate returns
    std::vector<FapValue> expect;  // FAPs checked
    bool othersZero;               // every FAP not listed is 0
};

TEST(FapSchedulerEvaluate, WorkedExamples) {
    auto vis = [](int32_t id, int32_t intensity, uint32_t start, uint32_t length) {
        // The events' parameters are captured by value because the returned function runs after
        // this call has ended.
        return [=](FapScheduler& s) { s.AddViseme(id, intensity, start, length); };
    };
    // The two expressions touch at 4000 and have their midpoints at 2000 and 6000. They cross over
    // from 500 ms before the boundary to 500 ms after it: the first starts to fade at 3500 and the
    // second is full at 4500.
    auto twoExpressions = [](FapScheduler& s) {
        s.AddExpression(1, 63, 0, 4000);
        s.AddExpression(2, 63, 4000, 4000);
    };
    auto headMotion = [](FapScheduler& s) { s.AddHeadMotion(2, -1, 3, 1000, 1000); };

    // Fades follow 3v^2 - 2v^3, and results are cut toward zero. At 3000 ms the second expression
    // is at v = (3000 - 2000) / 2500 = 0.4, which gives 0.352, and 63 * 0.352 = 22.2 packs as 22.
    // At weight 0.84375 a table value of -80 becomes -67.5 and is stored as -67. The expected
    // result is 1 until the last queued event has passed its midpoint, or its end for head motion,
    // and 0 after that.
    const EvaluationCase cases[] = {
        // Past its midpoint 100 with no successor: fades 100..300, v = 0.25, t = 0.84375.
        {"viseme at 150 ms",
         vis(1, 63, 0, 200),
         150,
         0,
         {{1, PackFapBlend(1, 0, 53, 0)}, {2, 0}, {4, -67}, {5, 64}},
         false},
        // Before its midpoint the viseme is the next one, full at its midpoint.
        {"viseme at its midpoint",
         vis(1, 63, 0, 200),
         100,
         1,
         {{1, PackFapBlend(0, 1, 0, 63)}, {4, -80}},
         false},
        // The first holds until 3500; the second fades in over 2000..4500.
        {"expressions at 2001 ms",
         twoExpressions,
         2001,
         1,
         {{2, PackFapBlend(1, 2, 63, 0)}, {4, -72}},
         false},
        {"expressions at 3000 ms",
         twoExpressions,
         3000,
         1,
         {{2, PackFapBlend(1, 2, 63, 22)}, {4, -150}},
         false},
        {"expressions at 3500 ms",
         twoExpressions,
         3500,
         1,
         {{2, PackFapBlend(1, 2, 63, 40)}},
         false},
        {"expressions at 4500 ms",
         twoExpressions,
         4500,
         1,
         {{2, PackFapBlend(1, 2, 40, 63)}, {4, -268}},
         false},
        // The second alone keeps full weight until 500 ms before its end.
        {"expressions at 7500 ms",
         twoExpressions,
         7500,
         0,
         {{2, PackFapBlend(2, 0, 63, 0)}, {4, -222}},
         false},
        {"head motion before its start", headMotion, 999, 1, {{48, 0}, {49, 0}, {50, 0}}, false},
        {"head motion at its start", headMotion, 1000, 1, {{48, 0}, {49, 0}, {50, 0}}, false},
        {"head motion halfway", headMotion, 1500, 1, {{48, 170}, {49, -85}, {50, 255}}, false},
        {"head motion at its end", headMotion, 2000, 1, {{48, 340}, {49, -170}, {50, 510}}, false},
        {"head motion held", headMotion, 2500, 0, {{48, 340}, {49, -170}, {50, 510}}, false},
        {"zero-length head motion",
         [](FapScheduler& s) { s.AddHeadMotion(1, 0, 0, 700, 0); },
         700,
         1,
         {{48, 170}},
         false},
        {"expression id 9 is Surprise",
         [](FapScheduler& s) { s.AddExpression(9, 63, 0, 200); },
         150,
         0,
         {{2, PackFapBlend(6, 0, 53, 0)}},
         false},
        {"expression id -4 is neutral",
         [](FapScheduler& s) { s.AddExpression(-4, 63, 0, 200); },
         150,
         0,
         {{2, PackFapBlend(0, 0, 53, 0)}},
         false},
        {"viseme id 99 is U",
         vis(99, 63, 0, 200),
         150,
         0,
         {{1, PackFapBlend(14, 0, 53, 0)}},
         false},
        {"viseme id -1 is none",
         vis(-1, 63, 0, 200),
         150,
         0,
         {{1, PackFapBlend(0, 0, 53, 0)}},
         false},
        {"blink state 5 closes the eye",
         [](FapScheduler& s) { s.AddBlink(5, 63, 0, 200); },
         100,
         1,
         {{19, 971}, {20, 961}},
         false},
        {"blink state -5 opens the eye",
         [](FapScheduler& s) { s.AddBlink(-5, 63, 0, 200); },
         100,
         1,
         {},
         true},
        {"intensity 300 is 63",
         vis(1, 300, 0, 200),
         100,
         1,
         {{1, PackFapBlend(0, 1, 0, 63)}, {4, -80}},
         false},
        {"intensity -7 is 0", vis(1, -7, 0, 200), 100, 1, {{1, PackFapBlend(0, 1, 0, 0)}}, true},
        {"empty at 0 ms", [](FapScheduler&) {}, 0, 0, {}, true},
        {"empty at 1000 ms", [](FapScheduler&) {}, 1000, 0, {}, true},
        // The all-zero current event has no length: no 0/0 at clock 0.
        {"clock 0 with an event queued",
         [](FapScheduler& s) { s.AddExpression(3, 63, 500, 1000); },
         0,
         1,
         {},
         true},
        {"zero-length viseme at its time",
         vis(2, 63, 100, 0),
         100,
         1,
         {{1, PackFapBlend(0, 2, 0, 63)}, {3, 130}},
         false},
        {"zero-length viseme just after",
         vis(2, 63, 100, 0),
         101,
         0,
         {{1, PackFapBlend(2, 0, 0, 0)}},
         true},
    };

    for (const EvaluationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scheduler for each case keeps current events and the clock from carrying over.
        FapScheduler scheduler;
        c.fill(scheduler);
        int32_t result = -1;
        FapFrame frame = EvaluateAt(scheduler, c.clock, &result);
        EXPECT_EQ(result, c.result);
        std::vector<bool> listed(kFapCount, false);
        for (const FapValue& v : c.expect) {
            EXPECT_EQ(frame[v.fap - 1], v.value) << "FAP " << v.fap;
            listed[v.fap - 1] = true;
        }
        // Together with the -1 fill in EvaluateAt, this also proves that Evaluate wrote the
        // unlisted entries.
        if (c.othersZero) {
            for (int i = 0; i < kFapCount; ++i) {
                if (!listed[i]) {
                    EXPECT_EQ(frame[i], 0) << "FAP " << i + 1;
                }
            }
        }
    }
}

TEST(FapSchedulerEvaluate, KindsAddTheirRowsAndHeadMotionSetsFaps48To50) {
    FapScheduler scheduler;
    scheduler.AddExpression(1, 63, 0, 2000);
    scheduler.AddViseme(10, 63, 0, 2000);
    scheduler.AddBlink(1, 63, 0, 2000);
    scheduler.AddHeadMotion(-3, 2, 1, 0, 500);
    FapFrame frame = EvaluateAt(scheduler, 1000);  // every event at full weight
    EXPECT_EQ(frame[2], 70 + 652);                 // FAP 3: Joy plus twice A:'s 326
    EXPECT_EQ(frame[18], 971);                     // FAP 19: closed eye
    // Head motion scales 170 by its angle, so -3 gives -510. These three entries hold that product
    // alone, whatever the expression and viseme rows contain for them.
    EXPECT_EQ(frame[47], -510);
    EXPECT_EQ(frame[48], 340);
    EXPECT_EQ(frame[49], 170);
}

TEST(FapSchedulerEvaluate, ResetForgetsTheCurrentEventsClearQueuesKeepsThem) {
    FapScheduler scheduler;
    scheduler.AddViseme(10, 63, 0, 200);
    scheduler.AddHeadMotion(1, 0, 0, 0, 100);
    scheduler.AddViseme(3, 63, 1000, 200);
    // 150 is past the viseme's midpoint at 100 and past the end of the head motion, also 100. The
    // viseme at 1000 is still waiting in its queue.
    EvaluateAt(scheduler, 150);  // viseme 10 and the head motion are now current

    // Drops the waiting viseme, but the current one goes on fading and the head keeps its angle,
    // so an empty queue does not mean a still or neutral face.
    scheduler.ClearQueues();
    EXPECT_EQ(scheduler.IsEmpty(), 1);
    FapFrame held = EvaluateAt(scheduler, 160);
    EXPECT_EQ(UnpackFapBlend(held[0]).select1, 10);
    EXPECT_EQ(held[47], 170);

    // The clock accepts negative steps: 160 - 100 leaves 60. That gives Reset a nonzero clock to
    // clear.
    scheduler.AdvanceClock(-100);
    EXPECT_EQ(scheduler.GetClock(), 60u);
    scheduler.Reset();
    EXPECT_EQ(scheduler.GetClock(), 0u);
    // This is the same time as the held frame above, so the zeros come from Reset having dropped
    // the current events and not from a fade running out.
    FapFrame cleared = EvaluateAt(scheduler, 160);
    for (int i = 0; i < kFapCount; ++i) {
        EXPECT_EQ(cleared[i], 0) << "FAP " << i + 1;
    }
}

// Per-id weight of a packed FAP: both selections may name the same id.
void AddWeights(int32_t packed, std::vector<int>& weights) {
    // An event moves from the second selection to the first once its midpoint has passed. Summing
    // by id hides that change of place, which would look like a jump if the two selections were
    // compared one by one. at() throws if a packed id lies outside the weights.
    FapBlend blend = UnpackFapBlend(packed);
    weights.assign(weights.size(), 0);
    weights.at(blend.select1) += blend.intensity1;
    weights.at(blend.select2) += blend.intensity2;
}

TEST(FapSchedulerEvaluate, MillisecondSweepStaysInRangeAndSmooth) {
    FapScheduler scheduler;
    // Adjacent, gapped and overlapping expressions.
    scheduler.AddExpression(1, 63, 0, 4000);
    scheduler.AddExpression(2, 50, 4000, 4000);
    scheduler.AddExpression(4, 63, 8600, 1000);
    scheduler.AddExpression(6, 40, 9400, 2600);
    // Visemes of 90-300 ms, mostly adjacent, every fifth after a gap.
    const uint32_t lengths[] = {90, 120, 200, 150, 300};
    // The cycles of 5 lengths, 4 intensities and 14 ids drift against each other, so one viseme
    // returns with other timings and strengths. The first four run from 200 to 760 without a
    // break, and the fifth starts at 910 after the 150 ms gap.
    const int32_t intensities[] = {63, 40, 20, 55};
    uint32_t t = 200;
    for (int n = 0; t < 11000; ++n) {
        if (n % 5 == 4) {
            t += 150;
        }
        uint32_t length = lengths[n % 5];
        scheduler.AddViseme(1 + n % 14, intensities[n % 4], t, length);
        t += length;
    }
    // Each closing event is followed directly by an opening one, with midpoints 180 ms apart.
    for (uint32_t blink = 1500; blink < 11000; blink += 2000) {
        scheduler.AddBlink(1, 63, blink, 180);
        scheduler.AddBlink(0, 63, blink + 180, 180);
    }
    // The second motion turns from 40 to -40, the change of 80 used in the bound below. Between
    // 1600 and 3000 no motion runs and the last angles are held.
    scheduler.AddHeadMotion(40, 0, 0, 100, 500);
    scheduler.AddHeadMotion(-40, 0, 0, 600, 500);
    scheduler.AddHeadMotion(0, 40, -20, 1100, 500);
    scheduler.AddHeadMotion(0, 0, 0, 3000, 800);

    // A smooth fade over L ms changes a weight by at most 1.5 / L of its
    // full value a millisecond. The steepest weight fade is a 45 ms half
    // viseme: 63 * 1.5 / 45 = 2.1, plus one for truncation. FAP values at
    // worst: the largest doubled viseme value (954) over 45 ms gives 32, a
    // blink fading in over 90 ms 971 * 1.5 / 90 = 16, expressions less than
    // 3, all at once plus truncation; head angles 80 * 170 * 1.5 / 500 = 41.
    constexpr int kMaxWeightStep = 4;
    // The face terms add up to 32 + 16 + 3 = 51, and the rest is room for truncation. Head angles
    // reach 41 on their own, since the other kinds add nothing to FAPs 48-50, so one limit covers
    // both.
    constexpr int kMaxFapStep = 56;
    std::vector<int> visemeWeights(kVisemeCount), lastVisemeWeights(kVisemeCount);
    std::vector<int> expressionWeights(kExpressionCount), lastExpressionWeights(kExpressionCount);
    FapFrame last{};
    // Steps of exactly 1 ms are what the two limits are worked out for; a coarser step would need
    // larger ones.
    for (uint32_t clock = 0; clock <= 13000; ++clock) {
        FapFrame frame = EvaluateAt(scheduler, clock);
        for (int entry : {0, 1}) {
            FapBlend blend = UnpackFapBlend(frame[entry]);
            ASSERT_GE(blend.intensity1, 0) << clock;
            ASSERT_LE(blend.intensity1, 63) << clock;
            ASSERT_GE(blend.intensity2, 0) << clock;
            ASSERT_LE(blend.intensity2, 63) << clock;
        }
        AddWeights(frame[0], visemeWeights);
        AddWeights(frame[1], expressionWeights);
        // Time 0 has no frame before it to compare with.
        if (clock > 0) {
            for (int id = 0; id < kVisemeCount; ++id) {
                ASSERT_LE(std::abs(visemeWeights[id] - lastVisemeWeights[id]), kMaxWeightStep)
                    << "viseme " << id << " at " << clock;
            }
            for (int id = 0; id < kExpressionCount; ++id) {
                ASSERT_LE(std::abs(expressionWeights[id] - lastExpressionWeights[id]),
                          kMaxWeightStep)
                    << "expression " << id << " at " << clock;
            }
            // Starts after the two packed entries, whose numbers can change by large amounts when
            // an id changes. Their weights are compared above instead.
            for (int i = 2; i < kFapCount; ++i) {
                // The subtraction is done in 64 bits so that two far apart int32 values can't
                // overflow it.
                ASSERT_LE(std::abs(int64_t{frame[i]} - last[i]), kMaxFapStep)
                    << "FAP " << i + 1 << " at " << clock;
            }
        }
        lastVisemeWeights = visemeWeights;
        lastExpressionWeights = expressionWeights;
        last = frame;
    }
    // The last expression has its midpoint at 10700 and the other events are over sooner, so by
    // 13000 nothing may be left waiting.
    EXPECT_EQ(scheduler.IsEmpty(), 1);
}

}  // namespace
