// The options sheet on the staged resource library and a registry of its
// own, driven through its real tabs, buttons and check boxes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>
#include <string>

#include "DialogLayoutCheck.h"
#include "OptionDialog.h"
#include "PvrtResources.h"
#include "QtTestApp.h"
#include "RegistryFixture.h"
#include "WinApp.h"

namespace {

// Runs the modal sheet for real: each test loads a sheet, hands Run a function that works on the
// open window, and checks members or registry after it closes.
class OptionSheet : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        TestApp();
        ASSERT_TRUE(PvrtResources());
        app_.SetRegistryKey(kProfileRegistryKey);
    }
    // Joins path and content of every file under the user directory, so comparing two results
    // shows a changed value as well as an added or removed file.
    std::string UserHive() const {
        std::string all;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(userDir_))
            if (entry.is_regular_file()) all += entry.path().string() + "\n" + ReadFile(entry.path().string());
        return all;
    }
    // Runs the sheet; `act` works on it while it is open, then `button` ends it.
    INT_PTR Run(GrmkitOptionDialog& sheet, const std::function<void(GrmkitOptionDialog&)>& act,
                QDialogButtonBox::StandardButton button) {
        // DoModal blocks until the sheet closes, so the work is queued first and runs from the
        // sheet's own event loop, when its window exists. Capturing by reference is sound because
        // Run does not return before DoModal does.
        QTimer::singleShot(0, [&] {
            act(sheet);
            QTest::mouseClick(sheet.GetWidget()->findChild<QDialogButtonBox*>()->button(button), Qt::LeftButton);
        });
        return sheet.DoModal();
    }
    // On the button's indicator: a click beside a short text misses it.
    static void Click(QAbstractButton* button) {
        // A failed assertion here leaves only Click, so Run still presses the closing button and
        // the test does not hang in the open sheet.
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }
    static QTabWidget* Tabs(GrmkitOptionDialog& sheet) { return sheet.GetWidget()->findChild<QTabWidget*>(); }
    // Gives null for an id that is absent or is no button; States relies on this to skip gaps in
    // the id range.
    static QAbstractButton* Control(CPropertyPage& page, int id) {
        return qobject_cast<QAbstractButton*>(page.GetDlgItemWidget(id));
    }
    // Checked state of every control of every page, by id.
    static std::map<int, bool> States(GrmkitOptionDialog& sheet) {
        std::map<int, bool> states;
        for (int i = 0; i < 3; ++i) {
            // The tab is selected before its controls are read, because a page fills them only
            // when it is made.
            Tabs(sheet)->setCurrentIndex(i);
            CPropertyPage* page = sheet.GetPage(i);
            for (int id = 1000; id <= 1030; ++id)
                if (QAbstractButton* b = Control(*page, id)) states[id] = b->isChecked();
        }
        Tabs(sheet)->setCurrentIndex(0);
        return states;
    }

    // The sheet reaches this object through AfxGetApp(). Its name is the last part of the
    // profile's key, below the part given to SetRegistryKey.
    CWinApp app_{"PuppetVoice GreenroomKit"};
};

// Nothing is written beforehand, so each value comes from its default. The window is read inside
// the function and the results kept in locals, to be compared once the sheet has closed.
TEST_F(OptionSheet, FirstStartShowsTheDefaultsUnderItsTitles) {
    GrmkitOptionDialog sheet;
    sheet.LoadFromProfile();
    std::map<int, bool> states;
    QString caption;
    QStringList titles;
    EXPECT_EQ(Run(sheet, [&](GrmkitOptionDialog& s) {
        caption = s.GetWidget()->windowTitle();
        for (int i = 0; i < 3; ++i) titles << Tabs(s)->tabText(i);
        states = States(s);
        EXPECT_FALSE(s.GetWidget()->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Apply));
    }, QDialogButtonBox::Cancel), IDCANCEL);

    EXPECT_EQ(caption, "Options");
    EXPECT_EQ(titles, (QStringList{"Project", "Gallery", "Records"}));
    // Scale 1.0, no full paths, 128 pixels, list modes kept, arranged, the
    // gallery built, rows deleted without their files, a question first,
    // double-click action 0, all six tool-tip fields.
    const std::map<int, bool> expected = {
        {1000, true}, {1001, false}, {1002, false}, {1004, false},
        {1028, true}, {1029, false}, {1030, false}, {1003, true}, {1005, true}, {1019, true},
        {1007, true}, {1008, false}, {1009, true}, {1010, true}, {1011, false}, {1018, false},
        {1012, true}, {1013, true}, {1014, true}, {1015, true}, {1016, true}, {1017, true}};
    // Comparing whole maps also catches a missing or an extra button: the 22 entries are eleven
    // check boxes and the eleven buttons of four radio groups.
    EXPECT_EQ(states, expected);
}

// Dark pixels of a picture inside a rectangle: drawn text.
int InkIn(const QImage& picture, const QRect& rect) {
    int ink = 0;
    // QRect's bottom and right are the last pixels inside it, hence the inclusive bounds. The
    // rectangle must lie within the picture, which the caller checks first.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) ink += qGray(picture.pixel(x, y)) < 110;
    return ink;
}

TEST_F(OptionSheet, OpensShowingEveryPageWhole) {
    GrmkitOptionDialog sheet;
    sheet.LoadFromProfile();
    // Faults are gathered while the sheet is open and reported after it closes, so one run lists
    // them for all pages.
    std::vector<std::string> faults;
    int pages = 0;
    Run(sheet, [&](GrmkitOptionDialog& s) {
        QWidget* window = s.GetWidget();
        for (int i = 0; i < 3; ++i) {
            Tabs(s)->setCurrentIndex(i);
            QWidget* place = Tabs(s)->currentWidget();
            for (const std::string& fault : dialog_layout::Faults(place)) faults.push_back("page " + std::to_string(i) + ": " + fault);
            for (const std::string& fault : dialog_layout::Faults(window)) faults.push_back("sheet: " + fault);
            // As drawn: every text of the page shows in the sheet's picture.
            const QImage shot = window->grab().toImage();
            for (QAbstractButton* control : place->findChildren<QAbstractButton*>()) {
                // The picture is of the whole window, so the control's position is mapped into
                // window coordinates.
                const QRect rect(control->mapTo(window, QPoint(0, 0)), control->size());
                // The containment test comes first so that InkIn never reads a pixel outside the
                // picture.
                if (!shot.rect().contains(rect) || InkIn(shot, rect) == 0)
                    faults.push_back("page " + std::to_string(i) + ": " + control->text().toStdString() + " not drawn");
            }
            ++pages;
        }
    }, QDialogButtonBox::Cancel);
    // Shows that the queued function really went through all three tabs; without it an empty fault
    // list could mean that nothing was looked at.
    EXPECT_EQ(pages, 3);
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

TEST_F(OptionSheet, CancelLeavesTheHiveAndOkWritesTheFifteenValues) {
    // A value from another section gives the hive some content to compare and is read again at the
    // end, to show that saving options leaves it alone.
    app_.WriteProfileInt("Settings", "Main Frame ShowCmd", 3);
    const std::string before = UserHive();
    {
        GrmkitOptionDialog sheet;
        sheet.LoadFromProfile();
        EXPECT_EQ(Run(sheet, [&](GrmkitOptionDialog& s) {
            Click(Control(*s.GetPage(0), 1002));
        }, QDialogButtonBox::Cancel), IDCANCEL);
    }
    // The click on 1002 changed a control, but neither that nor Cancel may reach the registry.
    EXPECT_EQ(UserHive(), before);

    GrmkitOptionDialog sheet;
    sheet.LoadFromProfile();
    // The radio clicks pick places in their groups: 1002 gives 2, 1029 gives 1, 1008 gives 1 and
    // 1018 gives 2. The check boxes flip their defaults: 1004 goes from 0 to 1, 1019 and 1014 from
    // 1 to 0.
    ASSERT_EQ(Run(sheet, [&](GrmkitOptionDialog& s) {
        Click(Control(*s.GetPage(0), 1002));  // 0.6
        Click(Control(*s.GetPage(0), 1004));
        Tabs(s)->setCurrentIndex(1);
        Click(Control(*s.GetPage(1), 1029));  // 96
        Click(Control(*s.GetPage(1), 1019));
        Tabs(s)->setCurrentIndex(2);
        Click(Control(*s.GetPage(2), 1008));  // delete the file too
        Click(Control(*s.GetPage(2), 1018));  // preview only
        Click(Control(*s.GetPage(2), 1014));
    }, QDialogButtonBox::Ok), IDOK);
    // OK only brings the controls' values into the page members; this call is what writes them to
    // the profile.
    sheet.SaveToProfile();

    const std::map<std::string, int> expected = {
        {"OptionPercent", 2}, {"OptionConfigShowpath", 1}, {"OptionTnsize", 1},
        {"OptionConfigListmode", 1}, {"OptionConfigAutoarrange", 1}, {"OptionConfigBuilddb", 0},
        {"OptionDelItem", 1}, {"OptionDelAskbox", 1}, {"OptionDclkExecstudio", 2},
        {"OptionTtoCategory", 1}, {"OptionTtoFilesize", 1}, {"OptionTtoFiletime", 0},
        {"OptionTtoTitle", 1}, {"OptionTtoAuthor", 1}, {"OptionTtoCompany", 1}};
    // The fallback -7 matches no expected value, so an entry that was never written fails instead
    // of passing as its default.
    for (const auto& [name, value] : expected)
        EXPECT_EQ(static_cast<int>(app_.GetProfileInt("Options", name.c_str(), -7)), value) << name;
    // Every one is in the user's registry, as a double word.
    const std::string hive = UserHive();
    for (const auto& [name, value] : expected)
        EXPECT_NE(hive.find("\"" + name + "\"=dword:"), std::string::npos) << name;
    EXPECT_EQ(app_.GetProfileInt("Settings", "Main Frame ShowCmd", 0), 3u);

    // The next run shows what was stored.
    GrmkitOptionDialog again;
    // A new sheet's members start at 0, 0 and 1 for the three values checked, so reading 2, 2 and
    // 0 proves they came from the profile.
    again.LoadFromProfile();
    EXPECT_EQ(again.m_prjOption.m_nPercent, 2);
    EXPECT_EQ(again.m_recordOption.m_nDclkExecStudio, 2);
    EXPECT_EQ(again.m_dbviewOption.m_bBuildDb, 0);
}

}  // namespace
