// The scan's progress window on a real X server (Xvfb of the test's own,
// Qt's xcb platform). A scan pumps no messages; in the middle of a long one
// the server must still show the window drawn: its task text and the folder
// being looked at. The picture is taken from the server, as a person sees
// it, and kept in the build folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <filesystem>
#include <string>
#include <vector>

#include "AfxResources.h"
#include "DaoTestDir.h"
#include "GalleryDbHelper.h"
#include "ProgramResources.h"
#include "PvrtResources.h"
#include "QtTestApp.h"
#include "ResourceIds.h"
#include "ResourceLibrary.h"
#include "ScanProgressDialog.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Starts Xvfb on a free display and points the application at it. The
// server ends by itself when its last client, this process, is gone.
bool StartVirtualDisplay() {
    int pipe_[2];
    if (pipe(pipe_) != 0) return false;
    const std::string fd = std::to_string(pipe_[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                          "-terminate", nullptr};
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) == 0;
    close(pipe_[1]);
    std::string number;
    char c = 0;
    while (started && read(pipe_[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipe_[0]);
    if (number.empty()) {
        if (started) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        return false;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
}

// The scan's window, which takes a picture of itself off the server when
// the scan reaches the folder `at`, without letting anything else run.
class PhotographedProgress : public ScanProgressDialog {
public:
    explicit PhotographedProgress(int at) : at_(at) {}
    void SetPath(const std::string& path) override {
        ScanProgressDialog::SetPath(path);
        if (++folders_ != at_) return;
        QWidget* window = GetWidget();
        picture = window->screen()->grabWindow(window->winId()).toImage();
        pathArea = GetDlgItemWidget(IDC_SCAN_PATH)->geometry();
        taskArea = GetDlgItemWidget(IDC_SCAN_TASK)->geometry();
    }
    QImage picture;
    QRect pathArea, taskArea;

private:
    int at_;
    int folders_ = 0;
};

// Pixels of `area` clearly darker than the window's background: text.
int DarkPixels(const QImage& image, const QRect& area) {
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) dark += QColor(image.pixel(x, y)).lightness() < 100;
    return dark;
}

class ScanProgressOnX : public DaoTestDir {};

TEST_F(ScanProgressOnX, TheWindowIsDrawnInTheMiddleOfALongScan) {
    if (!StartVirtualDisplay()) GTEST_SKIP() << "no Xvfb";
    TestApp();
    ASSERT_TRUE(PvrtResources());
    std::unique_ptr<ResourceLibrary> program = ResourceLibrary::FromTable(ProgramResourceTable());
    AfxSetInstanceHandle(program.get());
    // 1600 folders, the pack files in the last ones.
    for (int a = 0; a < 40; ++a) {
        for (int b = 0; b < 40; ++b) fs::create_directories(Path("tree/a" + std::to_string(a) + "/b" + std::to_string(b)));
    }
    WriteAll(Path("tree/a39/b39/last.hdp"), "x");

    PhotographedProgress progress(1200);
    std::vector<ScanItem> items;
    EXPECT_EQ(GalleryDbHelper(&progress).ScanFolders({Path("tree")}, items, 1), 1);
    EXPECT_EQ(items.size(), 1u);
    AfxSetInstanceHandle(nullptr);

    ASSERT_FALSE(progress.picture.isNull()) << "the scan never reached the folder of the picture";
    progress.picture.save(QString::fromStdString(std::string(PV_BINARY_DIR) + "/scan_progress_on_x.png"));
    const QColor background = progress.picture.pixelColor(2, 2);
    EXPECT_GT(background.lightness(), 150) << "an unpainted window is black";
    EXPECT_GT(DarkPixels(progress.picture, progress.taskArea), 20) << "the task text";
    EXPECT_GT(DarkPixels(progress.picture, progress.pathArea), 20) << "the folder's path";
}

}  // namespace
