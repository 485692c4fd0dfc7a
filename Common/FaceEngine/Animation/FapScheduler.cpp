/*
 * Turns queued timed events into frames of FAP values by weighting rows of a table set that is
 * filled at construction. The Add methods append to four queues under the scheduler lock; Evaluate
 * works through the queues in turn, moving passed events into a "current" slot and blending that
 * slot with the front of the queue. Expressions, visemes and blinks share one routine and add to
 * what is already in the frame, while head motion overwrites its three entries and so comes last.
 * ExpandFapFrame repeats the blending from packed selectors and intensities. Only the front of a
 * queue is looked at, so events of one kind have to be added in time order.
 */
#include "FapScheduler.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {

// Expressions and blinks reach full strength at most this long after their
// start and keep it until at most this long before their end.
constexpr uint32_t kExpressionTransition = 500;
constexpr uint32_t kVisemeTransition = 0;
constexpr uint32_t kBlinkTransition = 500;

// The expression rows that every scheduler of this process copies. Expression
// files are read over them, so their values last for the rest of the process.
std::mutex& ProcessRowsLock() {
    static std::mutex lock;
    return lock;
}

std::array<FapRow, kExpressionCount>& ProcessExpressionRows() {
    // Built on the first call only; later calls see the same array with any file values read over
    // it. Callers must hold ProcessRowsLock for as long as they use the reference.
    static std::array<FapRow, kExpressionCount> rows = [] {
        std::array<FapRow, kExpressionCount> built{};
        for (int e = 0; e < kExpressionCount; ++e) {
            built[e] = BuiltInExpressionRow(e);
        }
        return built;
    }();
    return rows;
}

// Cuts toward zero; values beyond int32 stop at its ends instead of being
// undefined.
int32_t TruncToInt32(double value) {
    if (value >= 2147483647.0) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= -2147483648.0) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

int32_t SaturateToInt32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Share of a fade done after `elapsed` of `length` ms, at most 1. A fade of
// no length (or a backwards one) is complete, never a division by zero.
double FadeProgress(int64_t elapsed, int64_t length) {
    if (length <= 0) {
        return 1.0;
    }
    return std::min(static_cast<double>(elapsed) / static_cast<double>(length), 1.0);
}

// Has zero slope at both ends, so a fade starts and stops gently: 0.25 gives 0.15625 and 0.5 gives
// 0.5.
double SmoothRise(double x) {
    return 3.0 * x * x - 2.0 * x * x * x;
}

// Equals 1 - SmoothRise(x), so two fades over the same span have weights that sum to 1.
double SmoothFall(double x) {
    return 2.0 * x * x * x - 3.0 * x * x + 1.0;
}

// Midpoint rounded down; summed in 64 bits so late times cannot wrap.
int64_t Midpoint(const FapEvent& event) {
    return (static_cast<int64_t>(event.start) + static_cast<int64_t>(event.end)) / 2;
}

}  // namespace

FapScheduler::FapScheduler(BuiltInFapTables) {
    LoadTables(nullptr);
    Reset();
}

void FapScheduler::LoadTables(void (*readRows)(ExpressionRows& rows)) {
    ExpressionRows expressions;
    {
        // Held across both the reading and the copy, so a scheduler built on another thread cannot
        // copy half-read rows. It is released before the scheduler lock is taken, so the two are
        // never held together here.
        std::lock_guard<std::mutex> rowsLock(ProcessRowsLock());
        ExpressionRows& rows = ProcessExpressionRows();
        if (readRows != nullptr) {
            readRows(rows);
        }
        expressions = rows;
    }

    std::lock_guard<std::mutex> lock(lock_);
    // Whatever is not set below stays zero: the open eye, and all but one entry of each head
    // table.
    for (FapRow& table : tables_) {
        table.fill(0);
    }
    for (int e = 0; e < kExpressionCount; ++e) {
        tables_[kExpressionTableBase + e] = expressions[e];
    }
    for (int v = 0; v < kVisemeCount; ++v) {
        const FapRow& row = BuiltInVisemeRow(v);
        for (int i = 0; i < kFapCount; ++i) {
            // Doubled in the table itself, so Evaluate, ExpandFapFrame and GetTable all work from
            // the same viseme strength.
            tables_[kVisemeTableBase + v][i] = 2 * row[i];
        }
    }
    tables_[kEyeTableBase + 1] = BuiltInClosedEyeRow();
    tables_[kHeadPitchTable][kFapHeadPitch - 1] = kHeadRotationUnit;
    tables_[kHeadYawTable][kFapHeadYaw - 1] = kHeadRotationUnit;
    tables_[kHeadRollTable][kFapHeadRoll - 1] = kHeadRotationUnit;
}

void FapScheduler::Reset() {
    std::lock_guard<std::mutex> lock(lock_);
    expressions_.clear();
    visemes_.clear();
    blinks_.clear();
    headMotions_.clear();
    clock_.store(0);
    // With intensity 0 the current slots add nothing, though their old times still enter the fade
    // limits of the next evaluation.
    for (FapEvent* current : {&currentExpression_, &currentViseme_, &currentBlink_}) {
        current->id = 0;
        current->intensity = 0;
    }
    currentHeadMotion_.pitch = 0;
    currentHeadMotion_.yaw = 0;
    currentHeadMotion_.roll = 0;
}

// Common end of the Add methods. When push_back throws at the end of a deque the queue is
// unchanged, so a 0 means the event was simply not added.
template <typename Event>
int32_t FapScheduler::Append(std::deque<Event>& queue, const Event& event) {
    std::lock_guard<std::mutex> lock(lock_);
    try {
        queue.push_back(event);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int32_t FapScheduler::AddExpression(int32_t id, int32_t intensity, uint32_t start,
                                    uint32_t duration) {
    // Clamped before it is stored, since EvaluateQueue uses the id as a table index without a
    // check: id 9 becomes 6, intensity 80 becomes 63.
    return Append(expressions_,
                  FapEvent{start, start + duration, std::clamp(id, 0, kExpressionCount - 1),
                           std::clamp(intensity, 0, kFapFullIntensity)});
}

int32_t FapScheduler::AddViseme(int32_t id, int32_t intensity, uint32_t start, uint32_t duration) {
    return Append(visemes_, FapEvent{start, start + duration, std::clamp(id, 0, kVisemeCount - 1),
                                     std::clamp(intensity, 0, kFapFullIntensity)});
}

int32_t FapScheduler::AddBlink(int32_t state, int32_t intensity, uint32_t start,
                               uint32_t duration) {
    return Append(blinks_, FapEvent{start, start + duration, std::clamp(state, 0, 1),
                                    std::clamp(intensity, 0, kFapFullIntensity)});
}

int32_t FapScheduler::AddHeadMotion(int32_t pitch, int32_t yaw, int32_t roll, uint32_t start,
                                    uint32_t duration) {
    // The angles are stored as given; EvaluateHeadMotion limits the finished FAP values to int32
    // instead.
    return Append(headMotions_, HeadMotionEvent{start, start + duration, pitch, yaw, roll});
}

// Unlike Reset, this keeps the clock and the current events, so what is showing now still fades
// out in its own time.
void FapScheduler::ClearQueues() {
    std::lock_guard<std::mutex> lock(lock_);
    expressions_.clear();
    visemes_.clear();
    blinks_.clear();
    headMotions_.clear();
}

void FapScheduler::AdvanceClock(int32_t step) {
    // A negative step wraps modulo 2^32 and so moves the clock back: 1000 with step -40 gives 960.
    // The load and the store are two separate operations, which holds only while one thread
    // changes the clock.
    clock_.store(clock_.load() + static_cast<uint32_t>(step));
}

int32_t FapScheduler::Evaluate(FapFrame& frame) {
    frame.fill(0);
    EvaluateExpressions(frame);
    EvaluateVisemes(frame);
    EvaluateBlinks(frame);
    EvaluateHeadMotion(frame);
    // Asked after the evaluation, which takes events off the queues; the result can be 0 while the
    // last event is still fading out in its current slot.
    return IsEmpty() ? 0 : 1;
}

int32_t FapScheduler::IsEmpty() const {
    std::lock_guard<std::mutex> lock(lock_);
    return expressions_.empty() && visemes_.empty() && blinks_.empty() && headMotions_.empty();
}

const int32_t* FapScheduler::GetTable(int32_t index) const {
    if (index < 0 || index >= kFapTableCount) {
        return nullptr;
    }
    // Needs no lock, because the tables are written only during construction. The pointer is good
    // for the life of the scheduler.
    return tables_[index].data();
}

void FapScheduler::ExpandFapFrame(const FapMask& mask, const FapFrame& input,
                                  FapFrame& output) const {
    output.fill(0);
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (mask.IsPresent(kFapExpressionEntry)) {
            AddPackedBlend(input[kFapExpressionEntry], kExpressionTableBase, kExpressionCount,
                           output);
        }
        if (mask.IsPresent(kFapVisemeEntry)) {
            AddPackedBlend(input[kFapVisemeEntry], kVisemeTableBase, kVisemeCount, output);
        }
    }
    // Runs after the blends so that a present value replaces the sum. Entries 0 and 1 are left out
    // because they hold packed selectors, not values.
    for (int i = 2; i < kFapCount; ++i) {
        if (mask.IsPresent(i)) {
            output[i] = input[i];
        }
    }
}

// Selectors come out of single bytes and cannot be negative, so only the upper bound is tested.
// For an output of 10, intensities 30 and 33 and row values 100 and -50, the sum is 630 + 3000 -
// 1650 = 1980, and 1980 / 63 is cut to 31.
void FapScheduler::AddPackedBlend(int32_t packed, int tableBase, int count,
                                  FapFrame& output) const {
    const FapBlend blend = UnpackFapBlend(packed);
    // A selector past the last table of its kind reads as a zero row.
    const FapRow* first = blend.select1 < count ? &tables_[tableBase + blend.select1] : nullptr;
    const FapRow* second = blend.select2 < count ? &tables_[tableBase + blend.select2] : nullptr;
    for (int i = 2; i < kFapCount; ++i) {
        // output + (i1 x row1 + i2 x row2) / 63 in exact integers: the
        // division truncates the whole sum toward zero.
        int64_t sum = static_cast<int64_t>(output[i]) * kFapFullIntensity;
        if (first != nullptr) {
            sum += static_cast<int64_t>(blend.intensity1) * (*first)[i];
        }
        if (second != nullptr) {
            sum += static_cast<int64_t>(blend.intensity2) * (*second)[i];
        }
        output[i] = SaturateToInt32(sum / kFapFullIntensity);
    }
}

void FapScheduler::EvaluateExpressions(FapFrame& frame) {
    EvaluateQueue(expressions_, currentExpression_, kExpressionTransition, kExpressionTableBase,
                  frame, kFapExpressionEntry);
}

void FapScheduler::EvaluateVisemes(FapFrame& frame) {
    EvaluateQueue(visemes_, currentViseme_, kVisemeTransition, kVisemeTableBase, frame,
                  kFapVisemeEntry);
}

void FapScheduler::EvaluateBlinks(FapFrame& frame) {
    // Blinks have no packed FAP, so -1 turns the packing off and they show only in the weighted
    // entries.
    EvaluateQueue(blinks_, currentBlink_, kBlinkTransition, kEyeTableBase, frame, -1);
}

// Works out a weight for the current event and one for the next, then adds both weighted rows to
// the frame. Example with transition 500, current 0-2000, next 2000-4000 and clock 2250: the fall
// runs from 1500 to 3000 and is half done, weight 0.5; the rise runs from 1000 to 2500 and is 5/6
// done, weight about 0.93.
void FapScheduler::EvaluateQueue(std::deque<FapEvent>& queue, FapEvent& current,
                                 uint32_t transition, int tableBase, FapFrame& frame,
                                 int packEntry) {
    const int64_t c = clock_.load();
    std::lock_guard<std::mutex> lock(lock_);

    // An event becomes current once the clock is past its midpoint; at the midpoint itself it is
    // still the next one. After a long step only the last passed event is kept, and moving the
    // clock back does not bring the others back.
    while (!queue.empty() && Midpoint(queue.front()) < c) {
        current = queue.front();
        queue.pop_front();
    }
    const FapEvent& cur = current;
    const FapEvent* next = queue.empty() ? nullptr : &queue.front();

    // The current event fades out over [f, h], the next fades in over [l, a].
    const int64_t midCurrent = Midpoint(cur);
    int64_t f = midCurrent;
    int64_t h = 0;
    int64_t l = 0;
    int64_t a = 0;
    if (next != nullptr) {
        const int64_t midNext = Midpoint(*next);
        // Touching events cross-fade from midpoint to midpoint. Otherwise the current one is gone
        // at its own end and the next begins at its own start.
        if (next->start == cur.end) {
            h = midNext;
            l = midCurrent;
        } else {
            h = cur.end;
            l = next->start;
        }
        a = midNext;
        if (transition > 0) {
            a = std::min<int64_t>(a, static_cast<int64_t>(next->start) + transition);
        }
    } else {
        // With no successor the fade runs past the end by half the event's length: an event from 0
        // to 2000 is gone at 3000.
        h = static_cast<int64_t>(cur.end) + (midCurrent - static_cast<int64_t>(cur.start));
    }
    // Delays the fall until `transition` ms before the end, but never to before the midpoint:
    // 0-2000 starts to fall at 1500, 0-600 at 300.
    if (transition > 0 && cur.end > transition) {
        f = std::max<int64_t>(f, static_cast<int64_t>(cur.end) - transition);
    }

    // Until the next event has begun, its weight is 0 and its row is the first of the kind, so the
    // second term below vanishes.
    double o = 0.0;
    int32_t select2 = 0;
    if (next != nullptr && c >= l) {
        o = (next->intensity / 63.0) * SmoothRise(FadeProgress(c - l, a - l));
        select2 = next->id;
    }
    double t = cur.intensity / 63.0;
    if (c >= f) {
        t *= SmoothFall(FadeProgress(c - f, h - f));
    }

    // The packed intensities are cut to whole steps of 63, while the entries below use the exact
    // weights, so an expansion of the packed value can differ slightly from them.
    if (packEntry >= 0) {
        frame[packEntry] =
            PackFapBlend(cur.id, select2, TruncToInt32(t * 63.0), TruncToInt32(o * 63.0));
    }
    const FapRow& first = tables_[tableBase + cur.id];
    const FapRow& second = tables_[tableBase + select2];
    for (int i = 2; i < kFapCount; ++i) {
        frame[i] = TruncToInt32(t * first[i] + o * second[i] + frame[i]);
    }
}

void FapScheduler::EvaluateHeadMotion(FapFrame& frame) {
    std::lock_guard<std::mutex> lock(lock_);
    const int64_t c = clock_.load();

    // An event with end equal to the clock stays in front; its progress is then 1, which gives the
    // same pose as taking it off.
    while (!headMotions_.empty() && headMotions_.front().end < c) {
        currentHeadMotion_ = headMotions_.front();
        headMotions_.pop_front();
    }
    const HeadMotionEvent& cur = currentHeadMotion_;
    const int32_t pitchUnit = tables_[kHeadPitchTable][kFapHeadPitch - 1];
    const int32_t yawUnit = tables_[kHeadYawTable][kFapHeadYaw - 1];
    const int32_t rollUnit = tables_[kHeadRollTable][kFapHeadRoll - 1];

    if (!headMotions_.empty() && c >= headMotions_.front().start) {
        const HeadMotionEvent& next = headMotions_.front();
        const int64_t length = static_cast<int64_t>(next.end) - next.start;
        // Going from yaw 0 to yaw 10, halfway through gives s = 0.5, so yaw 5 and a FAP value of 5
        // x 170 = 850.
        const double s = SmoothRise(FadeProgress(c - next.start, length));
        frame[kFapHeadPitch - 1] =
            TruncToInt32(((1.0 - s) * cur.pitch + s * next.pitch) * pitchUnit);
        frame[kFapHeadYaw - 1] = TruncToInt32(((1.0 - s) * cur.yaw + s * next.yaw) * yawUnit);
        frame[kFapHeadRoll - 1] = TruncToInt32(((1.0 - s) * cur.roll + s * next.roll) * rollUnit);
    } else {
        frame[kFapHeadPitch - 1] = SaturateToInt32(static_cast<int64_t>(cur.pitch) * pitchUnit);
        frame[kFapHeadYaw - 1] = SaturateToInt32(static_cast<int64_t>(cur.yaw) * yawUnit);
        frame[kFapHeadRoll - 1] = SaturateToInt32(static_cast<int64_t>(cur.roll) * rollUnit);
    }
}
