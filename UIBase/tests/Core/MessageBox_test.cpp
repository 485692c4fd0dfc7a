// Message boxes by string id, resource strings used as formats, and the
// program's message sink.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QFontMetrics>
#include <QTimer>
#include <cerrno>
#include <functional>

#include "AfxResources.h"
#include "FixtureResources.h"
#include "MessageBox.h"
#include "MessageBoxSink.h"
#include "QtTestApp.h"

namespace {

TEST(FormatString, OnlyPercentSDAndLdTakeArgumentsInOrder) {
    struct Case {
        const char* format;
        std::vector<std::string> args;
        const char* expected;
    };
    const Case cases[] = {
        {"%s is %d", {"a.pvp", "3"}, "a.pvp is 3"},
        {"%ld then %s", {"12", "x"}, "12 then x"},
        {"%s and %s", {"one"}, "one and %s"},          // a specifier without an argument stays
        {"%x %n %5d %% %s", {"a"}, "%x %n %5d %% a"},  // nothing else is interpreted
        {"%s", {"%d %s"}, "%d %s"},                    // an argument is never a format
        {"100%", {}, "100%"},
        {"", {"unused"}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(AfxSubstituteArguments(c.format, c.args), c.expected) << c.format;
}

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        FixtureResources();
    }
    QString Shown(std::function<int()> show, QMessageBox::StandardButton button, int* answer) {
        QString text;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            text = box->text();
            box->button(button)->click();
        });
        *answer = show();
        return text;
    }
};

TEST_F(MessageBoxTest, BoxesByStringIdAnswerWithTheButtonsId) {
    int answer = 0;
    EXPECT_EQ(Shown([] { return AfxMessageBox(kCmdNew, MB_YESNO | MB_ICONQUESTION); }, QMessageBox::No, &answer),
              "Make a new file\nNew");
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(Shown([] { return AfxMessageBox(4242, MB_OKCANCEL); }, QMessageBox::Cancel, &answer), "");
    EXPECT_EQ(answer, IDCANCEL);
}

TEST_F(MessageBoxTest, TheSinkFormatsItsTexts) {
    MessageBoxSink sink;
    int answer = 0;
    EXPECT_EQ(Shown([&] {
                  sink.ShowMessage(500, {"a.pvp", "5", "3"});
                  return 0;
              },
              QMessageBox::Ok, &answer),
              "Cannot open a.pvp: error 5 (%x) 100%% after 3 tries, then %s");
    // A failure of the system also names its reason, which errno holds.
    struct Case {
        FileErrorCause cause;
        int error;
        const char* expected;
    };
    const Case cases[] = {
        {FileErrorCause::Open, 0, "Open failed: /home/user/x.pvp"},
        {FileErrorCause::Open, EACCES, "Open failed: /home/user/x.pvp\n\nPermission denied."},
        {FileErrorCause::Write, ENOSPC, "Write failed: /home/user/x.pvp\n\nNo space left on device."},
        {FileErrorCause::EndOfFile, ENOENT, "Ended early: /home/user/x.pvp"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Shown([&] {
                      errno = c.error;
                      sink.ShowFileError(c.cause, "/home/user/x.pvp");
                      return 0;
                  },
                  QMessageBox::Ok, &answer),
                  c.expected);
    }
}

// A short text under a long caption: the box is as wide as the caption and
// the frame's icon and buttons beside it (five squares of a title line at
// the least), so that a window manager's frame shows the caption whole.
TEST_F(MessageBoxTest, ABoxIsWideEnoughForItsCaption) {
    const QString caption = "PuppetVoice GreenroomKit - a caption far longer than its text";
    int width = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        width = box->width();
        box->button(QMessageBox::Ok)->click();
    });
    AfxMessageBox("x", caption, MB_OK | MB_ICONEXCLAMATION);
    const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
    EXPECT_GE(width, title.horizontalAdvance(caption) + 5 * title.height());
}

}  // namespace
