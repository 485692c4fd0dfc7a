// The query dialog on the program's resource library and a registry of its
// own, filled in through its real edits, combos, radios and check boxes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "GalleryQuery.h"
#include "PvrtResources.h"
#include "QtTestApp.h"
#include "QueryDialog.h"
#include "RegistryFixture.h"
#include "RegistryKey.h"
#include "ResourceIds.h"
#include "WinApp.h"

namespace {

using Act = std::function<void(QueryDialog&)>;

// Drives a real modal dialog and then reads back what it stored. Settings one dialog stores are
// still there for the next dialog of the same test, and several tests build on that.
class QueryDialogTest : public RegistryFixture {
protected:
    void SetUp() override {
        // The application object has to exist before a widget is made, and the dialog templates
        // before a dialog is. A failed assertion in SetUp makes gtest skip the test body.
        RegistryFixture::SetUp();
        TestApp();
        ASSERT_TRUE(PvrtResources());
    }

    // Runs a dialog; `act` fills it in, then OK (or Cancel) ends it.
    static INT_PTR Run(QueryDialog& dialog, const Act& act, int button = IDOK) {
        // DoModal blocks until the dialog ends, so the work is queued first and runs inside the
        // dialog's own event loop. The captures by reference hold because DoModal returns only
        // after the click made here. Without that click the test would hang.
        QTimer::singleShot(0, [&] {
            act(dialog);
            QTest::mouseClick(Button(dialog, button), Qt::LeftButton);
        });
        return dialog.DoModal();
    }
    // Null when the control is missing or is no button.
    static QAbstractButton* Button(CWnd& wnd, int id) {
        return qobject_cast<QAbstractButton*>(wnd.GetDlgItemWidget(id));
    }
    static void Click(CWnd& wnd, int id) {
        QAbstractButton* b = Button(wnd, id);
        ASSERT_TRUE(b);
        // The click lands 6 pixels from the left edge, on the mark of a check box or radio. Qt
        // ignores clicks beside the mark and label, and the middle of a wide control with a short
        // text may be such a place.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    static void Type(CWnd& page, int id, const QString& text) {
        auto* edit = qobject_cast<QLineEdit*>(page.GetDlgItemWidget(id));
        ASSERT_TRUE(edit);
        // With the old text selected, the first key replaces it; otherwise the new text would be
        // added to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // Steps a combo down `steps` items with the arrow key, as a user does.
    static void Choose(CWnd& page, int id, int steps) {
        auto* combo = qobject_cast<QComboBox*>(page.GetDlgItemWidget(id));
        ASSERT_TRUE(combo);
        // The steps count from the item that is current, not from the top of the list, so the
        // numbers in the cases hold for a combo still at its starting item.
        for (int i = 0; i < steps; ++i) QTest::keyClick(combo, Qt::Key_Down);
    }
    static QueryFilePage& File(QueryDialog& d) { return *d.GetTabCtrl().GetFilePage(); }
    static QueryContentPage& Content(QueryDialog& d) {
        // The content page is brought to the front before keys are sent to it. File() does not
        // switch back, so the cases fill in the file page first.
        d.GetWidget()->findChild<QTabBar*>()->setCurrentIndex(1);
        return *d.GetTabCtrl().GetContentPage();
    }

    // "<missing>" keeps an absent key or value apart from one stored as an empty text, which the
    // tests expect for "PVPSQL".
    static std::string Text(const char* name) {
        RegistryKey key;
        char buffer[2048] = {};
        if (!key.Open(HKEY_CURRENT_USER, kQuerySettingKey) || !key.QueryString(name, buffer, sizeof buffer))
            return "<missing>";
        return buffer;
    }
    // -1 stands for an absent key or value; the numbers the tests expect from a dialog are 0, 1
    // and 2.
    static long Dword(const char* name) {
        RegistryKey key;
        DWORD value = 0;
        if (!key.Open(HKEY_CURRENT_USER, kQuerySettingKey) || !key.QueryDword(name, value)) return -1;
        return static_cast<long>(value);
    }
    static void Store(const char* name, const char* text) {
        RegistryKey::CreateKey(HKEY_CURRENT_USER, kQuerySettingKey, "");
        RegistryKey key;
        ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, kQuerySettingKey));
        key.SetString(name, text);
    }
};

// One way to fill in the dialog and the exact texts it must give. `where` is checked twice, as the
// dialog's result and as the stored "QuerySQL"; an empty `projects` also means that "HDPHAP" is 0.
struct WhereCase {
    const char* name;
    Act act;
    const char* where;
    const char* projects;  // "PVPSQL"
};

TEST_F(QueryDialogTest, BuildsTheWhereTextsFromWhatWasTyped) {
    // The comparison is exact to the blank: clauses on size and dates begin with a space, those
    // from the content page follow the closing quote directly, and both leave a space at the end.
    const WhereCase cases[] = {
        {"all empty", [](QueryDialog&) {}, R"([filename] Like "*.*")", ""},
        {"name and size",
         [](QueryDialog& d) {
             Type(File(d), IDC_QUERY_NAME, "ab");
             // Three steps down choose ">". The typed 5 is multiplied by 1000 and appears as 5000.
             Choose(File(d), IDC_QUERY_SIZECMP, 3);
             Type(File(d), IDC_QUERY_SIZE, "5");
         },
         R"([filename] Like "ab*" AND [size] > 5000 )", ""},
        {"size past the int range is held at its end, then times 1000",
         [](QueryDialog& d) {
             Choose(File(d), IDC_QUERY_SIZECMP, 1);
             // The leading space is skipped and the x ends the number. 99999999999 is held at
             // 2147483647, and times 1000 that gives 2147483647000, so the product needs more than
             // 32 bits.
             Type(File(d), IDC_QUERY_SIZE, " 99999999999x");
         },
         R"([filename] Like "*.*" AND [size] = 2147483647000 )", ""},
        {"negative size below",
         [](QueryDialog& d) {
             Choose(File(d), IDC_QUERY_SIZECMP, 2);
             // The sign survives the multiplication: -3 becomes -3000.
             Type(File(d), IDC_QUERY_SIZE, "-3");
         },
         R"([filename] Like "*.*" AND [size] < -3000 )", ""},
        {"keyword with OR alone",
         [](QueryDialog& d) {
             Type(Content(d), IDC_QUERY_KEYWORD, "x");
             Choose(Content(d), IDC_QUERY_KEYWORD_OP, 1);
         },
         R"([filename] Like "*.*"OR [keyword] Like "x*" )", ""},
        {"quotes doubled",
         [](QueryDialog& d) {
             Type(File(d), IDC_QUERY_NAME, "a\"b");
             // Each typed quote is written twice inside the quoted pattern: "q" gives an opening
             // quote, two quotes, q, two quotes, the star and the closing quote.
             Type(Content(d), IDC_QUERY_TITLE, "\"q\"");
             Choose(Content(d), IDC_QUERY_TITLE_OP, 2);
         },
         R"([filename] Like "a""b*"AND NOT [title] Like """q""*" )", ""},
        {"modification dates",
         [](QueryDialog& d) {
             // The second step selects the modification time. The dates are written month first
             // between # marks, so 9 March 2024 becomes #03/09/2024#.
             Choose(File(d), IDC_QUERY_DATEKIND, 2);
             File(d).m_from.SetTime(QDate(2024, 3, 9));
             File(d).m_to.SetTime(QDate(2025, 12, 31));
         },
         R"([filename] Like "*.*" AND [date] > #03/09/2024# AND [date] < #12/31/2025# )", ""},
        {"category 0 by id in the packs, by name in the projects",
         [](QueryDialog& d) {
             Type(File(d), IDC_QUERY_NAME, "he\"ad");
             // The author is matched as a beginning, "Kim*", in the packs but as the whole "Kim"
             // in the projects, while the name keeps its star in both.
             Type(Content(d), IDC_QUERY_AUTHOR, "Kim");
             Choose(Content(d), IDC_QUERY_CATEGORY, 1);
             Click(d, IDC_QUERY_FINDPROJECTS);
         },
         R"([filename] Like "he""ad*"AND [author] Like "Kim*" AND [categoryid] = 0 )",
         R"x([hdpname] Like "he""ad*"AND [hdpauthor] Like "Kim" AND [hdpcategory] = "(None)" )x"},
        {"animation packs, category 3 by id in the projects",
         [](QueryDialog& d) {
             Click(d, IDC_QUERY_HAP);
             // The category's id is one less than the steps taken, as the starting item means no
             // condition: four steps give id 3, and one step in the case before gives id 0.
             Choose(Content(d), IDC_QUERY_CATEGORY, 4);
             Choose(Content(d), IDC_QUERY_CATEGORY_OP, 1);
             Click(d, IDC_QUERY_FINDPROJECTS);
         },
         R"([filename] Like "*.*"OR [categoryid] = 3 )", R"([filename] Like "*.*" OR [hapcategoryid] = 3 )"},
    };
    for (const WhereCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The dialog is new but the registry is not: the stored kind carries over from case to
        // case. A case added after the animation pack one would open on that kind unless it clicks
        // another.
        QueryDialog dialog;
        ASSERT_EQ(Run(dialog, c.act), IDOK);
        EXPECT_EQ(dialog.GetWhereText().toStdString(), c.where);
        EXPECT_EQ(Text("QuerySQL"), c.where);
        EXPECT_EQ(Text("PVPSQL"), c.projects);
        EXPECT_EQ(Dword("HDPHAP"), *c.projects ? 1 : 0);
        // Both texts are in the dialect the gallery runs, over their tables.
        EXPECT_NO_THROW(GalleryQuery::Where(static_cast<GalleryFileType>(dialog.GetKind()), c.where));
        if (*c.projects) {
            EXPECT_NO_THROW(GalleryQuery::Where(FILETYPE_PVP, c.projects));
        }
    }
}

// Three dialogs in a row on one registry: the first stores a query, the second narrows it, and the
// third changes the kind after asking to narrow.
TEST_F(QueryDialogTest, KeepsTheKindAndNarrowsOnlyTheSameKind) {
    {
        QueryDialog first;  // first use: head definition packs, no narrowing
        ASSERT_EQ(Run(first,
                      [](QueryDialog& d) {
                          EXPECT_TRUE(Button(d, IDC_QUERY_HDP)->isChecked());
                          // Nothing is stored yet, so there is no query to narrow.
                          EXPECT_FALSE(Button(d, IDC_QUERY_NARROW)->isEnabled());
                          EXPECT_TRUE(Button(d, IDC_QUERY_FINDPROJECTS)->isEnabled());
                          Click(d, IDC_QUERY_HAP);
                          Type(File(d), IDC_QUERY_NAME, "one");
                          Click(d, IDC_QUERY_FINDPROJECTS);
                      }),
                  IDOK);
        EXPECT_EQ(first.GetKind(), FILETYPE_HAP);
    }
    EXPECT_EQ(Dword("QueryType"), 2);
    // The typed name becomes a condition on [hapname] here, the projects' column for the name of
    // their animation pack, and one on [filename] in the packs' own text.
    EXPECT_EQ(Text("PVPSQL"), R"([hapname] Like "one*")");
    // The four values stand in the user's hive file itself, under their key.
    const std::string hive = ReadFile(userDir_ + "/user.reg");
    // The search for the values starts at this section's position, so an equal line in an earlier
    // section cannot satisfy it. In the file the quotes inside a text are escaped with
    // backslashes.
    const size_t key = hive.find("[HKEY_CURRENT_USER\\Software\\Morvantis\\PuppetVoice GreenroomKit\\SQLSetting]\n");
    ASSERT_NE(key, std::string::npos) << hive;
    for (const char* line : {"\"QueryType\"=dword:00000002\n", R"("QuerySQL"="[filename] Like \"one*\"")" "\n",
                             "\"HDPHAP\"=dword:00000001\n", R"("PVPSQL"="[hapname] Like \"one*\"")" "\n"}) {
        EXPECT_NE(hive.find(line, key), std::string::npos) << line << hive;
    }

    QueryDialog second;
    ASSERT_EQ(Run(second,
                  [](QueryDialog& d) {
                      EXPECT_TRUE(Button(d, IDC_QUERY_HAP)->isChecked());
                      EXPECT_TRUE(Button(d, IDC_QUERY_NARROW)->isEnabled());
                      Click(d, IDC_QUERY_NARROW);
                      // Both boxes start unchecked in a new dialog, so one click turns each on;
                      // the first dialog's mark is not remembered.
                      Click(d, IDC_QUERY_FINDPROJECTS);
                      Type(File(d), IDC_QUERY_NAME, "two");
                  }),
              IDOK);
    // The new condition comes first and the stored one is joined to it with AND. The project text
    // is narrowed in the same way, by its own stored text.
    EXPECT_EQ(second.GetWhereText().toStdString(), R"([filename] Like "two*" AND [filename] Like "one*")");
    EXPECT_EQ(Text("PVPSQL"), R"([hapname] Like "two*" AND [hapname] Like "one*")");

    // Another kind than the stored one: narrowing is disabled, its mark kept,
    // and nothing is appended; projects drop the project query though 1110
    // is still checked.
    QueryDialog third;
    ASSERT_EQ(Run(third,
                  [](QueryDialog& d) {
                      // The boxes are marked while the stored kind is still selected, because a
                      // disabled box would ignore the click. Only then does the change of kind
                      // disable them.
                      Click(d, IDC_QUERY_NARROW);
                      Click(d, IDC_QUERY_FINDPROJECTS);
                      Click(d, IDC_QUERY_PVP);
                      EXPECT_FALSE(Button(d, IDC_QUERY_NARROW)->isEnabled());
                      EXPECT_TRUE(Button(d, IDC_QUERY_NARROW)->isChecked());
                      EXPECT_FALSE(Button(d, IDC_QUERY_FINDPROJECTS)->isEnabled());
                      EXPECT_TRUE(Button(d, IDC_QUERY_FINDPROJECTS)->isChecked());
                  }),
              IDOK);
    EXPECT_EQ(third.GetKind(), FILETYPE_PVP);
    EXPECT_EQ(third.GetWhereText().toStdString(), R"([filename] Like "*.*")");
    EXPECT_EQ(Dword("HDPHAP"), 0);
    // OK overwrites the older project text with an empty one. Left in place, it would be listed
    // again with the next pack query.
    EXPECT_EQ(Text("PVPSQL"), "");
}

TEST_F(QueryDialogTest, AStoredKindOutOfRangeActsAsFirstUseAndCancelStoresNothing) {
    RegistryKey::CreateKey(HKEY_CURRENT_USER, kQuerySettingKey, "");
    {
        RegistryKey key;
        ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, kQuerySettingKey));
        // The kinds the tests use are 0, 1 and 2, so 7 selects none of them. The dialog falls back
        // to head definition packs and offers no narrowing.
        key.SetDword("QueryType", 7);
    }
    QueryDialog dialog;
    EXPECT_EQ(Run(dialog,
                  [](QueryDialog& d) {
                      EXPECT_TRUE(Button(d, IDC_QUERY_HDP)->isChecked());
                      EXPECT_FALSE(Button(d, IDC_QUERY_NARROW)->isEnabled());
                      EXPECT_TRUE(Button(d, IDC_QUERY_FINDPROJECTS)->isEnabled());
                  },
                  IDCANCEL),
              IDCANCEL);
    // Opening the dialog does not correct the stored 7, and Cancel leaves it there.
    EXPECT_EQ(Dword("QueryType"), 7);
    EXPECT_EQ(Text("QuerySQL"), "<missing>");
}

TEST_F(QueryDialogTest, PagesLeaveFivePixelsBelowTheTabs) {
    QueryDialog dialog;
    Run(dialog,
        [](QueryDialog& d) {
            auto* tabs = d.GetWidget()->findChild<QTabBar*>();
            ASSERT_TRUE(tabs);
            const QRect item = tabs->tabRect(0);
            // Both pages are children of the tab bar itself, so their geometry is in its
            // coordinates and can be compared with the tab's rectangle directly.
            for (QWidget* page : {File(d).GetWidget(), Content(d).GetWidget()}) {
                EXPECT_EQ(page->parentWidget(), tabs);
                const QRect placed = page->geometry();
                // QRect's bottom() and right() lie inside the rectangle, so adding 1 gives the
                // first row or column outside. If the tab ended at row 19 and the page began at
                // 25, the gap would be 25 - 20 = 5.
                EXPECT_EQ(placed.top() - (item.bottom() + 1), 5);  // rows between the tab and the page
                EXPECT_EQ(placed.left(), item.left());
                EXPECT_EQ(tabs->width() - (placed.right() + 1), 1);
                EXPECT_EQ(tabs->height() - (placed.bottom() + 1), 1);
            }
        },
        IDCANCEL);
}

TEST_F(QueryDialogTest, DatePickersFollowTheDateKindAndTheSpinStaysInRange) {
    QueryDialog dialog;
    Run(dialog,
        [](QueryDialog& d) {
            QueryFilePage& page = File(d);
            QWidget* from = page.GetDlgItemWidget(IDC_QUERY_DATEFROM);
            EXPECT_FALSE(from->isEnabled());
            // One step off the starting item gives the dates a meaning, and both pickers become
            // usable together.
            Choose(page, IDC_QUERY_DATEKIND, 1);
            EXPECT_TRUE(from->isEnabled());
            EXPECT_TRUE(page.GetDlgItemWidget(IDC_QUERY_DATETO)->isEnabled());
            Type(page, IDC_QUERY_SIZE, "32766");
            // The spin continues from the typed number: the first step takes 32766 to 32767, and
            // the second must leave it there. The edit and the spin are then read separately to
            // show that they agree.
            page.m_spin.Step(1);
            page.m_spin.Step(1);
            EXPECT_EQ(page.GetDlgItemText(IDC_QUERY_SIZE).toStdString(), "32767");
            EXPECT_EQ(page.m_spin.GetPos32(), 32767);
        },
        IDCANCEL);
}

// Keeps the HTML Help calls the program's dialogs make.
class HelpRecordingApp : public CWinApp {
public:
    // Overrides the call that would open the help window and reports success, so the dialog
    // carries on as if help had opened.
    BOOL HtmlHelp(CWnd* caller, const QString& helpFile, UINT command, UINT_PTR data) override {
        calls.push_back({caller, helpFile, command, data});
        return TRUE;
    }
    struct Call {
        CWnd* caller;
        QString helpFile;
        UINT command;
        UINT_PTR data;
    };
    std::vector<Call> calls;
};

TEST_F(QueryDialogTest, HelpOpensTheHelpFilesPageOfTheDialog) {
    // The dialog is never handed this object. As in MFC, constructing a CWinApp makes it the
    // program's application, so it has to exist before the help button is clicked.
    HelpRecordingApp app;
    QueryDialog dialog;
    Run(dialog, [](QueryDialog& d) { Click(d, IDC_QUERY_HELP); }, IDCANCEL);
    // Fatal on purpose of the index: the lines below read calls[0].
    ASSERT_EQ(app.calls.size(), 1u);
    EXPECT_EQ(app.calls[0].caller, &dialog);
    EXPECT_EQ(app.calls[0].helpFile, QCoreApplication::applicationDirPath() + "/PuppetVoice.chm");
    EXPECT_EQ(app.calls[0].command, HH_HELP_CONTEXT);
    EXPECT_EQ(app.calls[0].data, 100u);
}

}  // namespace
