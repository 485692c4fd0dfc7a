// The program started where its resource library cannot be found (this test
// program has no path to the staged folder): the built-in box and nothing
// else.
#include "AppTestbed.h"

namespace {

using MissingLibrary = AppTestbed;

TEST_F(MissingLibrary, TheBuiltInBoxAndNoOtherStep) {
    fs::remove(dir_ / "hive-user" / "user.reg");
    ModalWatcher watcher;
    CPVGreenroomKitApp app;
    EXPECT_FALSE(app.InitInstance());
    ASSERT_EQ(watcher.boxes.size(), 1u);
    EXPECT_EQ(watcher.boxes[0], "The file [pvrt.dll] is missing.\nPlease reinstall PuppetVoice.");
    EXPECT_TRUE(watcher.titles.empty());
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    app.ExitInstance();
    // No profile, no lock, no socket.
    EXPECT_TRUE(fs::is_empty(dir_ / "hive-user"));
    EXPECT_TRUE(fs::is_empty(dir_ / "runtime"));
}

}  // namespace
