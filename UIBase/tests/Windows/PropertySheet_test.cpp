// Property sheets: pages made when first shown, OK and Cancel to the made
// pages only, a page that refuses to be left keeps the sheet open.
#include <gtest/gtest.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <functional>

#include "FixtureResources.h"
#include "PropertySheet.h"
#include "QtTestApp.h"

namespace {

// Runs property sheets with pages that count the calls they get, to show when a page is made and
// which pages hear of OK and Cancel. Each test queues a zero timer before DoModal, since DoModal
// blocks; the timer's code then works the tabs and buttons from inside the sheet's loop. After
// DoModal returns, the counters are compared.
class CountingPage : public CPropertyPage {
public:
    using CPropertyPage::CPropertyPage;
    int inits = 0, actives = 0, oks = 0, cancels = 0;
    bool mayLeave = true;
    BOOL OnInitDialog() override {
        ++inits;
        return TRUE;
    }
    BOOL OnSetActive() override {
        ++actives;
        return TRUE;
    }
    // Returning false refuses both a change of tab and OK.
    BOOL OnKillActive() override { return mayLeave; }
    void OnOK() override { ++oks; }
    void OnCancel() override { ++cancels; }
};

// Finds the button box through the sheet's widget, so it is called from the timer, while the sheet
// is up.
QPushButton* SheetButton(CPropertySheet& sheet, QDialogButtonBox::StandardButton which) {
    return sheet.GetWidget()->findChild<QDialogButtonBox*>()->button(which);
}

TEST(PropertySheet, PagesAreMadeWhenFirstShownAndOkGoesToThoseMade) {
    TestApp();
    FixtureResources();
    CountingPage first(kFixturePageOne), second(kFixturePageTwo);
    CPropertySheet sheet(QString("Options"));
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    // Starts at -1 so that the 0 expected later also proves that the timer's code ran.
    int madeBeforeSwitch = -1;
    QTimer::singleShot(0, [&] {
        auto* tabs = sheet.GetWidget()->findChild<QTabWidget*>();
        EXPECT_EQ(tabs->tabText(0), "First");
        EXPECT_EQ(tabs->tabText(1), "Second");
        madeBeforeSwitch = second.inits;
        EXPECT_NE(first.GetDlgItemWidget(1020), nullptr);
        // Showing the second tab is what makes its page, so OK then reaches both pages.
        tabs->setCurrentIndex(1);
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        SheetButton(sheet, QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(madeBeforeSwitch, 0);
    EXPECT_EQ(first.inits, 1);
    EXPECT_EQ(second.inits, 1);
    EXPECT_EQ(first.oks, 1);
    EXPECT_EQ(second.oks, 1);
}

TEST(PropertySheet, APageThatRefusesToBeLeftKeepsTheSheetOpen) {
    TestApp();
    FixtureResources();
    CountingPage first(kFixturePageOne), second(kFixturePageTwo);
    first.mayLeave = false;
    CPropertySheet sheet(QString("Options"));
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    QTimer::singleShot(0, [&] {
        auto* tabs = sheet.GetWidget()->findChild<QTabWidget*>();
        tabs->setCurrentIndex(1);
        EXPECT_EQ(sheet.GetActiveIndex(), 0);  // the page kept the sheet on itself
        // OK asks the active page too; it refuses, so the sheet stays visible and OnOK is not
        // called.
        SheetButton(sheet, QDialogButtonBox::Ok)->click();
        EXPECT_TRUE(sheet.GetWidget()->isVisible());
        // Cancel closes the sheet although mayLeave is still false.
        SheetButton(sheet, QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(first.oks, 0);
    EXPECT_EQ(first.cancels, 1);
    EXPECT_EQ(second.inits, 0);  // never shown, never made
    EXPECT_EQ(second.cancels, 0);
}

}  // namespace
