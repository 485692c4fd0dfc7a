// Every command of the main frame driven once the way a person gives it:
// through its menu item, its toolbar button or its accelerator, after its
// command-UI rule was asked as a menu asks it when it opens. A table of each
// command, the way it is given and what can be seen after it.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <QDockWidget>
#include <QMenu>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QMessageBox>
#include <QTimer>
#include <QAbstractButton>
#include <QHelpEvent>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QLabel>
#include <QWindow>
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
#include "FileChangeNotice.h"
#include "PictureTag.h"
#include "ShowPackage.h"
#include "WindowChannel.h"
#include "OptionDialog.h"
#include "ProfileNames.h"
#include "RegistryKey.h"
#include "ProjectWindowBar.h"
#include "QueryResultDialog.h"
#include "ShowQuery.h"
#include "ResourceIds.h"
#include "QueryResultDialog.h"
#include "ShowQuery.h"

namespace {

constexpr int kWaitMs = 30000;  // for what must come: only a fault reaches it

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
    // Alt+letter on the active frame; the menu it opened, or nullptr when
    // none opened in time.
    QMenu* OpenMenuByKey(Qt::Key letter) {
        QWidget* window = frame_->GetWidget();
        window->activateWindow();
        if (!QTest::qWaitFor([&] { return window->isActiveWindow(); }, kWaitMs)) return nullptr;
        QTest::keyClick(window, letter, Qt::AltModifier);
        QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, kWaitMs);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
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
        ASSERT_TRUE(QTest::qWaitFor([&] { return Rows() == 1; }, kWaitMs))
            << "seen " << Rows() << " rows";
    }
    // Selects the head pack in its page as a click would.
    void SelectAnna() {
        if (Rows() == 0) AddAnna();
        GalleryListPage* page = frame_->GetGalleryView()->GetDialog().GetTabCtrl().GetPage(PAGE_HDP);
        ASSERT_NE(page, nullptr);
        page->GetList().SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame_->HasSelection(PAGE_HDP); }, kWaitMs));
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame_->GetCurrentView() == PAGE_HAP; }, kWaitMs))
        << "seen page " << frame_->GetCurrentView();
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return Rows() == 0; }, kWaitMs))
        << "seen " << Rows() << " rows";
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
    // The rebuilds scan the home folder too: one of the test's own.
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    fs::create_directories(dir_ / "home");
    setenv("HOME", (dir_ / "home").c_str(), 1);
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
    // is opened again and the results are cleared as after any rebuild; a
    // query finds the row in the reopened database, and its tip comes from it.
    Key(Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(results.GetItemCount(), 1);
    ASSERT_TRUE(fs::is_directory(dir_ / "data" / "Thumbnail"));
    fs::remove_all(dir_ / "data" / "Thumbnail.tmp");
    std::ofstream(dir_ / "data" / "Thumbnail.tmp") << "in the way";
    Menu(ID_REBUILD_DATABASE);
    ASSERT_NE(frame_->GetGalleryView()->GetDatabase(), nullptr);
    EXPECT_EQ(results.GetItemCount(), 0);
    Key(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(tip().startsWith("Anna.hdp")) << tip().toStdString();
    GalleryDbHelper::SetFixedDrivesForTest(std::nullopt);
    if (oldHome.empty()) unsetenv("HOME");
    else setenv("HOME", oldHome.c_str(), 1);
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
    QTest::keyClick(field, Qt::Key_Delete);  // an accelerator would run within the key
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

// Without a program to open it, the web site's item says which address
// could not be opened.
TEST_F(FrameCommands, TheWebSiteThatCannotBeOpenedNamesItsAddress) {
    setenv("PATH", (dir_ / "files").c_str(), 1);  // no xdg-open
    std::vector<std::string> texts;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            texts.push_back(box->text().toStdString());
            box->accept();
        }
    });
    watch.start(20);
    Menu(ID_WEB_SITE);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !texts.empty(); }, kWaitMs)) << "no box came";
    EXPECT_EQ(texts, (std::vector<std::string>{"The link could not be opened.\n\nhttp://www.puppetvoice.example/"}));
}

TEST_F(FrameCommands, TheAboutBoxLinksOpenTheWebSiteAndTheMailAddress) {
    std::vector<Strings> opened;
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || !box->isVisible()) return;
        clicker.stop();
        for (uint id : {1179u, 1180u}) {  // the first link, then the second
            for (QLabel* label : box->findChildren<QLabel*>()) {
                if (label->property("pvControlId").toUInt() != id) continue;
                QTest::mouseClick(label, Qt::LeftButton);
                opened.push_back(browser_->Arguments());
            }
        }
        box->close();
    });
    clicker.start(20);
    Menu(ID_APP_ABOUT);  // runs until the box is closed
    EXPECT_EQ(opened, (std::vector<Strings>{{"http://www.puppetvoice.example"},
                                            {"mailto:support@puppetvoice.example"}}));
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return Enabled(ID_PLAY); }, kWaitMs));
    EXPECT_FALSE(Checked(ID_PLAY));
    Key(Qt::Key_F5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame_->IsModelPlaying() != 0; }, kWaitMs));
    EXPECT_TRUE(Checked(ID_PLAY));
    EXPECT_FALSE(Enabled(ID_SPEECH_TEST));
    Menu(ID_STOP);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame_->IsModelPlaying() == 0; }, kWaitMs));
    for (UINT id : {ID_SPEECH_TEST, ID_BLINK_TEST, ID_HEAD_MOTION_TEST}) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return Enabled(id); }, kWaitMs)) << id;
        Menu(id);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Enabled(ID_SPEECH_TEST); }, kWaitMs)) << id;
        Menu(ID_STOP);
    }
    // Exit closes the frame as its close box does.
    Menu(ID_APP_EXIT);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !frame_->GetWidget() || !frame_->GetWidget()->isVisible(); }, kWaitMs));
}

}  // namespace

namespace {

// The control of a dialog built from its template, by its id.
template <class Control>
Control* DialogControl(QWidget* dialog, int id) {
    for (Control* control : dialog->findChildren<Control*>()) {
        if (control->property("pvControlId").toInt() == id) return control;
    }
    return nullptr;
}

// A person types into a dialog while it runs: `open` gives the command that
// shows it; once a modal window with that title is up, `type` acts on it and
// Escape closes it if it is still up. Any other modal window that comes up meanwhile is
// recorded and closed.
struct DialogSession {
    bool typed = false;
    std::vector<std::string> others;
};

DialogSession TypeInto(const QString& title, const std::function<void()>& open,
                       const std::function<void(QWidget*)>& type) {
    DialogSession session;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (modal->windowTitle() != title || session.typed) {
            if (modal->windowTitle() != title) {
                session.others.push_back(modal->windowTitle().toStdString());
                modal->close();
            }
            return;
        }
        session.typed = true;
        // The window system gives a new dialog the focus.
        modal->activateWindow();
        if (!QTest::qWaitFor([&] { return modal->isActiveWindow(); }, kWaitMs)) return;
        QPointer<QWidget> typedInto = modal;
        type(modal);
        if (typedInto && QApplication::activeModalWidget() == typedInto)
            QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Escape);
    });
    watch.start();
    open();
    return session;
}

// Every key the frame has an accelerator for, typed into a field.
void TypeAccelerators(QWidget* field) {
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_F1, Qt::NoModifier}, {Qt::Key_F2, Qt::NoModifier}, {Qt::Key_F5, Qt::NoModifier},
        {Qt::Key_N, Qt::ControlModifier}, {Qt::Key_Q, Qt::ControlModifier}, {Qt::Key_Delete, Qt::NoModifier}};
    for (const auto& [key, modifiers] : keys) QTest::keyClick(field, key, modifiers);
}

// The keys typed into each dialog reach its field; none of them runs one of
// the frame's commands (help, rename, play, the studio, a second query, the
// gallery's delete).
TEST_F(FrameCommands, DialogsKeepTheirKeys) {
    SelectAnna();
    // Clicks into a field and types as a person does.
    // The field is unlocked by its dialog's button first where it has one.
    auto editField = [](int id, const QString& typed, const QString& expected, int unlock = 0) {
        return [=](QWidget* dialog) {
            if (unlock) QTest::mouseClick(DialogControl<QAbstractButton>(dialog, unlock), Qt::LeftButton);
            auto* field = DialogControl<QLineEdit>(dialog, id);
            ASSERT_NE(field, nullptr) << id;
            QTest::mouseClick(field, Qt::LeftButton);
            ASSERT_TRUE(field->hasFocus());
            field->selectAll();
            QTest::keyClicks(field, typed);
            QTest::keyClick(field, Qt::Key_Home);
            TypeAccelerators(field);  // its Delete takes the first letter
            QTest::keyClick(field, Qt::Key_Delete);
            EXPECT_EQ(field->text(), expected) << id;
        };
    };
    auto checkBox = [](int id) {
        return [=](QWidget* dialog) {
            auto* box = DialogControl<QAbstractButton>(dialog, id);
            ASSERT_NE(box, nullptr) << id;
            box->setFocus();
            ASSERT_TRUE(box->hasFocus());
            const bool before = box->isChecked();
            TypeAccelerators(box);
            QTest::keyClick(box, Qt::Key_Space);
            EXPECT_NE(box->isChecked(), before) << id;
        };
    };
    const struct {
        QString title;
        std::function<void()> open;
        std::function<void(QWidget*)> type;
    } dialogs[] = {
        {"Options", [&] { Menu(ID_OPTIONS); }, checkBox(IDC_OPTION_SHOWPATH)},
        {"Query", [&] { Key(Qt::Key_Q, Qt::ControlModifier); }, editField(IDC_QUERY_NAME, "Anna", "na")},
        {"Properties", [&] { Menu(ID_ITEM_PROPERTIES); }, editField(IDC_PROP_AUTHOR, "Ada", "a", IDC_PROP_EDIT)},
        {"Delete", [&] { Key(Qt::Key_Delete); }, checkBox(IDC_DELETE_DONT_ASK)},
        {"Build the Gallery", [&] { Menu(ID_REBUILD_DATABASE); }, checkBox(IDC_SCAN_SUBFOLDERS)},
    };
    for (const auto& d : dialogs) {
        const DialogSession session = TypeInto(d.title, d.open, d.type);
        EXPECT_TRUE(session.typed) << d.title.toStdString();
        EXPECT_EQ(session.others, Strings{}) << d.title.toStdString();
        EXPECT_EQ(CHelpViewer::Current(), nullptr) << d.title.toStdString();
        EXPECT_FALSE(frame_->IsGalleryEditingLabel()) << d.title.toStdString();
        EXPECT_EQ(frame_->IsModelPlaying(), 0) << d.title.toStdString();
    }
    EXPECT_EQ(Rows(), 1);
    // The authoring program never started: a start now is its first.
    Menu(ID_NEW_HDP);
    EXPECT_EQ(Studio(), (Strings{"-hdp", "-default"}));
    EXPECT_EQ(studio_->Runs(), 1) << "the authoring program ran while a dialog was open";
}

// What the frame's accelerators would do, seen from outside: a window
// shown, a show playing, the studio started, the head pack gone.
struct FrameActions {
    size_t windows;
    int playing;
    int studioRuns;
    bool annaKept;
    int rows;
    int editingLabel;
    bool operator==(const FrameActions&) const = default;
};

// The help window is a window of its own: its search field and its index
// list keep every key, Delete with a file selected and deletes without a
// question included.
TEST_F(FrameCommands, TheHelpWindowKeepsItsKeys) {
    app_->WriteProfileInt(kSectionOptions, "OptionDelAskbox", 0);
    app_->WriteProfileInt(kSectionOptions, "OptionDelItem", 1);
    SelectAnna();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Enabled(ID_PLAY); }, kWaitMs));
    ModalWatcher watcher;
    auto seen = [&] {
        return FrameActions{watcher.titles.size() + watcher.boxes.size(), frame_->IsModelPlaying(),
                            studio_->Runs(), fs::exists(anna_), Rows(), frame_->IsGalleryEditingLabel()};
    };
    const FrameActions before = seen();
    Menu(ID_HELP_SEARCH);
    CHelpViewer* help = CHelpViewer::Current();
    ASSERT_NE(help, nullptr);
    auto* search = help->Engine()->searchEngine()->queryWidget()->findChild<QLineEdit*>();
    ASSERT_NE(search, nullptr);
    QWidget* index = help->Engine()->indexWidget();
    search->setFocus();
    QTest::keyClick(search, Qt::Key_End);
    QTest::keyClick(search, Qt::Key_Delete);  // alone first: the key that deleted the file
    EXPECT_EQ(seen(), before);
    search->setCursorPosition(0);
    for (QWidget* field : {static_cast<QWidget*>(search), index}) {
        field->setFocus();
        TypeAccelerators(field);
        EXPECT_EQ(seen(), before) << field->metaObject()->className();
    }
    EXPECT_EQ(search->text(), "ulture") << "the field's own Delete takes a letter";
    // Typed into the frame, the same Delete deletes the file.
    Key(Qt::Key_Delete);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fs::exists(anna_); }, kWaitMs));
}

// An open menu has the keyboard: the frame's keys do nothing while it is
// open and work again once it closed.
TEST_F(FrameCommands, AnOpenMenuKeepsTheKeys) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return Enabled(ID_PLAY); }, kWaitMs));
    ModalWatcher watcher;
    QMenu* menu = OpenMenuByKey(Qt::Key_V);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->menuAction()->text(), "&View");
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_F5, Qt::NoModifier}, {Qt::Key_Q, Qt::ControlModifier},
                                         {Qt::Key_N, Qt::ControlModifier}, {Qt::Key_F1, Qt::NoModifier}})
        QTest::keyClick(menu, key, modifiers);
    EXPECT_EQ(frame_->IsModelPlaying(), 0);
    EXPECT_EQ(watcher.titles, Strings{});
    EXPECT_EQ(studio_->Runs(), 0);
    EXPECT_EQ(CHelpViewer::Current(), nullptr);
    QTest::keyClick(menu, Qt::Key_Escape);
    if (QWidget* bar = QApplication::activePopupWidget()) QTest::keyClick(bar, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, kWaitMs));
    Key(Qt::Key_F5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame_->IsModelPlaying() != 0; }, kWaitMs));
}

// The frame's keys work wherever the focus is in it, the toolbar's category
// combo included.
TEST_F(FrameCommands, AcceleratorsReachTheFrameFromTheCategoryCombo) {
    QComboBox* combo = frame_->GetCategoryCombo().GetComboBox();
    frame_->GetWidget()->activateWindow();
    QTest::mouseClick(combo, Qt::LeftButton);
    if (QWidget* popup = QApplication::activePopupWidget()) QTest::keyClick(popup, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return combo->hasFocus(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Enabled(ID_PLAY); }, kWaitMs));
    QTest::keyClick(combo, Qt::Key_F5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame_->IsModelPlaying() != 0; }, kWaitMs));
    QTest::keyClick(combo, Qt::Key_F1);
    EXPECT_NE(CHelpViewer::Current(), nullptr);
}

// A lock is the button's own state: focus leaving the button keeps it, and
// the locked head stays when another head pack is selected.
TEST_F(FrameCommands, TheHeadLockHoldsWhenTheFocusMoves) {
    CProjectWindowDialog& dialog = frame_->GetProjectWindowBar()->GetDialog();
    CBitmapToggleButton* lock = dialog.GetHeadLock();
    ASSERT_NE(lock, nullptr);
    frame_->GetWidget()->activateWindow();
    QTest::mouseClick(lock, Qt::LeftButton);
    EXPECT_TRUE(Checked(ID_HEAD_LOCK));
    auto* tree = frame_->GetFileContentBar()->GetWidget()->findChild<QTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->hasFocus(); }, kWaitMs));
    QTest::keyClick(tree, Qt::Key_Tab);
    lock->repaint();  // the look is drawn from the state, never the state from the look
    EXPECT_TRUE(Checked(ID_HEAD_LOCK));
    EXPECT_TRUE(frame_->GetProjectWindowBar()->IsHeadLocked());
    EXPECT_EQ(lock->CurrentBitmap(), static_cast<uint32_t>(IDB_LOCK_PUSHED));

    const std::string head = frame_->GetHeadSourcePath();
    SelectAnna();
    EXPECT_TRUE(frame_->GetWidget()->windowTitle().contains("Anna.hdp"));
    EXPECT_EQ(frame_->GetHeadSourcePath(), head);
    EXPECT_TRUE(Checked(ID_HEAD_LOCK));
    // The next press releases it.
    QTest::mouseClick(lock, Qt::LeftButton);
    EXPECT_FALSE(Checked(ID_HEAD_LOCK));
}

// Deleting the last item with the head locked: the default project comes
// back around the locked head, which keeps its source, and the preview
// keeps its model (it plays and tests).
TEST_F(FrameCommands, TheDefaultProjectKeepsTheLockedHead) {
    SelectAnna();
    Menu(ID_HEAD_LOCK);
    ASSERT_TRUE(Checked(ID_HEAD_LOCK));
    const DialogSession deleting = TypeInto("Delete", [&] { Key(Qt::Key_Delete); }, [](QWidget* dialog) {
        QTest::mouseClick(DialogControl<QAbstractButton>(dialog, IDOK), Qt::LeftButton);
    });
    ASSERT_TRUE(deleting.typed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame_->IsUntitled() != FALSE; }, kWaitMs));
    EXPECT_EQ(Rows(), 0);
    EXPECT_TRUE(fs::exists(anna_));
    EXPECT_EQ(frame_->GetHeadSourcePath(), anna_.string());
    EXPECT_EQ(fs::path(frame_->GetAnimationSourcePath()).filename(), "Male.hax");
    EXPECT_TRUE(frame_->GetProjectWindowBar()->GetDialog().GetHeadPicture()->HasPicture());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Enabled(ID_PLAY); }, kWaitMs));
    EXPECT_TRUE(Enabled(ID_SPEECH_TEST));
    EXPECT_TRUE(Checked(ID_HEAD_LOCK));
}

// A rename of the open file: its new name shows in the title, the page's
// status bar and the File Content Window at once.
TEST_F(FrameCommands, TheOpenFileFollowsItsRename) {
    SelectAnna();
    GalleryListPage* page = frame_->GetGalleryView()->GetDialog().GetTabCtrl().GetPage(PAGE_HDP);
    Key(Qt::Key_F2);
    ASSERT_TRUE(frame_->IsGalleryEditingLabel());
    auto* field = page->GetList().GetListWidget()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    field->selectAll();
    QTest::keyClicks(field, "Bianca");
    QTest::keyClick(field, Qt::Key_Return);
    const fs::path renamed = anna_.parent_path() / "Bianca.hdp";
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(renamed); }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame_->GetWidget()->windowTitle().contains("Bianca.hdp"); }, kWaitMs))
        << frame_->GetWidget()->windowTitle().toStdString();
    EXPECT_EQ(page->GetStatusBar().GetPaneText(3).toStdString(), renamed.string());
    auto* tree = frame_->GetFileContentBar()->GetWidget()->findChild<QTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    ASSERT_GT(tree->topLevelItemCount(), 0);
    EXPECT_TRUE(tree->topLevelItem(0)->text(0).contains("Bianca.hdp")) << tree->topLevelItem(0)->text(0).toStdString();
    EXPECT_EQ(frame_->GetHeadSourcePath(), renamed.string());
}

// Alt+E opens the Edit menu; the Project Window's edit button has a key
// of its own, which hands the preview to the studio.
TEST_F(FrameCommands, TheEditMenuAndTheEditButtonHaveKeysOfTheirOwn) {
    QMenu* menu = OpenMenuByKey(Qt::Key_E);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->menuAction()->text(), "&Edit");
    QTest::keyClick(menu, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, kWaitMs));

    Key(Qt::Key_D, Qt::AltModifier);
    // The button's key clicks it as the mouse would, a moment later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(dir_ / "done"); }, kWaitMs));
    const Strings preview = Studio();
    ASSERT_EQ(preview.size(), 4u);
    EXPECT_EQ((Strings{preview.begin() + 1, preview.end()}), (Strings{"-pvp", "-default", "-temp"}));
}

// A button of a dialog by its text, clicked as the mouse does.
void ClickButton(QWidget* dialog, const QString& text) {
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->text() == text && button->isVisible()) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    ADD_FAILURE() << "no button " << text.toStdString();
}

// The query dialog that `open` shows, a name typed into it, then OK.
DialogSession QueryByName(const std::function<void()>& open, const char* text) {
    return TypeInto("Query", open, [text](QWidget* dialog) {
        auto* name = DialogControl<QLineEdit>(dialog, IDC_QUERY_NAME);
        ASSERT_NE(name, nullptr);
        QTest::mouseClick(name, Qt::LeftButton);
        QTest::keyClicks(name, text);
        ClickButton(dialog, "OK");
    });
}

// The query's OK: the result pane shows, with the rows the gallery database
// holds for the query.
TEST_F(FrameCommands, AQueryShowsItsRowsInTheResultPane) {
    AddAnna();
    const fs::path bert = dir_ / "files" / "Bert.hdp";
    fs::copy_file(kStage / "Default" / "Male.hdx", bert);
    frame_->GetGalleryView()->AddOrRefreshItem(FILETYPE_HDP, bert.string());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Rows() == 2; }, kWaitMs));
    ASSERT_FALSE(frame_->IsQueryPaneShown());

    const DialogSession query = QueryByName([&] { Key(Qt::Key_Q, Qt::ControlModifier); }, "Ann");
    ASSERT_TRUE(query.typed);
    EXPECT_TRUE(frame_->IsQueryPaneShown());
    EXPECT_TRUE(Checked(ID_QUERY_PANE));
    ShowQuery* pane = frame_->GetQueryView();
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->GetWidget()->isVisible());
    QueryResultDialog& results = pane->GetResultDialog();
    EXPECT_TRUE(results.GetWhereText().contains("Ann*")) << results.GetWhereText().toStdString();
    ASSERT_EQ(results.GetList().GetItemCount(), 1);
    EXPECT_EQ(results.GetList().GetItemText(0, 0), "Anna.hdp");
}

// The options that act outside the frame: full paths rebuild the File
// Content tree; auto-arrange and the tool-tip fields reach the shown query
// pane.
TEST_F(FrameCommands, OptionsReachTheFileContentWindowAndTheQueryPane) {
    SelectAnna();
    Menu(ID_QUERY_PANE);
    auto* tree = frame_->GetFileContentBar()->GetWidget()->findChild<QTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    ASSERT_GT(tree->topLevelItemCount(), 0);
    EXPECT_FALSE(tree->topLevelItem(0)->text(0).contains(QString::fromStdString(anna_.string())));

    const DialogSession options = TypeInto("Options", [&] { Menu(ID_OPTIONS); }, [](QWidget* dialog) {
        auto* tabs = dialog->findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        const struct {
            int page, control;
        } clicks[] = {{0, IDC_OPTION_SHOWPATH}, {1, IDC_OPTION_AUTOARRANGE}, {2, IDC_OPTION_TTO_AUTHOR}};
        for (const auto& c : clicks) {
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(c.page).center());
            ASSERT_TRUE(QTest::qWaitFor([&] { return DialogControl<QAbstractButton>(dialog, c.control) &&
                                                     DialogControl<QAbstractButton>(dialog, c.control)->isVisible(); },
                                        kWaitMs))
                << "awaited control " << c.control << " shown on its page";
            QTest::mouseClick(DialogControl<QAbstractButton>(dialog, c.control), Qt::LeftButton);
        }
        ClickButton(dialog, "OK");
    });
    ASSERT_TRUE(options.typed);
    EXPECT_TRUE(frame_->GetShowFullPaths());
    ASSERT_GT(tree->topLevelItemCount(), 0);
    EXPECT_TRUE(tree->topLevelItem(0)->text(0).contains(QString::fromStdString(anna_.string())))
        << tree->topLevelItem(0)->text(0).toStdString();
    QueryResultDialog& results = frame_->GetQueryView()->GetResultDialog();
    EXPECT_EQ(results.GetAutoArrange(), 0);
    EXPECT_EQ(results.GetTooltipFields().author, 0);
    EXPECT_EQ(results.GetTooltipFields().title, 1);
}

// OK in Options keeps the gallery's selection and its preview, whether it
// changed nothing or the thumbnails' size.
TEST_F(FrameCommands, OptionsKeepTheSelectedFile) {
    SelectAnna();
    GalleryListPage* page = frame_->GetGalleryView()->GetDialog().GetTabCtrl().GetPage(PAGE_HDP);
    const struct {
        const char* what;
        int page, control;  // a radio button to click first, or none
    } cases[] = {{"nothing changed", -1, 0}, {"thumbnails of 64", 1, IDC_OPTION_TNSIZE_64}};
    for (const auto& c : cases) {
        const DialogSession options = TypeInto("Options", [&] { Menu(ID_OPTIONS); }, [&](QWidget* dialog) {
            if (c.control) {
                auto* tabs = dialog->findChild<QTabWidget*>();
                ASSERT_NE(tabs, nullptr);
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(c.page).center());
                ASSERT_TRUE(QTest::qWaitFor([&] { return DialogControl<QAbstractButton>(dialog, c.control) &&
                                                         DialogControl<QAbstractButton>(dialog, c.control)->isVisible(); },
                                            kWaitMs));
                QTest::mouseClick(DialogControl<QAbstractButton>(dialog, c.control), Qt::LeftButton);
            }
            ClickButton(dialog, "OK");
        });
        ASSERT_TRUE(options.typed) << c.what;
        QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, kWaitMs);
        EXPECT_EQ(page->GetList().GetSelectedCount(), 1u) << c.what;
        EXPECT_TRUE(frame_->HasSelection(PAGE_HDP)) << c.what;
        EXPECT_TRUE(frame_->GetWidget()->windowTitle().contains("Anna.hdp")) << c.what;
        EXPECT_EQ(frame_->GetHeadSourcePath(), anna_.string()) << c.what;
    }
    EXPECT_EQ(frame_->GetThumbnailSizeOption(), 2);
}

// Arrange puts an icon that was moved out of the grid back in its place.
TEST_F(FrameCommands, ArrangePutsAMovedIconBackInItsPlace) {
    SelectAnna();
    frame_->GetGalleryView()->SetAutoArrange(FALSE);
    Button(ID_VIEW_MODE_FIRST);  // large thumbnails: icons on a grid
    CListCtrl& list = frame_->GetGalleryView()->GetDialog().GetTabCtrl().GetPage(PAGE_HDP)->GetList();
    QPoint placed, moved;
    ASSERT_TRUE(list.GetItemPosition(0, &placed));
    ASSERT_TRUE(list.SetItemPosition(0, placed + QPoint(240, 170)));
    ASSERT_TRUE(list.GetItemPosition(0, &moved));
    ASSERT_NE(moved, placed);
    Menu(ID_VIEW_ARRANGE);
    QPoint arranged;
    ASSERT_TRUE(list.GetItemPosition(0, &arranged));
    EXPECT_EQ(arranged, placed);
}

// Exit chosen in the open File menu by its key: the frame closes once the
// menu has done with the key, never under the menu's own feet (the menu
// would write into freed memory).
TEST_F(FrameCommands, ExitFromTheOpenFileMenuClosesAfterTheMenuIsDone) {
    QPointer<QWidget> window = frame_->GetWidget();
    QPointer<QMenu> menu = OpenMenuByKey(Qt::Key_F);
    ASSERT_FALSE(menu.isNull());
    ASSERT_EQ(menu->menuAction()->text(), "&File");
    bool handlingKey = true;
    bool goneWhileHandling = false;
    QObject::connect(menu, &QObject::destroyed, [&] { goneWhileHandling = handlingKey; });
    QTest::keyClick(menu, Qt::Key_X);
    handlingKey = false;
    EXPECT_FALSE(goneWhileHandling);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, kWaitMs));
}

TEST_F(FrameCommands, ToolTipsComeFromTheCommandStrings) {
    EXPECT_EQ(frame_->GetToolTipText(0), std::nullopt);
    EXPECT_EQ(frame_->GetToolTipText(ID_PLAY), "Play");
    EXPECT_EQ(frame_->GetToolTipText(IDS_LINK_FAILED), "The link could not be opened.");
    EXPECT_EQ(frame_->GetToolTipText(ID_NEW_CURRENT_FILE), "New head definition pack");
    Menu(ID_SELECT_PAGE_FIRST + PAGE_PVP);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame_->GetCurrentView() == PAGE_PVP; }, kWaitMs))
        << "seen page " << frame_->GetCurrentView();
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame_->GetCurrentView() == PAGE_PVP; }, kWaitMs))
        << "seen page " << frame_->GetCurrentView();
    Menu(ID_CATEGORY_FIRST + 3);
    const int projectChoice = combo->currentIndex();
    Menu(ID_SELECT_PAGE_FIRST + PAGE_HDP);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame_->GetCurrentView() == PAGE_HDP; }, kWaitMs))
        << "seen page " << frame_->GetCurrentView();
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
    // Without a licensee recorded, its line stays empty.
    auto [first, second] = CGreenroomKitFrame::AboutTexts();
    EXPECT_EQ(first.toStdString(),
              " GreenroomKit (1.0.0.1)\n\nThis product is licensed to:\n\n\n\n"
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

// A folder named like an HTML tag, as "<img src=/dev/zero>" is, and a pack
// whose title is one: the report, the gallery's status bar and tip, the title
// bar, the File Content tree, the query result pane and the box about the
// damaged file show them as written and load nothing they name.
TEST_F(FrameCommands, NamesHoldingATagAreShownAsWritten) {
    const PictureTag tag(QString::fromStdString(dir_.string()));
    const fs::path folder = (dir_ / "files").string() + "/" + tag.Text().toStdString();
    fs::create_directories(folder);
    anna_ = folder / "Anna.hdp";
    ShowPackage pack;
    ASSERT_EQ(pack.ReadPack((kStage / "Default" / "Male.hdx").c_str(), 1), 1);
    FileInfoBlock info{};
    pack.GetHeadDefinitionFileInfo(&info);
    std::snprintf(info.title, sizeof info.title, "%s", tag.Text().toUtf8().constData());
    pack.SetHeadDefinitionFileInfo(&info);
    ASSERT_EQ(pack.WritePackAs(anna_.c_str(), 1), 1);
    const QString path = QString::fromStdString(anna_.string());

    int32_t reply = -1;
    ASSERT_TRUE(WindowChannel::Send("GreenroomKit Class", WriteFileChangeNotice({anna_.string(), FILETYPE_HDP, 0}),
                                    kWaitMs, &reply));
    EXPECT_EQ(reply, kChannelReplyTaken);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Rows() == 1; }, kWaitMs)) << "seen " << Rows() << " rows";
    EXPECT_EQ(tag.DrawnLabels(), "");

    frame_->SetShowFullPaths(TRUE);
    SelectAnna();
    GalleryListPage* page = frame_->GetGalleryView()->GetDialog().GetTabCtrl().GetPage(PAGE_HDP);
    EXPECT_EQ(page->GetStatusBar().GetPaneText(3).toStdString(), anna_.string());
    auto* tree = frame_->GetFileContentBar()->GetWidget()->findChild<QTreeWidget*>();
    ASSERT_TRUE(tree && tree->topLevelItemCount() == 1);
    EXPECT_TRUE(tree->topLevelItem(0)->text(0).endsWith(path)) << tree->topLevelItem(0)->text(0).toStdString();
    EXPECT_EQ(tree->topLevelItem(0)->child(3)->text(0).toStdString(), "Title - [" + tag.Text().toStdString() + "]");
    EXPECT_TRUE(frame_->GetWidget()->windowHandle()->title().contains("Anna.hdp"));
    // The item's tip names its title.
    ThumbListCtrl& list = page->GetList();
    CRect cell;
    ASSERT_TRUE(list.GetItemRect(0, &cell, LVIR_BOUNDS));
    QWidget* viewport = list.GetListWidget()->viewport();
    const QPoint at((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &help);
    ASSERT_TRUE(list.GetToolTipWindow() && list.GetToolTipWindow()->isVisible());
    EXPECT_TRUE(list.GetToolTipWindow()->text().contains(tag.Text())) << list.GetToolTipWindow()->text().toStdString();
    EXPECT_EQ(tag.DrawnLabels(), "");

    const DialogSession query = QueryByName([&] { Key(Qt::Key_Q, Qt::ControlModifier); }, "Ann");
    ASSERT_TRUE(query.typed);
    QueryResultDialog& results = frame_->GetQueryView()->GetResultDialog();
    ASSERT_EQ(results.GetList().GetItemCount(), 1);
    results.GetList().SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ASSERT_TRUE(QTest::qWaitFor([&] { return results.GetStatusBar().GetPaneText(3) == path; }, kWaitMs))
        << "seen " << results.GetStatusBar().GetPaneText(3).toStdString();
    EXPECT_EQ(tag.DrawnLabels(), "");

    // Damaged on the disk, the file is opened again: the box names it.
    std::ofstream(anna_, std::ios::trunc) << "no pack";
    std::vector<std::string> texts;
    std::string drawn;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            texts.push_back(box->text().toStdString());
            drawn += tag.DrawnLabels();
            box->accept();
        }
    });
    watch.start(20);
    page->GetList().SetItemState(0, 0, LVIS_SELECTED | LVIS_FOCUSED);
    page->GetList().SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !texts.empty(); }, kWaitMs)) << "no box came";
    EXPECT_NE(texts.front().find(anna_.string()), std::string::npos) << texts.front();
    EXPECT_EQ(drawn, "");
}

}  // namespace
