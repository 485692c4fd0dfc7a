// Dialogs from templates: controls by id and kind, pixel sizes from dialog
// units, Enter and Escape, modal and modeless life.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <functional>

#include "CmdUI.h"
#include "Dialog.h"
#include "FixtureResources.h"
#include "QtTestApp.h"

namespace {

// Runs `during` once the modal dialog is up.
class ProbeDialog : public CDialog {
public:
    using CDialog::CDialog;
    std::function<void(ProbeDialog&)> during;
    int inits = 0, applies = 0;
    BOOL OnInitDialog() override {
        ++inits;
        // The zero timer fires from the event loop, so `during` runs after DoModal has started its
        // loop and not inside this call. With the dialog's widget as context, the timer is dropped
        // if the widget goes first. Dialogs made with Create leave `during` empty and get no
        // timer.
        if (during) QTimer::singleShot(0, GetWidget(), [this] { during(*this); });
        return TRUE;
    }
    void OnApply() {
        ++applies;
        // 77 differs from IDOK and IDCANCEL, so DoModal's result tells that this handler ended the
        // dialog.
        EndDialog(77);
    }
    DECLARE_MESSAGE_MAP()
};

// Links a click on button 1010 to OnApply; the Enter case that expects 77 depends on it.
BEGIN_MESSAGE_MAP(ProbeDialog, CDialog)
    ON_BN_CLICKED(1010, OnApply)
END_MESSAGE_MAP()

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs its application object before any widget is made, so this comes first.
        TestApp();
        FixtureResources();
    }
};

TEST_F(DialogTest, ControlsAreMadeByIdAndKind) {
    ProbeDialog dialog(kFixtureDialog);
    ASSERT_TRUE(dialog.Create(kFixtureDialog));
    EXPECT_EQ(dialog.GetWidget()->windowTitle(), "Fixture");
    auto* edit = qobject_cast<QLineEdit*>(dialog.GetDlgItemWidget(1001));
    ASSERT_NE(edit, nullptr);
    // The text's mnemonic leads to the control after it.
    auto* label = dialog.GetWidget()->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->buddy(), edit);
    EXPECT_EQ(dialog.GetDlgItemText(1002), "&Remember");
    auto* one = qobject_cast<QRadioButton*>(dialog.GetDlgItemWidget(1003));
    auto* two = qobject_cast<QRadioButton*>(dialog.GetDlgItemWidget(1004));
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->group(), two->group());
    // Sharing a group is not enough: it must be exclusive for one button to clear the other.
    EXPECT_TRUE(one->group()->exclusive());
    EXPECT_NE(qobject_cast<QComboBox*>(dialog.GetDlgItemWidget(1005)), nullptr);
    EXPECT_NE(qobject_cast<QSlider*>(dialog.GetDlgItemWidget(1006)), nullptr);
    EXPECT_FALSE(dialog.GetDlgItemWidget(1007)->isEnabled());
    auto* ok = qobject_cast<QPushButton*>(dialog.GetDlgItemWidget(IDOK));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    // An id without a control gives null, not an empty wrapper.
    EXPECT_EQ(dialog.GetDlgItem(9999), nullptr);

    dialog.CheckDlgButton(1002, BST_CHECKED);
    EXPECT_EQ(dialog.IsDlgButtonChecked(1002), BST_CHECKED);
    dialog.SetDlgItemText(1001, "Anna");
    EXPECT_EQ(dialog.GetDlgItemText(1001), "Anna");
    EXPECT_FALSE(dialog.GetWidget()->isVisible());  // the template is not WS_VISIBLE

    dialog.DestroyWindow();
    // Once the window is destroyed, an id that worked before finds nothing.
    EXPECT_EQ(dialog.GetDlgItem(1001), nullptr);
}

TEST_F(DialogTest, UpdateHandlersDriveDialogControls) {
    ProbeDialog dialog(kFixtureDialog);
    ASSERT_TRUE(dialog.Create(kFixtureDialog));
    CCmdUI check(dialog.GetDlgItemWidget(1002), 1002);
    // SetCheck takes three states: 2 is the indeterminate one, not just another true value.
    check.SetCheck(2);
    EXPECT_EQ(dialog.IsDlgButtonChecked(1002), BST_INDETERMINATE);
    // On a check box SetRadio works like a plain check, and FALSE clears even the indeterminate
    // state.
    check.SetRadio(FALSE);
    EXPECT_EQ(dialog.IsDlgButtonChecked(1002), BST_UNCHECKED);
    check.Enable(FALSE);
    EXPECT_FALSE(dialog.GetDlgItemWidget(1002)->isEnabled());
    // Enable also records that it was called, besides disabling the widget.
    EXPECT_TRUE(check.m_bEnableChanged);
    CCmdUI ok(dialog.GetDlgItemWidget(IDOK), IDOK);
    ok.SetText("Done");
    EXPECT_EQ(dialog.GetDlgItemText(IDOK), "Done");
    CCmdUI radio(dialog.GetDlgItemWidget(1004), 1004);
    radio.SetRadio(TRUE);
    EXPECT_EQ(dialog.IsDlgButtonChecked(1004), BST_CHECKED);
}

TEST_F(DialogTest, SizesComeFromDialogUnits) {
    ProbeDialog dialog(kFixtureDialog);
    ASSERT_TRUE(dialog.Create(kFixtureDialog));
    const QFontMetrics metrics(dialog.GetWidget()->font());
    // Eight vertical units are one line of the dialog's font.
    EXPECT_EQ(dialog.MapDialogRect(QRect(0, 0, 4, 8)).height(), metrics.height());
    // The template's 200 by 100 units give the size of the whole widget, through the same mapping
    // as the controls.
    EXPECT_EQ(dialog.GetWidget()->size(), dialog.MapDialogRect(QRect(0, 0, 200, 100)).size());
    const QRect ok = dialog.GetDlgItemWidget(IDOK)->geometry();
    const QRect edit = dialog.GetDlgItemWidget(1001)->geometry();
    EXPECT_EQ(ok, dialog.MapDialogRect(QRect(90, 79, 50, 14)));
    // Each width is rounded by itself, hence the tolerance. If 4 units were 7 pixels, 100 units
    // would be 175, but 50 units 87.5; doubling the rounded 87 or 88 gives 174 or 176.
    EXPECT_NEAR(edit.width(), 2 * ok.width(), 1);  // 100 units against 50
    EXPECT_GT(ok.x(), edit.x());
}

TEST_F(DialogTest, EnterAndEscapeEndAModalDialog) {
    struct Case {
        unsigned templateId;
        Qt::Key key;
        INT_PTR result;
        int applies;
    };
    const Case cases[] = {
        {kFixtureDialog, Qt::Key_Return, IDOK, 0},       // the default button is OK
        {kFixtureDialog, Qt::Key_Escape, IDCANCEL, 0},
        {kFixtureDialogOther, Qt::Key_Enter, 77, 1},    // the default button runs its command
        {kFixtureDialogOther, Qt::Key_Escape, IDCANCEL, 0},
    };
    for (const Case& c : cases) {
        ProbeDialog dialog(c.templateId);
        // Capturing `c` by reference is fine because DoModal returns within the same turn of the
        // loop. The key goes to the dialog itself, not to one of its controls.
        dialog.during = [&c](ProbeDialog& d) { QTest::keyClick(d.GetWidget(), c.key); };
        EXPECT_EQ(dialog.DoModal(), c.result) << c.templateId << " " << c.key;
        EXPECT_EQ(dialog.applies, c.applies);
        EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);  // the window is gone after DoModal
    }
}

// While a modal dialog runs, the window it belongs to reads as disabled (its
// accelerators stay out of the dialog's keys); a page inside the dialog
// leaves Escape to the dialog.
TEST_F(DialogTest, AModalDialogDisablesItsOwnerAndEndsOnItsPagesEscape) {
    QWidget ownerWidget;
    ownerWidget.show();
    CWnd owner;
    // The widget lives on the stack and is only lent to the CWnd; Detach at the end of the test
    // parts them again.
    owner.Attach(&ownerWidget, false);
    ProbeDialog dialog(kFixtureDialog, &owner);
    ProbeDialog page(kFixturePageOne);
    // Both start as the opposite of what is expected, so the checks fail if `during` never runs.
    BOOL ownerEnabled = TRUE, dialogEnabled = FALSE;
    dialog.during = [&](ProbeDialog& d) {
        ownerEnabled = owner.IsWindowEnabled();
        dialogEnabled = d.IsWindowEnabled();
        ASSERT_TRUE(page.Create(kFixturePageOne, &d));
        // As a plain child widget, and not a window of its own, the page can pass an unused key up
        // to the dialog. Changing the parent hides a widget, so show() has to follow.
        page.GetWidget()->setParent(d.GetWidget(), Qt::Widget);
        page.GetWidget()->show();
        QTest::keyClick(page.GetDlgItemWidget(1020), Qt::Key_Escape);
        // Ends the loop even if Escape was swallowed; the result is then 5 and the IDCANCEL check
        // fails instead of the test hanging.
        if (d.GetWidget()->isVisible()) d.EndDialog(5);  // the page kept the key
    };
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(dialogEnabled);
    // The owner must be usable again as soon as DoModal returns.
    EXPECT_TRUE(owner.IsWindowEnabled());
    owner.Detach();
}

TEST_F(DialogTest, ButtonsSendTheirCommandsAndAMissingTemplateFails) {
    ProbeDialog dialog(kFixtureDialog);
    dialog.during = [](ProbeDialog& d) {
        d.CheckDlgButton(1002, BST_CHECKED);
        qobject_cast<QPushButton*>(d.GetDlgItemWidget(IDCANCEL))->click();
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.inits, 1);

    ProbeDialog missing(999);
    // Without a template DoModal returns -1 at once, and OnInitDialog is not called.
    EXPECT_EQ(missing.DoModal(), -1);
    EXPECT_EQ(missing.inits, 0);
    EXPECT_FALSE(missing.Create(999));
}

}  // namespace
