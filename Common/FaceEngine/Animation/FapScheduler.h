// The animation clock of a speaking head.
//
// Users queue timed expression, viseme, blink and head-motion events; once per
// frame the player moves the clock to the show time and evaluates, and the
// scheduler blends the events around that time into one FapFrame. An
// expression, viseme or blink is at full strength at its midpoint and hands
// over to the next one between midpoints; a head motion is reached at its end
// and held until the next one begins.
//
// The UI thread adds events while the player thread evaluates: every queue
// operation takes the scheduler lock. Only the evaluating thread changes the
// clock.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

#include "FapFrame.h"
#include "FapTables.h"

struct FapEvent {
    uint32_t start;     // ms
    uint32_t end;       // ms
    int32_t id;         // expression 0-6, viseme 0-14 or eye state 0 open / 1 closed
    int32_t intensity;  // 0-63
};
static_assert(sizeof(FapEvent) == 16);

struct HeadMotionEvent {
    uint32_t start;  // ms
    uint32_t end;    // ms
    int32_t pitch;   // angles in head-rotation units (x 170 gives the FAP value)
    int32_t yaw;
    int32_t roll;
};
static_assert(sizeof(HeadMotionEvent) == 20);

// Asks for a scheduler that reads no expression file.
struct BuiltInFapTables {};
inline constexpr BuiltInFapTables kBuiltInFapTables{};

class FapScheduler {
public:
    // Reads the six expression files (Joy, Sadness, Anger, Fear, Disgust,
    // Surprise) over the process's built-in expression rows, so a file's
    // values stay in force for every scheduler built later, then fills the
    // 27 tables.
    FapScheduler();
    // Fills the tables from the process's expression rows without reading a
    // file: the decompressor's scheduler, since the decompressor never reads
    // files. It links none of the file reading, which lives apart.
    explicit FapScheduler(BuiltInFapTables);
    virtual ~FapScheduler() = default;

    FapScheduler(const FapScheduler&) = delete;
    FapScheduler& operator=(const FapScheduler&) = delete;

    // Reads "<program folder>Expressions/<name>" into values[0..67]. 1 when
    // all 68 items were read; 0 when values is null, the file cannot be
    // opened or an item cannot be read (the items before it stay replaced).
    static int32_t ReadExpressionFile(const char* name, int32_t* values);

    // Empties the queues, sets the clock to 0 and zeroes the ids, intensities
    // and angles of the current events (their times stay).
    void Reset();

    // Ids are clamped to their range and intensities to 0-63, so nothing can
    // spill into the selector bytes of a packed FAP. Return 1, or 0 when the
    // event could not be stored.
    int32_t AddExpression(int32_t id, int32_t intensity, uint32_t start, uint32_t duration);
    int32_t AddViseme(int32_t id, int32_t intensity, uint32_t start, uint32_t duration);
    int32_t AddBlink(int32_t state, int32_t intensity, uint32_t start, uint32_t duration);
    int32_t AddHeadMotion(int32_t pitch, int32_t yaw, int32_t roll, uint32_t start,
                          uint32_t duration);

    void ClearQueues();

    uint32_t GetClock() const { return clock_.load(); }
    // The step may be negative: the player sets the clock to its show time by
    // adding the difference.
    void AdvanceClock(int32_t step);

    // Zeroes the frame and adds expressions, visemes, blinks and head motion
    // in this order. Returns 1 while any queue still holds an event, else 0.
    int32_t Evaluate(FapFrame& frame);

    int32_t IsEmpty() const;

    // The 68 values to apply for a stream frame whose present FAPs (mask)
    // stand in input: FAPs 3-68 are the expression blend packed in FAP 2,
    // plus the viseme blend packed in FAP 1, each cut toward zero, and a
    // present FAP 3-68 replaces its expanded value. Output FAPs 1 and 2 are
    // 0. A selector beyond its tables adds nothing.
    void ExpandFapFrame(const FapMask& mask, const FapFrame& input, FapFrame& output) const;

    // Table 0-26 as 68 values, or nullptr for any other index.
    const int32_t* GetTable(int32_t index) const;

private:
    using ExpressionRows = std::array<FapRow, kExpressionCount>;

    // Fills the 27 tables from the process's expression rows, once
    // `readRows`, when given, has read into them under their lock.
    void LoadTables(void (*readRows)(ExpressionRows& rows));

    void EvaluateExpressions(FapFrame& frame);
    void EvaluateVisemes(FapFrame& frame);
    void EvaluateBlinks(FapFrame& frame);
    void EvaluateHeadMotion(FapFrame& frame);

    // Blends the current event of `queue` with the next one into entries
    // 2-67 and, when packEntry is not negative, packs the blend there.
    void EvaluateQueue(std::deque<FapEvent>& queue, FapEvent& current, uint32_t transition,
                       int tableBase, FapFrame& frame, int packEntry);

    // Adds the blend packed in `packed` of the `count` tables from tableBase
    // to entries 2-67 of output, cutting each sum toward zero.
    void AddPackedBlend(int32_t packed, int tableBase, int count, FapFrame& output) const;

    template <typename Event>
    int32_t Append(std::deque<Event>& queue, const Event& event);

    std::array<FapRow, kFapTableCount> tables_{};
    std::atomic<uint32_t> clock_{0};

    mutable std::mutex lock_;
    FapEvent currentExpression_{};
    FapEvent currentViseme_{};
    FapEvent currentBlink_{};
    HeadMotionEvent currentHeadMotion_{};
    std::deque<FapEvent> expressions_;
    std::deque<FapEvent> visemes_;
    std::deque<FapEvent> blinks_;
    std::deque<HeadMotionEvent> headMotions_;
};
