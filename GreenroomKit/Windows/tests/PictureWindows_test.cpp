// The About box and the splash screen: sized from their pictures and centred,
// the About box's links placed or hidden, its texts painted where they
// belong, and the ways it closes.
#include <gtest/gtest.h>

#include <QDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "AboutBox.h"
#include "DialogLayoutCheck.h"
#include "PvrtResources.h"
#include "QtTestApp.h"
#include "ResourceIds.h"
#include "SplashScreen.h"

namespace {

// Runs the dialog modally; whileOpen acts on its window from inside the
// modal loop. A dialog still open after a long while is ended with -2.
template <class Fn>
INT_PTR RunModal(CDialog& dialog, Fn whileOpen) {
    QTimer::singleShot(0, [&] { whileOpen(dialog.GetDialogWidget()); });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QDialog* open = dialog.GetDialogWidget()) open->done(-2);
    });
    guard.start(20000);
    return dialog.DoModal();
}

QPoint ScreenCentre() {
    return QGuiApplication::primaryScreen()->availableGeometry().center();
}

class PictureWindows : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        ASSERT_NE(PvrtResources(), nullptr);
        about.SetBitmapId(IDB_ABOUTBOX);
    }
    CAboutBox about;
};

TEST_F(PictureWindows, AKeyPressedAndReleasedWhileOpenClosesWithOk) {
    EXPECT_EQ(RunModal(about, [](QDialog* d) { QTest::keyClick(d, Qt::Key_A); }), IDOK);
}

TEST_F(PictureWindows, AKeyHeldFromBeforeDoesNotCloseItButAClickDoes) {
    bool openAfterRelease = false;
    const INT_PTR result = RunModal(about, [&](QDialog* d) {
        QTest::keyRelease(d, Qt::Key_A);
        openAfterRelease = d->isVisible() && d->result() == 0;
        QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(40, 40));
    });
    EXPECT_TRUE(openAfterRelease);
    EXPECT_EQ(result, IDOK);
}

TEST_F(PictureWindows, LinksArePlacedFromTheirTextsOrHidden) {
    for (const bool show : {true, false}) {
        CAboutBox box;
        box.SetBitmapId(IDB_ABOUTBOX);
        box.SetShowLinks(show);
        box.SetFirstLink("http://www.puppetvoice.example/", 253, 237);
        box.SetSecondLink("mailto:help@puppetvoice.example", 253, 250);
        RunModal(box, [&](QDialog* d) {
            EXPECT_EQ(d->size(), PvrtResources()->LoadBitmap(IDB_ABOUTBOX).size());
            EXPECT_LE((d->frameGeometry().center() - ScreenCentre()).manhattanLength(), 2);
            QLabel* first = qobject_cast<QLabel*>(box.GetFirstLink().GetWidget());
            QLabel* second = qobject_cast<QLabel*>(box.GetSecondLink().GetWidget());
            ASSERT_TRUE(first && second);
            EXPECT_EQ(first->isVisible(), show);
            EXPECT_EQ(second->isVisible(), show);
            if (show) {
                EXPECT_EQ(first->text(), "http://www.puppetvoice.example/");
                EXPECT_EQ(box.GetSecondLink().GetUrl(), "mailto:help@puppetvoice.example");
                EXPECT_EQ(first->geometry().topLeft(), QPoint(253, 237));
                EXPECT_EQ(second->geometry().topLeft(), QPoint(253, 250));
                EXPECT_LE(first->width(), 200);
                EXPECT_LE(first->height(), 13);
                EXPECT_EQ(first->width(), first->fontMetrics().horizontalAdvance(first->text()));
                EXPECT_TRUE(first->font().underline());
            }
            d->done(IDCANCEL);
        });
    }
}

TEST_F(PictureWindows, WithoutABitmapIdTheTemplateSizeAndLinksStay) {
    CAboutBox box;
    box.SetShowLinks(TRUE);
    box.SetFirstLink("ignored", 0, 0);
    RunModal(box, [&](QDialog* d) {
        EXPECT_EQ(d->size(), box.MapDialogRect(QRect(0, 0, 266, 194)).size());
        QLabel* first = qobject_cast<QLabel*>(box.GetFirstLink().GetWidget());
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->isVisible());
        EXPECT_EQ(first->text(), "http://www.puppetvoice.example/");
        EXPECT_EQ(box.GetFirstLink().GetUrl(), "http://www.puppetvoice.example/");
        EXPECT_EQ(first->pos(), box.MapDialogRect(QRect(7, 150, 200, 8)).topLeft());
        // The close button stays where the template has it.
        EXPECT_EQ(box.GetDlgItemWidget(IDOK)->geometry(), box.MapDialogRect(QRect(209, 173, 50, 14)));
        d->done(IDCANCEL);
    });
}

TEST_F(PictureWindows, TheTextsArePaintedInTheirRectangles) {
    about.SetFirstText("PuppetVoice GreenroomKit (1, 0, 0, 1)\n\nLicensed to");
    about.SetSecondText("Second line one\nSecond line two");
    QImage image;
    QRect button;
    RunModal(about, [&](QDialog* d) {
        image = d->grab().toImage().convertToFormat(QImage::Format_RGB32);
        button = about.GetDlgItemWidget(IDOK)->geometry();
        d->done(IDCANCEL);
    });
    const QImage picture = PvrtResources()->LoadBitmap(IDB_ABOUTBOX).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), picture.size());
    const int w = picture.width(), h = picture.height();
    // The close button is no painted text: it is left out of the comparison.
    for (int y = button.top(); y <= button.bottom(); ++y)
        for (int x = button.left(); x <= button.right(); ++x) image.setPixel(x, y, picture.pixel(x, y));
    // Pixels in a region that differ from the picture, or that are exactly one colour.
    auto changed = [&](const QRect& region) {
        int count = 0;
        for (int y = region.top(); y <= region.bottom(); ++y)
            for (int x = region.left(); x <= region.right(); ++x) count += image.pixel(x, y) != picture.pixel(x, y);
        return count;
    };
    // The darkest pixel of a region: the text's own colour where a glyph
    // covers whole pixels, lighter where it is smoothed.
    auto darkest = [&](const QRect& region) {
        QColor dark = Qt::white;
        for (int y = region.top(); y <= region.bottom(); ++y)
            for (int x = region.left(); x <= region.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.lightness() < dark.lightness()) dark = c;
            }
        return dark;
    };
    const QRect first(QPoint(255, 107), QPoint(w - 1, h - 51));
    const QRect second(QPoint(10, h - 50), QPoint(w - 1, h - 1));
    EXPECT_GT(changed(first), 50);
    EXPECT_LT(darkest(first).lightness(), 0x20);  // black
    EXPECT_GT(changed(second), 50);
    const QColor grey = darkest(second);  // 0x404040, never darker
    EXPECT_GE(grey.lightness(), 0x3C);
    EXPECT_LT(grey.lightness(), 0x90);
    EXPECT_EQ(grey.red(), grey.blue());
    EXPECT_EQ(changed(QRect(QPoint(0, 0), QPoint(w - 1, 106))), 0);
    EXPECT_EQ(changed(QRect(QPoint(0, 107), QPoint(254, h - 51))), 0);
    EXPECT_EQ(changed(QRect(QPoint(0, h - 50), QPoint(9, h - 1))), 0);
}

// Bounding box of the pixels in a region that differ from the picture.
QRect InkBounds(const QImage& shown, const QImage& picture, const QRect& region) {
    QRect ink;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (shown.pixel(x, y) != picture.pixel(x, y)) ink |= QRect(x, y, 1, 1);
    return ink;
}

// Rows of a region that carry ink, counted as runs: one per line of text.
int InkLines(const QImage& shown, const QImage& picture, const QRect& region) {
    int lines = 0;
    bool inLine = false;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        bool ink = false;
        for (int x = region.left(); x <= region.right() && !ink; ++x) ink = shown.pixel(x, y) != picture.pixel(x, y);
        lines += ink && !inLine;
        inLine = ink;
    }
    return lines;
}

// The texts the program gives the box, in full: every line shows, long lines
// go on at the next, nothing runs into the edge or under the links, and the
// close button sits inside the picture and closes the box.
TEST_F(PictureWindows, TheProgramsTextsShowWholeBesideTheLinksAndTheButton) {
    const QString rights = PvrtResources()->LoadString(IDS_ABOUT_RIGHTS).value_or(QString());
    ASSERT_FALSE(rights.isEmpty());
    about.SetShowLinks(TRUE);
    about.SetFirstLink("www.puppetvoice.example", 253, 237);
    about.SetSecondLink("support@puppetvoice.example", 253, 250);
    about.SetFirstText(" GreenroomKit (1.0.0.1)\n\nThis product is licensed to:\nAda Lovelace\nAnalytical Engines\n\n" +
                       rights);
    about.SetSecondText("PuppetVoice makes a face speak:\na textured head, a recorded voice\nand the mouth shapes "
                        "that match it.");
    QImage shown;
    QRect links, button;
    std::vector<std::string> faults;
    const INT_PTR result = RunModal(about, [&](QDialog* d) {
        QLabel* link = qobject_cast<QLabel*>(about.GetFirstLink().GetWidget());
        QLabel* link2 = qobject_cast<QLabel*>(about.GetSecondLink().GetWidget());
        QWidget* ok = about.GetDlgItemWidget(IDOK);
        ASSERT_TRUE(link && link2 && ok);
        links = link->geometry() | link2->geometry();
        button = ok->geometry();
        faults = dialog_layout::Faults(d);
        // The painted texts alone: the controls hidden for the picture.
        for (QWidget* control : {static_cast<QWidget*>(link), static_cast<QWidget*>(link2), ok}) control->hide();
        shown = d->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (QWidget* control : {static_cast<QWidget*>(link), static_cast<QWidget*>(link2), ok}) control->show();
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_EQ(result, IDOK);
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
    const QImage picture = PvrtResources()->LoadBitmap(IDB_ABOUTBOX).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), picture.size());
    const int w = picture.width(), h = picture.height();
    EXPECT_TRUE(QRect(0, 0, w, h).contains(button));

    // The first text: its five lines that are not empty, long ones going on
    // at the next, none cut at the right edge, ending above the links.
    const QRect firstArea(QPoint(255, 107), QPoint(w - 1, links.top() - 1));
    const QRect firstInk = InkBounds(shown, picture, QRect(QPoint(255, 107), QPoint(w - 1, h - 51)));
    EXPECT_GE(InkLines(shown, picture, firstArea), 5);
    EXPECT_LT(firstInk.right(), w - 1) << "the first text is cut at the edge";
    EXPECT_LT(firstInk.bottom(), links.top()) << "the first text runs under the links";
    // The second text: three lines inside the box, left of the button.
    const QRect secondInk = InkBounds(shown, picture, QRect(QPoint(10, h - 50), QPoint(w - 1, h - 1)));
    EXPECT_EQ(InkLines(shown, picture, QRect(QPoint(10, h - 50), QPoint(button.left() - 1, h - 1))), 3);
    EXPECT_LT(secondInk.right(), button.left()) << "the second text runs under the button";
    EXPECT_LT(secondInk.bottom(), h - 2);
}

TEST(AboutBoxFonts, FollowTheResolutionAndTheChineseInterface) {
    TestApp();
    struct Case {
        int dpi;
        QLocale::Language language;
        int firstPixels;  // 0: the system's interface font
        int secondPixels;
    } cases[] = {
        {96, QLocale::English, 0, 10},
        {107, QLocale::Chinese, 0, 11},
        {108, QLocale::English, 12, 10},
        {144, QLocale::Chinese, 12, 12},
    };
    for (const Case& c : cases) {
        const AboutBoxFonts fonts = ChooseAboutBoxFonts(c.dpi, c.language);
        if (c.firstPixels) EXPECT_EQ(fonts.first.pixelSize(), c.firstPixels) << c.dpi;
        else EXPECT_EQ(fonts.first, QFontDatabase::systemFont(QFontDatabase::GeneralFont)) << c.dpi;
        EXPECT_EQ(fonts.second.pixelSize(), c.secondPixels) << c.dpi;
        EXPECT_EQ(fonts.second.styleHint(), QFont::SansSerif);
        EXPECT_FALSE(fonts.second.bold());
    }
}

TEST(SplashScreen, TakesItsPicturesSizeCentredAndPaintsIt) {
    TestApp();
    ASSERT_NE(PvrtResources(), nullptr);
    CSplashScreen splash;
    splash.SetBitmapId(IDB_SPLASH);
    ASSERT_TRUE(splash.Create(IDD_SPLASH));
    QWidget* window = splash.GetWidget();
    EXPECT_EQ(window->size(), PvrtResources()->LoadBitmap(IDB_SPLASH).size());
    splash.ShowWindow(SW_SHOW);
    EXPECT_LE((window->frameGeometry().center() - ScreenCentre()).manhattanLength(), 2);
    const QImage shown = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage picture = PvrtResources()->LoadBitmap(IDB_SPLASH).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), picture.size());
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) differing += shown.pixel(x, y) != picture.pixel(x, y);
    EXPECT_EQ(differing, 0);

    CSplashScreen missing;
    missing.SetBitmapId(9999);
    ASSERT_TRUE(missing.Create(IDD_SPLASH));
    EXPECT_EQ(missing.GetWidget()->size(), QSize(400, 300));
}

}  // namespace
