// Posted and sent messages: values are copies, a destroyed window's messages
// are dropped, handles die with their windows, other threads can post.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <cstring>
#include <thread>

#include "QtTestApp.h"
#include "Wnd.h"

namespace {

// Follows string-carrying messages from the sender to a window's handler. A posted message waits
// until processEvents runs, while one sent from the UI thread is handled before the call returns.
// The receiver logs the string and the first parameter of each message it handles, so tests
// compare the logs before and after the queue is emptied, or after the window is gone.
constexpr UINT WM_TEST_PATH = WM_USER + 10;

class Receiver : public CWnd {
public:
    Receiver() { Attach(new QWidget, true); }
    std::vector<std::string> paths;
    std::vector<WPARAM> order;
    LRESULT OnPath(WPARAM w, LPARAM, const std::string& path) {
        paths.push_back(path);
        order.push_back(w);
        // A value other than zero, so that a handled send can be told from one that was refused.
        return 42;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Receiver, CWnd)
    ON_MESSAGE(WM_TEST_PATH, OnPath)
END_MESSAGE_MAP()

class PostedMessages : public ::testing::Test {
protected:
    // The application must exist before a test constructs a Receiver, which makes a QWidget.
    void SetUp() override { TestApp(); }
};

TEST_F(PostedMessages, APostedPathOutlivesItsSendersBuffer) {
    Receiver receiver;
    {
        char buffer[260];
        std::strcpy(buffer, "/home/user/Shows/Hello.pvp");
        ASSERT_TRUE(receiver.PostMessage(WM_TEST_PATH, 1, 0, buffer));
        // Overwrites the sender's text before delivery; a queue that kept only the pointer would
        // deliver a run of X.
        std::memset(buffer, 'X', sizeof buffer - 1);
    }
    EXPECT_TRUE(receiver.paths.empty());  // queued, not yet handled
    QCoreApplication::processEvents();
    ASSERT_EQ(receiver.paths.size(), 1u);
    EXPECT_EQ(receiver.paths[0], "/home/user/Shows/Hello.pvp");
}

TEST_F(PostedMessages, MessagesPostedToADestroyedWindowAreDropped) {
    auto receiver = std::make_unique<Receiver>();
    const HWND hwnd = receiver->GetSafeHwnd();
    ASSERT_TRUE(::PostMessage(hwnd, WM_TEST_PATH, 1, 0, "a"));
    ASSERT_TRUE(IsWindow(hwnd));
    // Destroys the window but not the C++ object, so its log can still be read below.
    receiver->DestroyWindow();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(::PostMessage(hwnd, WM_TEST_PATH, 2, 0, "b"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(receiver->paths.empty());
    EXPECT_FALSE(receiver->PostMessage(WM_TEST_PATH));  // no window any more

    // A window whose widget a parent deletes goes the same way.
    auto parent = std::make_unique<QWidget>();
    Receiver child;
    QWidget* childWidget = child.Detach();
    childWidget->setParent(parent.get());
    // Attached with false because the widget now belongs to its Qt parent, which deletes it.
    child.Attach(childWidget, false);
    const HWND childHandle = child.GetSafeHwnd();
    ASSERT_TRUE(child.PostMessage(WM_TEST_PATH, 3, 0, "c"));
    parent.reset();
    EXPECT_FALSE(IsWindow(childHandle));
    QCoreApplication::processEvents();
    EXPECT_TRUE(child.paths.empty());
}

TEST_F(PostedMessages, SentMessagesRunAtOncePostedOnesInOrder) {
    Receiver receiver;
    receiver.PostMessage(WM_TEST_PATH, 1, 0, "one");
    // Overtakes the message already queued, hence the order 2, 1, 3.
    EXPECT_EQ(::SendMessage(receiver.GetSafeHwnd(), WM_TEST_PATH, 2, 0, "two"), 42);
    receiver.PostMessage(WM_TEST_PATH, 3, 0, "three");
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.order, (std::vector<WPARAM>{2, 1, 3}));
}

TEST_F(PostedMessages, OtherThreadsPostByHandle) {
    Receiver receiver;
    const HWND hwnd = receiver.GetSafeHwnd();
    // Captures only the handle, not the receiver object.
    std::thread worker([hwnd] {
        for (WPARAM i = 0; i < 50; ++i) ::PostMessage(hwnd, WM_TEST_PATH, i, 0, "from worker");
        EXPECT_EQ(::SendMessage(hwnd, WM_TEST_PATH, 99, 0, "sent"), 0);  // not the UI thread
    });
    // Joining first means all 50 posts are queued before any is handled. The refused send leaves
    // no 99 in the log.
    worker.join();
    QCoreApplication::processEvents();
    ASSERT_EQ(receiver.order.size(), 50u);
    for (WPARAM i = 0; i < 50; ++i) EXPECT_EQ(receiver.order[i], i);
}

}  // namespace
