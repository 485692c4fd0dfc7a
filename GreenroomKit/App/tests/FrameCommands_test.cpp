// Every command of the main frame driven once the way a person gives it:
// through its menu item, its toolbar button or its accelerator, after its
// command-UI rule was asked as a menu asks it when it opens. A table of each
// command, the way it is given and what can be seen after it.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QDockWidget>
#include <QMenu>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QHelpEvent>
#include <functional>

#include "AppTestbed.h"
#include "FileContentBar.h"
#include "GalleryMessages.h"
#include "ProjectWindowDialog.h"
#include "GalleryListPage.h"
#include "GalleryDbHelper.h"
#include "GalleryTabCtrl.h"
#include "HelpViewer.h"
#include "ListViewTypes.h"
#include "ListViewWidget.h"
#include "OptionDialog.h"
#include "RegistryKey.h"
#include "ProjectWindowBar.h"
#include "QueryResultDialog.h"
#include "ShowQuery.h"
#include "ResourceIds.h"

namespace {

class FrameCommands : public AppTestbed {
protected:
    void SetUp() override {
        AppTestbed::SetUp();
        fs::create_directories(dir_ / "bin");
        browser_ = std::make_unique<RecordingPrograms>(dir_ / "bin");
        browser_->Make("xdg-open");
        path_ = getenv("PATH") ? getenv("PATH") : "";
        setenv("PATH", ((dir_ / "bin").string() + ":" + path_).c_str(), 1);
        anna_ = dir_ / "files" / "Anna.hdp";
        fs::copy_file(kStage / "Default" / "Male.hdx", anna_);
        frame_ = Start();
        ASSERT_NE(frame_, nullptr);
    }
    void TearDown() override {
        setenv("PATH", path_.c_str(), 1);
        CHelpViewer::CloseAll();
        AppTestbed::TearDown();
    }

    QAction* MenuAction(UINT id) { return frame_->FindMenuItem(id); }
    // Opens the menu that holds the item (its items are brought up to date).
    QAction* Open(UINT id) {
        QAction* action = MenuAction(id);
        if (!action) return nullptr;
        for (QWidget* w : action->associatedWidgets()) {
            if (auto* menu = qobject_cast<QMenu*>(w)) emit menu->aboutToShow();
        }
        return action;
    }
    bool Enabled(UINT id) {
        QAction* action = Open(id);
        return action && action->isEnabled();
    }
    bool Checked(UINT id) {
        QAction* action = Open(id);
        return action && action->isCheckable() && action->isChecked();
    }
    void Menu(UINT id) {
        QAction* action = Open(id);
        ASSERT_NE(action, nullptr) << id;
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(frame_->GetWidget(), static_cast<Qt::Key>(key), modifiers);
    }
    void Button(UINT id) {
        QToolBar* bar = frame_->GetMainToolBar().GetToolBar();
        for (QToolButton* button : bar->findChildren<QToolButton*>()) {
            if (button->defaultAction() && button->defaultAction()->data().toUInt() == id) {
                frame_->OnIdleUpdateCmdUI();
                ASSERT_TRUE(button->isEnabled()) << id;
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        FAIL() << "no button " << id;
    }
    // The head pack comes into the gallery.
    void AddAnna() {
        frame_->GetGalleryView()->AddOrRefreshItem(FILETYPE_HDP, anna_.string());
        ASSERT_TRUE(QTest::qWaitFor([&] { return Rows() == 1; }, 3000));
    }
    // Selects the head pack in its page as a click would.
    void SelectAnna() {
        if (Rows() == 0) AddAnna();
        GalleryListPage* page = frame_->GetGalleryView()->GetDialog().GetTabCtrl().GetPage(PAGE_HDP);
        ASSERT_NE(page, nullptr);
        page->GetList().SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame_->HasSelection(PAGE_HDP); }, 3000));
    }
    std::vector<std::string> Studio() { return studio_->Arguments(); }
    int Rows() {
        return std::stoi(Output("sqlite3 '" + Database() + "' \"SELECT count(*) FROM HDP\""));
    }

    CGreenroomKitFrame* frame_ = nullptr;
    std::unique_ptr<RecordingPrograms> browser_;
    std::string path_;
    fs::path anna_;
};

using Strings = std::vector<std::string>;

TEST_F(FrameCommands, StudioCommandsHandOverTheirSwitches) {
    Menu(ID_NEW_PVP);
    EXPECT_EQ(Studio(), (Strings{"-pvp", "-default"}));
    Menu(ID_NEW_HDP);
    EXPECT_EQ(Studio(), (Strings{"-hdp", "-default"}));
    Menu(ID_NEW_HAP);
    EXPECT_EQ(Studio(), (Strings{"-hap", "-default"}));

    // Edit in Studio needs a selection; the new-file command follows the page.
    EXPECT_FALSE(Enabled(ID_ITEM_EDIT));
    SelectAnna();
    EXPECT_TRUE(Enabled(ID_ITEM_EDIT));
    Menu(ID_ITEM_EDIT);
    EXPECT_EQ(Studio(), (Strings{anna_.string(), "-hdp"}));
    Key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(Studio(), (Strings{"-hdp", "-default"}));
    Menu(ID_SELECT_PAGE_FIRST + PAGE_HAP);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame_->GetCurrentView() == PAGE_HAP; }, 3000));
    EXPECT_TRUE(Checked(ID_SELECT_PAGE_FIRST + PAGE_HAP));
    EXPECT_FALSE(Checked(ID_SELECT_PAGE_FIRST + PAGE_HDP));
    Key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(Studio(), (Strings{"-hap", "-default"}));

    // The preview goes as a temporary project.
    EXPECT_TRUE(Enabled(ID_EDIT_PREVIEW));
    Menu(ID_EDIT_PREVIEW);
    const Strings preview = Studio();
    ASSERT_EQ(preview.size(), 4u);
    EXPECT_EQ(fs::path(preview[0]).extension(), ".pvp");
    EXPECT_EQ((Strings{preview.begin() + 1, preview.end()}), (Strings{"-pvp", "-default", "-temp"}));
}

TEST_F(FrameCommands, ViewCommandsChangeWhatIsShown) {
    const struct {
        UINT id;
        std::function<bool()> shown;
    } toggles[] = {
        {ID_QUERY_PANE, [&] { return frame_->IsQueryPaneShown() != FALSE; }},
        {ID_VIEW_PROJECT_WINDOW, [&] { return frame_->GetProjectWindowBar()->GetWidget()->isVisible(); }},
        {ID_VIEW_FILE_CONTENT, [&] { return frame_->GetFileContentBar()->GetWidget()->isVisible(); }},
    };
    for (const auto& t : toggles) {
        const bool before = t.shown();
        EXPECT_EQ(Checked(t.id), before) << t.id;
        Menu(t.id);
        EXPECT_NE(t.shown(), before) << t.id;
        EXPECT_EQ(Checked(t.id), !before) << t.id;
        Menu(t.id);
        EXPECT_EQ(t.shown(), before) << t.id;
    }

    // List modes by toolbar button, each with its radio mark.
    for (UINT id = ID_VIEW_MODE_FIRST; id <= ID_VIEW_MODE_LAST; ++id) {
        Button(id);
        EXPECT_EQ(frame_->GetListMode(PAGE_HDP), static_cast<int>(id - 33000));
        EXPECT_TRUE(Checked(id));
    }
    Menu(ID_VIEW_ARRANGE);

    // Sorting: the radio mark follows the page's order.
    for (UINT id = ID_SORT_FIRST; id <= ID_SORT_LAST; ++id) {
        Menu(id);
        EXPECT_TRUE(Checked(id)) << id;
    }

    // A category by menu: the combo shows it; by the combo: the view keeps it.
    QComboBox* combo = frame_->GetCategoryCombo().GetComboBox();
    const UINT second = ID_CATEGORY_FIRST + 2;
    const QString text = MenuAction(second)->text();
    Menu(second);
    EXPECT_TRUE(combo->currentText().startsWith(text, Qt::CaseInsensitive));
    EXPECT_TRUE(Checked(second));
    EXPECT_EQ(frame_->GetCategoryChoice(PAGE_HDP), combo->currentIndex());
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    EXPECT_EQ(frame_->GetCategoryChoice(PAGE_HDP), 0);
    EXPECT_TRUE(Checked(ID_CATEGORY_FIRST));

    // Refresh brings the page in line with the disk.
    AddAnna();
    fs::remove(anna_);
    Menu(ID_REFRESH_ALL);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Rows() == 0; }, 3000));
}

// Presses OK in each modal window that comes up while it lives.
class OkPresser {
public:
    OkPresser() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal->property("pvPressed").toBool()) return;
            for (auto* button : modal->findChildren<QPushButton*>()) {
                if (button->text().remove('&') != "OK") continue;
                modal->setProperty("pvPressed", true);
                QTimer::singleShot(0, button, [button] { button->click(); });
                return;
            }
        });
        timer_.start();
    }

private:
    QTimer timer_;
};

TEST_F(FrameCommands, QueryResultTipsReadTheDatabaseARebuildLeaves) {
    GalleryDbHelper::SetFixedDrivesForTest(std::vector<std::string>{(dir_ / "files").string()});
    AddAnna();
    ThumbListCtrl& results = frame_->GetQueryView()->GetResultDialog().GetList();
    auto tip = [&] {
        CRect rect;
        if (results.GetItemCount() != 1 || !results.GetItemRect(0, &rect, LVIR_BOUNDS)) return QString("no item");
        // The mouse comes from elsewhere: a tip shown before goes first.
        QWidget* viewport = results.GetListWidget()->viewport();
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(viewport, &leave);
        const QPoint at((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &help);
        QLabel* window = results.GetToolTipWindow();
        return window && window->isVisible() ? window->text() : QString("no tip");
    };
    OkPresser presser;
    Key(Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(results.GetItemCount(), 1);
    EXPECT_TRUE(tip().startsWith("Anna.hdp"));
    // The pane opens high enough for its status bar and a whole thumbnail.
    CRect cell;
    ASSERT_TRUE(results.GetItemRect(0, &cell, LVIR_BOUNDS));
    EXPECT_LE(cell.bottom, results.GetListWidget()->viewport()->height());
    QWidget* bar = frame_->GetQueryView()->GetResultDialog().GetStatusBar().GetWidget();
    EXPECT_GE(bar->height(), bar->sizeHint().height());
    EXPECT_TRUE(bar->isVisible());

    // Hidden while the gallery is rebuilt, shown again: the row's tip comes
    // from the new database.
    Menu(ID_QUERY_PANE);
    ASSERT_FALSE(frame_->IsQueryPaneShown());
    Menu(ID_REBUILD_DATABASE);
    Menu(ID_QUERY_PANE);
    ASSERT_TRUE(frame_->IsQueryPaneShown());
    EXPECT_TRUE(tip().startsWith("Anna.hdp")) << tip().toStdString();

    // Shown while a rebuild fails on its thumbnail back-up: the old database
    // is opened again, and the row's tip comes from that.
    Key(Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(results.GetItemCount(), 1);
    ASSERT_TRUE(fs::is_directory(dir_ / "data" / "Thumbnail"));
    fs::remove_all(dir_ / "data" / "Thumbnail.tmp");
    std::ofstream(dir_ / "data" / "Thumbnail.tmp") << "in the way";
    Menu(ID_REBUILD_DATABASE);
    ASSERT_NE(frame_->GetGalleryView()->GetDatabase(), nullptr);
    EXPECT_TRUE(tip().startsWith("Anna.hdp")) << tip().toStdString();
    GalleryDbHelper::SetFixedDrivesForTest(std::nullopt);
}

TEST_F(FrameCommands, DialogCommandsOpenTheirWindows) {
    ModalWatcher watcher;
    auto opened = [&](const std::string& title) {
        return !watcher.titles.empty() && watcher.titles.back() == title;
    };
    Key(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(watcher.titles.size(), 1u);
    Menu(ID_APP_ABOUT);
    EXPECT_EQ(watcher.titles.size(), 2u);
    Button(ID_OPTIONS);
    EXPECT_TRUE(opened("Options"));
    Button(ID_ITEM_ADD);
    EXPECT_EQ(watcher.titles.size(), 4u);
    Menu(ID_REBUILD_DATABASE);
    EXPECT_EQ(watcher.titles.size() + watcher.boxes.size(), 5u);

    // Properties: not for the untitled default project, then for the file.
    EXPECT_FALSE(Enabled(ID_ITEM_PROPERTIES));
    SelectAnna();
    const size_t before = watcher.titles.size();
    Menu(ID_ITEM_PROPERTIES);
    EXPECT_EQ(watcher.titles.size(), before + 1);
    Button(ID_ITEM_COPY);
    EXPECT_EQ(watcher.titles.size(), before + 2);
    Key(Qt::Key_Delete);
    EXPECT_GT(watcher.titles.size() + watcher.boxes.size(), before + 2);
    Key(Qt::Key_F2);
    ASSERT_TRUE(frame_->IsGalleryEditingLabel());
    // While the name is edited, Delete belongs to the edit field, not to
    // the frame's accelerator.
    const size_t shown = watcher.titles.size() + watcher.boxes.size();
    GalleryListPage* page = frame_->GetGalleryView()->GetDialog().GetTabCtrl().GetPage(PAGE_HDP);
    auto* field = page->GetList().GetListWidget()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::qWait(100);
    EXPECT_EQ(watcher.titles.size() + watcher.boxes.size(), shown);
    EXPECT_TRUE(frame_->IsGalleryEditingLabel());
    EXPECT_EQ(Rows(), 1);
}

TEST_F(FrameCommands, HelpAndTheWebSite) {
    Key(Qt::Key_F1);
    ASSERT_NE(CHelpViewer::Current(), nullptr);
    EXPECT_EQ(CHelpViewer::Current()->CurrentPage(), HelpPage::Contents);
    Menu(ID_HELP_INDEX);
    EXPECT_EQ(CHelpViewer::Current()->CurrentPage(), HelpPage::Index);
    Menu(ID_HELP_SEARCH);
    EXPECT_EQ(CHelpViewer::Current()->CurrentPage(), HelpPage::Search);
    EXPECT_EQ(CHelpViewer::Current()->SearchText(), "culture");
    EXPECT_FALSE(CHelpViewer::Current()->SearchStarted());
    Menu(ID_WEB_SITE);
    EXPECT_EQ(browser_->Arguments(), (Strings{"http://www.puppetvoice.example/"}));
}

TEST_F(FrameCommands, ShowCommandsPlayTheDefaultProject) {
    CProjectWindowBar* bar = frame_->GetProjectWindowBar();
    ASSERT_NE(bar, nullptr);
    for (UINT id : {ID_HEAD_LOCK, ID_ANIMATION_LOCK, ID_MUTE}) {
        EXPECT_FALSE(Checked(id)) << id;
        Menu(id);
        EXPECT_TRUE(Checked(id)) << id;
    }
    EXPECT_TRUE(bar->IsHeadLocked() && bar->IsAnimationLocked() && bar->IsMuted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Enabled(ID_PLAY); }, 5000));
    EXPECT_FALSE(Checked(ID_PLAY));
    Key(Qt::Key_F5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame_->IsModelPlaying() != 0; }, 3000));
    EXPECT_TRUE(Checked(ID_PLAY));
    EXPECT_FALSE(Enabled(ID_SPEECH_TEST));
    Menu(ID_STOP);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame_->IsModelPlaying() == 0; }, 3000));
    for (UINT id : {ID_SPEECH_TEST, ID_BLINK_TEST, ID_HEAD_MOTION_TEST}) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return Enabled(id); }, 3000)) << id;
        Menu(id);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Enabled(ID_SPEECH_TEST); }, 3000)) << id;
        Menu(ID_STOP);
    }
    // Exit closes the frame as its close box does.
    Menu(ID_APP_EXIT);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame_->GetWidget() || !frame_->GetWidget()->isVisible(); }, 3000));
}

}  // namespace

namespace {

TEST_F(FrameCommands, ToolTipsComeFromTheCommandStrings) {
    EXPECT_EQ(frame_->GetToolTipText(0), std::nullopt);
    EXPECT_EQ(frame_->GetToolTipText(ID_PLAY), "Play");
    EXPECT_EQ(frame_->GetToolTipText(IDS_LINK_FAILED), "The link could not be opened.");
    EXPECT_EQ(frame_->GetToolTipText(ID_NEW_CURRENT_FILE), "New head definition pack");
    Menu(ID_SELECT_PAGE_FIRST + PAGE_PVP);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame_->GetCurrentView() == PAGE_PVP; }, 3000));
    EXPECT_EQ(frame_->GetToolTipText(ID_NEW_CURRENT_FILE), "New project");

    // A toolbar button asks the frame when the tip is due.
    QToolBar* bar = frame_->GetMainToolBar().GetToolBar();
    for (QToolButton* button : bar->findChildren<QToolButton*>()) {
        if (!button->defaultAction() || button->defaultAction()->data().toUInt() != ID_QUERY) continue;
        QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(button, &tip);
        EXPECT_EQ(QToolTip::text(), "Query");
        return;
    }
    FAIL() << "no query button";
}

TEST_F(FrameCommands, PrivateMessagesOfThePanes) {
    // Each page remembers its category; a page change shows it again.
    QComboBox* combo = frame_->GetCategoryCombo().GetComboBox();
    Menu(ID_SELECT_PAGE_FIRST + PAGE_PVP);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame_->GetCurrentView() == PAGE_PVP; }, 3000));
    Menu(ID_CATEGORY_FIRST + 3);
    const int projectChoice = combo->currentIndex();
    Menu(ID_SELECT_PAGE_FIRST + PAGE_HDP);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame_->GetCurrentView() == PAGE_HDP; }, 3000));
    EXPECT_EQ(combo->currentIndex(), frame_->GetCategoryChoice(PAGE_HDP));
    EXPECT_NE(combo->currentIndex(), projectChoice);
    EXPECT_EQ(frame_->SendMessage(WM_GALLERY_PAGE_CHANGED, FILETYPE_PVP, 0), 0);
    EXPECT_EQ(frame_->GetCurrentView(), PAGE_PVP);
    EXPECT_EQ(combo->currentIndex(), projectChoice);
    // A type outside the three changes nothing.
    EXPECT_EQ(frame_->SendMessage(WM_GALLERY_PAGE_CHANGED, 7, 0), 0);
    EXPECT_EQ(frame_->GetCurrentView(), PAGE_PVP);

    // Double-click action 1: the properties of the file the selection opened.
    ModalWatcher watcher;
    SelectAnna();
    EXPECT_TRUE(frame_->GetWidget()->windowTitle().contains("Anna.hdp"));
    frame_->SetDoubleClickAction(1);
    EXPECT_EQ(frame_->SendMessage(WM_GALLERY_DBLCLK, FILETYPE_HDP, 0, anna_.string()), 0);
    EXPECT_EQ(watcher.titles, (Strings{"Properties"}));

    const struct {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        std::string path;
        LRESULT result;
    } replies[] = {
        {WM_PROJWIN_HEAD_LOCK, 0, 0, "", 0},
        {WM_PROJWIN_ANIMATION_LOCK, 0, 0, "", 0},
        {WM_GALLERY_RESERVED, 0, 0, "", 0},
        {WM_GALLERY_SELECT, 5, 0, anna_.string(), -1},
        {WM_GALLERY_EDIT_FILE, FILETYPE_HDP, 0, "", -1},
        {WM_GALLERY_VIEW_MODE, 0, 4, "", 0},
        {WM_GALLERY_SELECTION_CLEARED, FILETYPE_HDP, 0, "", 0},
        {WM_GALLERY_LIST_EMPTIED, 0, 0, "", 0},
    };
    frame_->SetCurrentView(PAGE_HDP);
    for (const auto& r : replies)
        EXPECT_EQ(frame_->SendMessage(r.message, r.wParam, r.lParam, r.path), r.result) << std::hex << r.message;
    EXPECT_EQ(frame_->GetListMode(PAGE_HDP), 4);
    EXPECT_FALSE(frame_->HasSelection(PAGE_HDP));
    EXPECT_TRUE(frame_->IsUntitled());
    EXPECT_EQ(frame_->SendMessage(WM_GALLERY_CREATE_NEW, FILETYPE_HAP, 0), 0);
    EXPECT_EQ(Studio(), (Strings{"-hap", "-default"}));
}

}  // namespace

namespace {

TEST_F(FrameCommands, AboutTextsNameTheVersionAndTheLicensee) {
    auto [first, second] = CGreenroomKitFrame::AboutTexts();
    EXPECT_EQ(first.toStdString(),
              " GreenroomKit (1, 0, 0, 1)\n\nThis product is licensed to:\n\n\n\n"
              "Copyright (C) Morvantis. All rights reserved.");
    EXPECT_EQ(second.count('\n'), 2);
    RegistryKey::CreateKey(HKEY_LOCAL_MACHINE, "Software\\Morvantis\\PuppetVoice\\1.0", "");
    RegistryKey key;
    ASSERT_TRUE(key.Open(HKEY_LOCAL_MACHINE, "Software\\Morvantis\\PuppetVoice\\1.0"));
    key.SetString("USERNAME", "Ada Lovelace");
    key.SetString("COMPANY", "Analytical Engines");
    key.Close();
    first = CGreenroomKitFrame::AboutTexts().first;
    EXPECT_TRUE(first.contains("licensed to:\nAda Lovelace\nAnalytical Engines\n\n")) << first.toStdString();
}

TEST_F(FrameCommands, OptionsTakeEffectByTheirRules) {
    GrmkitOptionDialog options;
    options.LoadFromProfile();
    options.m_prjOption.m_nPercent = 2;
    options.m_dbviewOption.m_nTnSize = 2;
    options.m_dbviewOption.m_bAutoArrange = 0;
    options.m_recordOption.m_nDclkExecStudio = 2;
    options.m_recordOption.m_bTtoAuthor = 0;
    frame_->ApplyOptions(options);
    EXPECT_DOUBLE_EQ(frame_->GetBarScale(), 0.6);
    EXPECT_EQ(frame_->GetThumbnailSizeOption(), 2);
    EXPECT_FALSE(frame_->GetAutoArrange());
    EXPECT_EQ(frame_->GetDoubleClickAction(), 2);
    EXPECT_EQ(frame_->GetTooltips().author, 0);
    EXPECT_EQ(frame_->GetTooltips().title, 1);
    // A size outside the three keeps the option in force; a scale outside
    // them is 1.0.
    options.m_dbviewOption.m_nTnSize = 7;
    options.m_prjOption.m_nPercent = 9;
    frame_->ApplyOptions(options);
    EXPECT_EQ(frame_->GetThumbnailSizeOption(), 2);
    EXPECT_DOUBLE_EQ(frame_->GetBarScale(), 1.0);
}

}  // namespace
