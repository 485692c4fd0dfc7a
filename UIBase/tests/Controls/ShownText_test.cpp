// Names and paths shown as written where Qt would read them as markup: in
// tool tips, window titles, status bar panes, dialog statics and message
// boxes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include "Dialog.h"
#include "FixtureResources.h"
#include "HostedBars.h"
#include "MessageBox.h"
#include "PictureTag.h"
#include "QtTestApp.h"
#include "ShownText.h"

namespace {

class ShownText : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        FixtureResources();
        ASSERT_TRUE(folder_.isValid());
    }
    // Must stay declared before tag_, whose initialiser reads this folder's path; members are
    // built in declaration order.
    QTemporaryDir folder_;
    PictureTag tag_{folder_.path()};
};

// What a tool tip's label shows of its text.
QString ToolTipShows(const QString& tip) {
    // Makes the same choice between markup and plain text as Qt's label, then reads back the
    // visible characters. Text that was escaped properly comes out equal to the original.
    QTextDocument document;
    if (Qt::mightBeRichText(tip)) document.setHtml(tip);
    else document.setPlainText(tip);
    return document.toPlainText();
}

TEST_F(ShownText, ToolTipsShowTheirTextAsWritten) {
    // Covers real tags, an ampersand, a path holding a tag along with a line break, double blanks
    // and a tab (which markup would collapse), plain words, bare comparison signs and the empty
    // string.
    const QString texts[] = {
        tag_.Text(),
        "<b>Anna</b> & <i>Bob</i>",
        "/home/a/<img src=x>/Anna.hdp\n  two  blanks\tand a tab",
        "Query",
        "1 < 2 and 3 > 2",
        "",
    };
    for (const QString& text : texts) {
        const QString tip = ToolTipAsWritten(text);
        EXPECT_EQ(ToolTipShows(tip).toStdString(), text.toStdString()) << tip.toStdString();
        // What Qt takes for plain text anyway is left as it is.
        if (!Qt::mightBeRichText(text)) {
            EXPECT_EQ(tip.toStdString(), text.toStdString());
        }
    }

    // The loop above checks only the converted string; this part raises a real tool tip and
    // examines the label Qt shows.
    QWidget owner;
    owner.show();
    ShowToolTip(owner.mapToGlobal(QPoint(5, 5)), tag_.Text(), &owner);
    QLabel* shown = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // QTipLabel is private to Qt, so it can be recognised only by its class name.
        if (widget->inherits("QTipLabel") && widget->isVisible()) shown = qobject_cast<QLabel*>(widget);
    }
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(PictureTag::ShownAsWritten(shown)) << shown->sizeHint().height();
    EXPECT_EQ(ToolTipShows(QToolTip::text()).toStdString(), tag_.Text().toStdString());
    QToolTip::hideText();
}

TEST_F(ShownText, TitlesShowTheirModifiedMarkAsWritten) {
    // Qt reads [*] in a window title as the place of the modified mark: set directly,
    // "Anna[*].hdp" would show as "Anna.hdp" and a doubled [*][*] as a single one.
    for (const QString text : {"Anna[*].hdp", "[*][*] and [*]", "PuppetVoice GreenroomKit - [Anna.hdp]"}) {
        CDialog dialog(kFixtureDialog);
        ASSERT_TRUE(dialog.Create(kFixtureDialog));
        // Forces the native window into being although the dialog is never shown; without it
        // windowHandle() below would be null.
        dialog.GetWidget()->winId();  // the window the window system shows
        dialog.SetWindowText(text);
        EXPECT_EQ(dialog.GetWidget()->windowHandle()->title().toStdString(), text.toStdString());
        EXPECT_EQ(dialog.GetWindowText().toStdString(), text.toStdString());
    }
}

TEST_F(ShownText, PanesStaticsAndBoxesShowATagAsWritten) {
    CDialog dialog(kFixtureDialog);
    ASSERT_TRUE(dialog.Create(kFixtureDialog));
    auto* label = dialog.GetWidget()->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    // Set straight on the label, with no conversion on the way, so the label itself has to treat
    // its text as plain.
    label->setText(tag_.Text());
    EXPECT_TRUE(PictureTag::ShownAsWritten(label)) << label->sizeHint().height();

    CHostedStatusBar status;
    ASSERT_TRUE(status.Create(&dialog));
    const UINT panes[] = {ID_SEPARATOR, kCmdNew};
    ASSERT_TRUE(status.SetIndicators(panes, 2));
    status.SetPaneText(0, tag_.Text());
    EXPECT_EQ(status.GetPaneText(0).toStdString(), tag_.Text().toStdString());
    EXPECT_TRUE(PictureTag::ShownAsWritten(status.GetPane(0))) << status.GetPane(0)->sizeHint().height();

    QString text, title;
    // Stays in place if the timer's function never gets as far as the labels, so the comparison
    // with the empty string below then fails.
    std::string drawn = "no box";
    // AfxMessageBox returns only once the box is closed, so the checks are queued beforehand and
    // run inside the box's own event loop.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        text = box->text();
        title = box->windowHandle() ? box->windowHandle()->title() : QString();
        // Has to be read while the box is still open; the click below closes it and lets
        // AfxMessageBox return.
        drawn = tag_.DrawnLabels();
        box->button(QMessageBox::Ok)->click();
    });
    AfxMessageBox(tag_.Text() + "\nis gone.", "Anna[*].hdp", MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(text.toStdString(), tag_.Text().toStdString() + "\nis gone.");
    EXPECT_EQ(drawn, "");
    EXPECT_EQ(title.toStdString(), "Anna[*].hdp");
}

}  // namespace
