// The link label: its target, colours and size; a click opens the target
// with xdg-open, else with the browser registered for ".htm" pages, whose
// command line never reaches a shell; a link that cannot be opened warns
// and is visited all the same.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>

#include "LinkLabel.h"
#include "PvrtResources.h"
#include "QtTestApp.h"
#include "RecordingProgram.h"
#include "Registry.h"
#include "WindowStyles.h"

namespace fs = std::filesystem;

namespace {

struct SeenBox {
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Runs fn; every message box that opens meanwhile is noted and closed.
template <class Fn>
std::vector<SeenBox> WatchingBoxes(Fn fn) {
    std::vector<SeenBox> seen;
    // A modal box runs its own event loop inside fn, and this timer fires in that loop. Accepting
    // the box ends the loop, so fn can go on; without it a test would hang at the first warning.
    // The timer is local, so the watching stops when the function returns.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen.push_back({box->text(), box->icon()});
            box->accept();
        }
    });
    watch.start(10);
    fn();
    return seen;
}

// Gives each test a temporary directory with an empty program directory as the whole PATH and
// separate user and machine registry directories, so that what is installed on the computer does
// not decide the results. A test adds the programs and registry values it needs.
class LinkLabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first, because Qt needs an application object before the first QWidget is made.
        TestApp();
        ASSERT_NE(PvrtResources(), nullptr);
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char name[] = "/tmp/pv-link-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
        programs_ = RecordingPrograms(dir_);
        fs::create_directories(dir_ / "bin");
        fs::create_directories(dir_ / "user");
        fs::create_directories(dir_ / "machine");
        // Copied into a string before setenv below, which may make the pointer from getenv
        // invalid.
        if (const char* path = std::getenv("PATH")) oldPath_ = path;
        setenv("PATH", (dir_ / "bin").c_str(), 1);  // no xdg-open
        setenv("PV_REGISTRY_USER_DIR", (dir_ / "user").c_str(), 1);
        setenv("PV_REGISTRY_MACHINE_DIR", (dir_ / "machine").c_str(), 1);
        host_.Attach(new QWidget, true);
        host_.GetWidget()->resize(400, 200);
    }
    void TearDown() override {
        setenv("PATH", oldPath_.c_str(), 1);
        fs::remove_all(dir_);
    }

    void SetClassesRootDefault(const char* subKey, const std::string& value) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // The null name selects the key's default value. The size of a REG_SZ value counts the
        // closing zero, so "htmlfile" is stored with 9 bytes.
        ASSERT_EQ(RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                static_cast<DWORD>(value.size() + 1)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    QLabel* MakeLink(CLinkLabel& link, const QString& text, DWORD style = SS_LEFT,
                     const QRect& rect = QRect(10, 10, 300, 40)) {
        // EXPECT and not ASSERT, since ASSERT can only be used in a function that returns void.
        EXPECT_TRUE(link.Create(text, WS_CHILD | WS_VISIBLE | style, rect, &host_, 1179));
        return qobject_cast<QLabel*>(link.GetWidget());
    }

    fs::path dir_;
    std::string oldPath_;
    // Starts on a placeholder path, because the real directory is not known until SetUp replaces
    // it.
    RecordingPrograms programs_{"/nonexistent"};
    CWnd host_;
};

TEST_F(LinkLabelTest, AnEmptyTargetTakesTheTextAndTheLabelShrinksToIt) {
    struct Case {
        DWORD style;
        QPoint (*topLeft)(const QRect& start, const QSize& text);
    } cases[] = {
        {SS_LEFT, [](const QRect& r, const QSize&) { return r.topLeft(); }},
        {SS_CENTER, [](const QRect& r, const QSize& t) { return QPoint(r.x() + (r.width() - t.width()) / 2, r.y()); }},
        {SS_RIGHT, [](const QRect& r, const QSize& t) { return QPoint(r.x() + r.width() - t.width(), r.y()); }},
        {SS_CENTERIMAGE,
         [](const QRect& r, const QSize& t) { return QPoint(r.x(), r.y() + (r.height() - t.height()) / 2); }},
    };
    // With this rectangle a text of 200 x 16 would start at x = 10, 60 or 110 for left, centre and
    // right, and at y = 22 instead of 10 for SS_CENTERIMAGE.
    const QRect start(10, 10, 300, 40);
    for (const Case& c : cases) {
        CLinkLabel link;
        QLabel* label = MakeLink(link, "http://www.puppetvoice.example/", c.style, start);
        // No SetUrl has been called, so the target can only come from the label's text.
        EXPECT_EQ(link.GetUrl(), "http://www.puppetvoice.example/");
        EXPECT_EQ(label->toolTip(), link.GetUrl());
        EXPECT_TRUE(label->font().underline());
        EXPECT_EQ(label->cursor().shape(), Qt::BitmapCursor);  // the link cursor of the resources
        // Measured with the label's own font, so the expected geometry does not depend on which
        // fonts are installed.
        const QSize text = label->fontMetrics().size(0, label->text());
        EXPECT_EQ(label->geometry(), QRect(c.topLeft(start, text), text)) << c.style;
    }
    // With a target of its own the label keeps its text, and only the tooltip follows the target.
    CLinkLabel link;
    QLabel* label = MakeLink(link, "Site");
    link.SetUrl("http://www.puppetvoice.example/a/longer/target");
    EXPECT_EQ(label->toolTip(), "http://www.puppetvoice.example/a/longer/target");
    EXPECT_EQ(label->text(), "Site");
    link.SetUnderline(FALSE);
    EXPECT_FALSE(label->font().underline());
}

TEST_F(LinkLabelTest, ColoursFollowTheState) {
    CLinkLabel link;
    QLabel* label = MakeLink(link, "http://www.puppetvoice.example/");
    const std::pair<int, QColor> states[] = {
        {CLinkLabel::Normal, QColor(0, 0, 238)},
        {CLinkLabel::Active, QColor(255, 0, 0)},
        {CLinkLabel::Visited, QColor(85, 26, 139)},
    };
    // The states are set directly, so the colours are checked without opening anything.
    for (const auto& [state, colour] : states) {
        link.SetState(state);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), colour) << state;
    }
}

// Neither way of opening is available: PATH holds no xdg-open and the registry directories are
// empty. The click must give exactly one warning and still leave the link visited.
TEST_F(LinkLabelTest, WithNothingToOpenItWarnsAndIsVisited) {
    CLinkLabel link;
    QLabel* label = MakeLink(link, "http://www.puppetvoice.example/");
    host_.GetWidget()->show();
    const std::vector<SeenBox> boxes = WatchingBoxes([&] { QTest::mouseClick(label, Qt::LeftButton); });
    ASSERT_EQ(boxes.size(), 1u);
    // The warning names the address that could not be opened.
    EXPECT_EQ(boxes[0].text, AfxLoadString(IDS_LINK_OPEN_FAILED) + "\n\nhttp://www.puppetvoice.example/");
    EXPECT_FALSE(AfxLoadString(IDS_LINK_OPEN_FAILED).isEmpty());
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(link.GetState(), CLinkLabel::Visited);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(85, 26, 139));

    // A ".htm" class whose command is missing is no browser either.
    SetClassesRootDefault(".htm", "htmlfile");
    // Results up to 32 mean failure, as with ShellExecute. The call runs outside WatchingBoxes, so
    // it relies on GotoUrl itself opening no message box; one would block the test.
    EXPECT_LE(link.GotoUrl(link.GetUrl(), SW_SHOW), 32);
}

TEST_F(LinkLabelTest, TheRegisteredBrowserGetsTheUrlAsOneArgument) {
    // The space in the name checks that the quoted program path in the command is kept together.
    const std::string browser = programs_.Make("fake browser").string();
    SetClassesRootDefault(".htm", "htmlfile");
    // The browser is found in two steps: the default value of ".htm" names the class, and the
    // class's shell\open\command key holds the command line, in which %1 stands for the address.
    SetClassesRootDefault("htmlfile\\shell\\open\\command", "\"" + browser + "\" \"%1\"");

    CLinkLabel link;
    QLabel* label = MakeLink(link, "http://www.puppetvoice.example/");
    host_.GetWidget()->show();
    const std::vector<SeenBox> boxes = WatchingBoxes([&] { QTest::mouseClick(label, Qt::LeftButton); });
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(link.GetState(), CLinkLabel::Visited);
    EXPECT_EQ(programs_.Arguments(), (std::vector<std::string>{"http://www.puppetvoice.example/"}));

    // The quote in this address would end a quoted argument and the semicolons would separate
    // commands if a shell read the line; touch would then create the file x, which the last check
    // looks for.
    const std::string hostile = "http://h.example/\"; /usr/bin/touch " + (dir_ / "x").string() + "; \"";
    // The address takes the place of %1 with or without quotes around it, and is added as the last
    // argument when the command has no %1. Each time it must arrive as one argument, although it
    // contains spaces.
    struct Case {
        std::string command;
        std::vector<std::string> arguments;
    } cases[] = {
        {"\"" + browser + "\" \"%1\"", {hostile}},
        {"\"" + browser + "\" -new %1", {"-new", hostile}},
        {"\"" + browser + "\" -nohome", {"-nohome", hostile}},
    };
    for (const Case& c : cases) {
        SetClassesRootDefault("htmlfile\\shell\\open\\command", c.command);
        EXPECT_GT(link.GotoUrl(QString::fromStdString(hostile), SW_SHOW), 32) << c.command;
        EXPECT_EQ(programs_.Arguments(), c.arguments) << c.command;
    }
    EXPECT_FALSE(fs::exists(dir_ / "x"));
}

TEST_F(LinkLabelTest, ABareAddressOpensAsAWebOrMailLink) {
    // Records in the directory that is the whole PATH, so the xdg-open made here is the one that
    // is found. No browser is registered in this test.
    RecordingPrograms opener(dir_ / "bin");
    opener.Make("xdg-open");
    struct Case {
        QString target;
        std::string opened;
    } cases[] = {
        {"www.puppetvoice.example", "http://www.puppetvoice.example"},
        {"support@puppetvoice.example", "mailto:support@puppetvoice.example"},
        {"https://www.puppetvoice.example/a@b", "https://www.puppetvoice.example/a@b"},
        {"mailto:kim@puppetvoice.example", "mailto:kim@puppetvoice.example"},
        {"www.puppetvoice.example/people/@kim", "http://www.puppetvoice.example/people/@kim"},
        {"/usr/share/doc/index.htm", "/usr/share/doc/index.htm"},
    };
    host_.GetWidget()->show();
    for (const Case& c : cases) {
        // A new label for each target, since a click leaves the link visited.
        CLinkLabel link;
        QLabel* label = MakeLink(link, c.target);
        const std::vector<SeenBox> boxes = WatchingBoxes([&] { QTest::mouseClick(label, Qt::LeftButton); });
        EXPECT_TRUE(boxes.empty()) << c.opened;
        EXPECT_EQ(opener.Arguments(), (std::vector<std::string>{c.opened}));
        EXPECT_EQ(label->text(), c.target);  // the label shows what it was given
    }
}

}  // namespace
