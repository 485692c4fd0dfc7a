// The in-place editor over a list cell, driven by keys and clicks: what it
// reports to the list's parent, how it grows with its text, and that its
// keys do not reach the application's accelerators.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "Dialog.h"
#include "FixtureResources.h"
#include "ListTestHost.h"
#include "ListViewWidget.h"
#include "QtTestApp.h"
#include "ThumbListCtrl.h"
#include "WinApp.h"
#include "WindowStyles.h"

namespace {

// An application whose own key filter has an accelerator on Ctrl+D; the
// windows under the focus get their look first, as in the program.
class AcceleratorApp : public CWinApp {
public:
    // Counts the Ctrl+D presses that got as far as this filter, that is, those no window had taken
    // before.
    int accelerators = 0;
    BOOL PreTranslateMessage(MSG* msg) override {
        // The base class has to come first: when it reports a key as taken, the count below is
        // never reached. The accelerator test rests on this order.
        if (CWinApp::PreTranslateMessage(msg)) return TRUE;
        auto* key = static_cast<QKeyEvent*>(msg->event);
        if (msg->wParam == 'D' && key && (key->modifiers() & Qt::ControlModifier)) {
            ++accelerators;
            return TRUE;
        }
        return FALSE;
    }
};

class InPlaceEditTest : public ::testing::Test {
protected:
    // The hooks are installed before any key is sent, and the window must be active before the
    // list can hold the focus. The notes are cleared last, so that what the list reported while it
    // was filled is not mistaken for the result of an edit.
    void SetUp() override {
        app.InstallHooks();
        ASSERT_TRUE(list.Create(LVS_REPORT, CRect(0, 0, 400, 200), &host, kListId));
        list.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
        list.InsertColumn(1, "Size", LVCFMT_RIGHT, 80);
        for (int i = 0; i < 3; ++i) list.InsertItem(i, QString("file %1").arg(i));
        host.GetWidget()->show();
        host.GetWidget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.GetWidget()));
        list.GetListWidget()->setFocus();
        host.notes.clear();
    }

    // The editor is looked up afresh each time as a child of the viewport; null means that no edit
    // is open.
    QLineEdit* Field() { return list.GetListWidget()->viewport()->findChild<QLineEdit*>(); }
    // An object released with deleteLater stays a child of its parent until its DeferredDelete
    // event is handled. No event loop runs between the steps of a test, so the event is delivered
    // here; call this before checking that the editor is gone.
    void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QApplication& qt = TestApp();  // before the windows
    AcceleratorApp app;
    // The host is declared before the list, so the list is destroyed first and never outlives its
    // parent window.
    ListTestHost host;
    ThumbListCtrl list;
};

TEST_F(InPlaceEditTest, ReportsTheTextOrNullToTheListsParent) {
    enum End { Escape, Enter, ClickElsewhere };
    struct Case {
        End end;
        bool textIsNull;
    } cases[] = {{Escape, true}, {Enter, false}, {ClickElsewhere, false}};
    // All three rounds can use the same cell because no round changes the item's text.
    for (const Case& c : cases) {
        host.notes.clear();
        list.EditSubItem(1, 0);
        QLineEdit* field = Field();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(), "file 1");
        // The whole text starts out selected, so typing replaces it: the result is "renamed", not
        // "file 1renamed".
        EXPECT_EQ(field->selectedText(), "file 1");
        EXPECT_TRUE(field->hasFocus());
        QTest::keyClicks(field, "renamed");
        if (c.end == Escape) QTest::keyClick(field, Qt::Key_Escape);
        if (c.end == Enter) QTest::keyClick(field, Qt::Key_Return);
        if (c.end == ClickElsewhere) {
            CRect other;
            list.GetItemRect(2, &other, LVIR_LABEL);
            // Clicking on another row ends the edit without a key, and the text typed so far is
            // reported just as with Enter.
            QTest::mouseClick(list.GetListWidget()->viewport(), Qt::LeftButton, {}, QPoint(other.left + 5, other.top + 3));
        }
        Settle();
        EXPECT_EQ(Field(), nullptr) << c.end;
        std::vector<ListTestHost::Note> ends;
        // The host also records changes of item state and header clicks, which a click on another
        // row can cause, so the ends of edits are picked out before they are counted.
        for (const auto& note : host.notes)
            if (note.code == LVN_ENDLABELEDIT) ends.push_back(note);
        ASSERT_EQ(ends.size(), 1u) << c.end;
        EXPECT_EQ(ends[0].idFrom, kInPlaceEditId);
        EXPECT_EQ(ends[0].item, 1);
        EXPECT_EQ(ends[0].subItem, 0);
        EXPECT_EQ(ends[0].textIsNull, c.textIsNull) << c.end;
        EXPECT_EQ(ends[0].text, c.textIsNull ? QString() : QString("renamed")) << c.end;
        EXPECT_EQ(list.GetItemText(1, 0), "file 1");  // the parent decides what becomes of it
    }
}

TEST_F(InPlaceEditTest, GrowsWithItsTextUpToTheListsRightEdge) {
    list.EditSubItem(0, 0);
    QLineEdit* field = Field();
    ASSERT_NE(field, nullptr);
    const int startWidth = field->width();
    // QRect::right() is the last pixel inside, so one is added to get the edge that x + width is
    // compared with below.
    const int right = list.GetClientRect().right() + 1;
    QTest::keyClicks(field, "a much longer name");
    EXPECT_GT(field->width(), startWidth);
    EXPECT_GE(field->width(), field->fontMetrics().horizontalAdvance(field->text()) + 5);
    // Eighty letters at five pixels or more each fill the 400 pixels of the list, so the editor
    // has to stop at the edge.
    QTest::keyClicks(field, QString(80, 'w'));
    EXPECT_EQ(field->x() + field->width(), right);
    QTest::keyClick(field, Qt::Key_Escape);
    Settle();
}

TEST_F(InPlaceEditTest, CtrlKeysStayWithTheEditorAheadOfAccelerators) {
    // With the focus on the list itself the key does reach the filter. Without this step the
    // unchanged count further down would prove nothing, as it could also come from hooks that do
    // not work.
    QTest::keyClick(list.GetListWidget(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(app.accelerators, 1);  // the filter's accelerator works elsewhere
    list.EditSubItem(2, 0);
    QLineEdit* field = Field();
    ASSERT_NE(field, nullptr);
    QTest::keyClick(field, Qt::Key_D, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(app.accelerators, 1);
    EXPECT_EQ(Field(), field);  // still editing
    QTest::keyClick(field, Qt::Key_Return);
    Settle();
    EXPECT_EQ(Field(), nullptr);
}

TEST_F(InPlaceEditTest, NoEditorForAnItemThatIsNotThere) {
    // The list holds items 0 to 2, so index 7 must be turned down without opening anything.
    list.EditSubItem(7, 0);
    EXPECT_EQ(Field(), nullptr);
    // A right-aligned column gives a right-aligned editor over its cell.
    list.EditSubItem(0, 1);
    QLineEdit* field = Field();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->alignment() & Qt::AlignRight);
    CRect cell;
    list.GetSubItemRect(0, 1, LVIR_BOUNDS, &cell);
    // The editor is a child of the viewport, and cell rectangles are in viewport coordinates too,
    // so the two compare directly.
    EXPECT_EQ(field->geometry(), cell.ToQRect());
    QTest::keyClick(field, Qt::Key_Escape);
    Settle();
}

TEST_F(InPlaceEditTest, EnterAndEscapeEndTheEditNotTheDialog) {
    // Called for its side effect: the dialog below is created by id, and the id is looked up
    // through the resource handle set here.
    FixtureResources();
    CDialog dialog(kFixtureDialog);
    ASSERT_TRUE(dialog.Create(kFixtureDialog));
    dialog.GetWidget()->show();
    dialog.GetWidget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.GetWidget()));
    ThumbListCtrl inDialog;
    // The dialog is on screen already, and Qt does not show a child added to a visible parent by
    // itself, hence WS_VISIBLE. SetUp creates its list before showing the host and does without
    // it.
    ASSERT_TRUE(inDialog.Create(LVS_REPORT | WS_VISIBLE, CRect(0, 0, 200, 80), &dialog, kListId));
    inDialog.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
    inDialog.InsertItem(0, "one");
    // Return and Escape are the keys that normally close a dialog. The second round needs the
    // dialog still open and the first editor gone, so each round checks both.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        inDialog.EditSubItem(0, 0);
        auto* field = inDialog.GetListWidget()->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        QTest::keyClick(field, key);
        Settle();
        EXPECT_EQ(inDialog.GetListWidget()->viewport()->findChild<QLineEdit*>(), nullptr) << key;
        EXPECT_TRUE(dialog.GetWidget()->isVisible()) << key;
    }
}

TEST_F(InPlaceEditTest, AnEditorStillOpenGoesWithItsList) {
    list.EditSubItem(1, 0);
    ASSERT_NE(Field(), nullptr);
    // Cleared once the editor is open, so that whatever is found at the end was sent while the
    // list was being destroyed. An edit cut off this way is dropped without a report.
    host.notes.clear();
    list.DestroyWindow();  // the leak checker sees an editor left behind
    Settle();
    for (const auto& note : host.notes) EXPECT_NE(note.code, LVN_ENDLABELEDIT);
}

}  // namespace
