/*
 * Runs a live view, with its player and blit thread, inside a shown parent window and checks what
 * comes out. Frames are counted through frameShown, which the view emits from its paint on the UI
 * thread, so a test sees one only while it runs the event loop. Pictures are compared pixel for
 * pixel with an offline render of the same head. Thread counts and priorities are read from
 * /proc/self/task before, during and after a view's life.
 */
#include "HeadView.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <QMouseEvent>
#include <QTest>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PlayerTestSupport.h"
#include "SteadyTime.h"
#include "ThreadPriority.h"
#include "ViewTestSupport.h"

namespace {

using playertest::OfflinePlayer;
using playertest::Pixels;
using viewtest::PixelsOf;
using viewtest::RunFor;
using viewtest::RunUntil;
using viewtest::TopDown;

constexpr int kWaitMs = 30000;

// A parent that keeps the right-button releases it hears.
class RecordingParent : public QWidget {
public:
    struct Release {
        QPoint at;
        Qt::KeyboardModifiers modifiers;
    };
    std::vector<Release> releases;

protected:
    // A left release that the view leaves to QWidget is handed up by Qt and arrives here too; the
    // button check keeps it off the list.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::RightButton) {
            releases.push_back({event->position().toPoint(), event->modifiers()});
        }
    }
};

// Threads of this process, less Qt's painting workers, which its thread pool
// starts and ends on a schedule of its own.
int ThreadCount() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.') continue;
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            std::getline(comm, name);
            // A thread that ends between the listing and this read leaves the name empty and still
            // counts as one.
            count += name != "Thread (pooled)";
        }
        closedir(dir);
    }
    return count;
}

// Threads of this process whose nice value is below normal's 0.
int RaisedThreadCount() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.') continue;
            std::ifstream stat(std::string("/proc/self/task/") + entry->d_name + "/stat");
            std::string line;
            std::getline(stat, line);
            // After the name in parentheses: state, 14 more fields, the priority, then nice.
            std::istringstream fields(line.substr(line.rfind(')') + 2));
            std::string field;
            // Sixteen reads pass the state, the 14 fields and the priority, which leaves nice as
            // the next number. Counting starts after the last parenthesis because a thread's name
            // may itself hold spaces or parentheses.
            for (int i = 0; i < 16 && fields >> field; ++i) {
            }
            int nice = 0;
            count += (fields >> nice) && nice < 0;
        }
        closedir(dir);
    }
    return count;
}

// The neutral head without a show, as the player draws it at a size.
Pixels NeutralFrame(int width, int height) {
    // The empty callback queues nothing, so time 0 gives the resting face.
    OfflinePlayer offline([](FapScheduler&) {}, width, height);
    return TopDown(offline.FrameAt(0), width, height);
}

class HeadViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        model_ = playertest::MakeHead();
        ASSERT_NE(model_, nullptr);
        parent_ = std::make_unique<RecordingParent>();
        parent_->resize(320, 280);
        view_ = new CHeadView(0, CPU_PATH_GENERIC, parent_.get());
        ASSERT_EQ(view_->GetCreateResult(), 0);
        ASSERT_NE(view_->GetPlayer(), nullptr);
        QObject::connect(view_, &CHeadView::frameShown, [this] { ++frames_; });
        view_->SetModel(model_.get());
        view_->setGeometry(30, 40, playertest::kWidth, playertest::kHeight);
        parent_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(parent_.get()));
    }

    // Ends the view and its threads while model_, which the view only borrows, is still alive.
    void TearDown() override { parent_.reset(); }  // the view with it

    // Until no frame has come for quietMs; false when frames keep coming.
    bool Settle(int quietMs = 250) {
        // No frame count equals -1, so at least one quiet period is always run.
        int seen = -1;
        for (int tries = 0; seen != frames_; ++tries) {
            // Twenty periods of the default 250 ms give up after about five seconds.
            if (tries == 20) {
                return false;
            }
            seen = frames_;
            RunFor(quietMs);
        }
        return true;
    }

    std::unique_ptr<FaceModel> model_;
    std::unique_ptr<RecordingParent> parent_;
    CHeadView* view_ = nullptr;  // the parent's child
    // A plain int is enough: the paint that emits the signal and the tests share the UI thread.
    int frames_ = 0;
};

TEST_F(HeadViewTest, APaintWhileIdleShowsExactlyOneNewFrameTheRightWayUp) {
    ASSERT_TRUE(RunUntil([&] { return frames_ > 0; }, kWaitMs));
    ASSERT_TRUE(Settle()) << "frames keep coming while idle";
    frames_ = 0;
    // This paint carries no delivered frame, so it emits nothing and asks the player for one; the
    // paint of that frame is the one counted.
    view_->update();
    ASSERT_TRUE(RunUntil([&] { return frames_ > 0; }, kWaitMs)) << "awaited the frame of the paint";
    // A second frame would follow at once; the idle redraw is a second away.
    RunFor(200);
    EXPECT_EQ(frames_, 1);

    QImage shown = view_->GrabFrame();
    ASSERT_EQ(shown.size(), QSize(playertest::kWidth, playertest::kHeight));
    EXPECT_EQ(PixelsOf(shown), NeutralFrame(playertest::kWidth, playertest::kHeight));
}

TEST_F(HeadViewTest, AResizeWhilePlayingShowsFramesOfTheNewSize) {
    ASSERT_TRUE(RunUntil([&] { return frames_ > 0; }, kWaitMs));
    view_->GetPlayer()->Play(0, 0);  // the player's own clock, until stopped
    // Growing and shrinking on either side while frames are copied.
    for (QSize size : {QSize(200, 150), QSize(100, 80), QSize(240, 60), QSize(60, 200),
                       QSize(1, 1), QSize(200, 150)}) {
        view_->resize(size);
        int before = frames_;
        // Two more frames are awaited because the first may have been delivered before the resize.
        // With before at 7, the wait ends at 9.
        ASSERT_TRUE(RunUntil([&] { return frames_ > before + 1; }, kWaitMs));
    }
    Pixels expected = NeutralFrame(200, 150);
    // Nothing is queued to play, so a playing frame should match the neutral one. Polling lets
    // pass the black image that a resize leaves until the next blit.
    EXPECT_TRUE(RunUntil([&] { return PixelsOf(view_->GrabFrame()) == expected; }, kWaitMs))
        << "a playing frame of 200 x 150";
    EXPECT_EQ(view_->GetPlayer()->IsBusy(), 1);
    view_->GetPlayer()->Stop();
}

TEST_F(HeadViewTest, ARightButtonReleaseReachesTheParentWhereItHappened) {
    QTest::mouseRelease(view_, Qt::RightButton, Qt::ShiftModifier, QPoint(10, 20));
    // The view posts the release to its parent, so it arrives only once the event loop runs.
    RunFor(50);
    ASSERT_EQ(parent_->releases.size(), 1u) << "posted once, not handed up as well";
    // The view sits at (30, 40) in its parent, so (10, 20) becomes (40, 60).
    EXPECT_EQ(parent_->releases[0].at, QPoint(40, 60));
    EXPECT_EQ(parent_->releases[0].modifiers, Qt::ShiftModifier);

    QTest::mouseRelease(view_, Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
    RunFor(50);
    EXPECT_EQ(parent_->releases.size(), 1u);
}

// A clock that counts its readings, atomically because the player's thread calls it while the test
// reads the count. Any command but the time request gets 0.
struct CountingClock {
    std::atomic<int> calls{0};
    static int Read(int command, void* data) {
        ++static_cast<CountingClock*>(data)->calls;
        return command == CLOCK_GET_TIME ? static_cast<int>(timeGetTime()) : 0;
    }
};

TEST_F(HeadViewTest, DestroyingAPlayingViewReturnsOnlyOnceBothThreadsEnded) {
    ASSERT_TRUE(RunUntil([&] { return frames_ > 0; }, kWaitMs));
    ASSERT_TRUE(Settle(100));
    // The baseline includes the two threads of the fixture's own view.
    const int threads = ThreadCount();
    CountingClock clock;
    auto* view = new CHeadView(0, CPU_PATH_GENERIC, parent_.get());
    int shown = 0;
    QObject::connect(view, &CHeadView::frameShown, [&] { ++shown; });
    view->SetModel(model_.get());
    view->setGeometry(0, 0, 80, 60);
    view->show();
    EXPECT_EQ(ThreadCount(), threads + 2) << "the player's and the blit's";
    ASSERT_EQ(view->GetPlayer()->SetClock(CountingClock::Read, &clock, 0), 1);
    view->GetPlayer()->Play(0, 0);
    ASSERT_TRUE(RunUntil([&] { return shown > 2; }, kWaitMs));
    delete view;
    // Checked without a wait, since the destructor must have ended both threads before it returns.
    EXPECT_EQ(ThreadCount(), threads);
    int calls = clock.calls;
    RunFor(100);
    EXPECT_EQ(clock.calls, calls) << "the player thread still ran";
}

TEST_F(HeadViewTest, TheBlitThreadRunsAboveNormalWhereTheSystemAllows) {
    bool allowed = false;
    // Tried on a short-lived thread, so the test's own priority stays unchanged and the probe is
    // gone before the count.
    std::thread([&] { allowed = RaiseThreadPriority(); }).join();
    const int raised = RaisedThreadCount();
    auto* view = new CHeadView(0, CPU_PATH_GENERIC, parent_.get());
    ASSERT_EQ(view->GetCreateResult(), 0);
    // The blit thread raises itself as it starts; the player's stays as it was.
    const int expected = raised + (allowed ? 1 : 0);
    // Polled because the constructor may return before the new thread has raised itself.
    EXPECT_TRUE(RunUntil([&] { return RaisedThreadCount() == expected; }, kWaitMs))
        << "raised threads: " << RaisedThreadCount() << ", awaited " << expected;
    delete view;
    EXPECT_EQ(RaisedThreadCount(), raised);
}

}  // namespace

PV_QT_TEST_MAIN()
