// The gallery pane in a test frame: the deferred open at start-up, the
// first build from the folder dialog, the empty database, rebuilds with
// their back-ups and failures, tab switching and idle thumbnail work. The
// folder dialog is answered through its buttons; the sqlite3 tool reads the
// files.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <thread>

#include "AfxResources.h"
#include "AllPageView.h"
#include "DaoDatabase.h"
#include "DaoException.h"
#include "DialogTestSupport.h"
#include "GalleryDataFolder.h"
#include "GalleryDialog.h"
#include "GalleryListPage.h"
#include "GalleryMessages.h"
#include "GalleryShowFixtures.h"
#include "ProfileNames.h"
#include "ProgramResources.h"
#include "PvrtResources.h"
#include "QtTestApp.h"
#include "RegistryFixture.h"
#include "RegistryKey.h"
#include "ResourceIds.h"
#include "ResourceLibrary.h"
#include "ShowFileFormat.h"
#include "SqliteTool.h"
#include "WinApp.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWaitMs = 30000;  // for what must come: only a fault reaches it

const std::string kDefault = std::string(PV_STAGE_DIR) + "/Default/";

// The main window: keeps the messages the gallery posts it.
class TestFrame : public CWnd {
public:
    LRESULT OnSplashClose(WPARAM, LPARAM) {
        ++splashCloses;
        return 0;
    }
    // wParam carries the file type of the new page, not its index, and the two differ: the project
    // page has index 2 but type 0, the head definition page index 0 but type 1, the head animation
    // page index 1 but type 2.
    LRESULT OnPageChanged(WPARAM wParam, LPARAM lParam) {
        pageChanges.push_back(static_cast<int>(wParam));
        EXPECT_EQ(lParam, 0);
        return 0;
    }
    // Keeps the type and path as one text, such as "select 2 " followed by the path of voice.hap,
    // so that a test can compare a whole sequence at once.
    LRESULT OnSelect(WPARAM wParam, LPARAM, const std::string& path) {
        announcements.push_back("select " + std::to_string(wParam) + " " + path);
        return 0;
    }
    LRESULT OnCleared(WPARAM wParam, LPARAM) {
        announcements.push_back("cleared " + std::to_string(wParam));
        return 0;
    }
    int splashCloses = 0;
    std::vector<int> pageChanges;
    // Selections and clearings share one list in order of arrival, since the tests check which
    // came last.
    std::vector<std::string> announcements;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestFrame, CWnd)
    ON_MESSAGE(WM_SPLASH_CLOSE, OnSplashClose)
    ON_MESSAGE(WM_GALLERY_PAGE_CHANGED, OnPageChanged)
    ON_MESSAGE(WM_GALLERY_SELECT, OnSelect)
    ON_MESSAGE(WM_GALLERY_SELECTION_CLEARED, OnCleared)
END_MESSAGE_MAP()

// Answers the folder dialog whenever it comes up: OK or Cancel, after
// choosing the entry `choose` when given; keeps the entry it showed selected.
class FolderDialogAnswer {
public:
    // The folder dialog runs its own modal loop inside the call under test, so only a timer can
    // reach it. Polling starts here and ends with the object: it has to be made before the call
    // that brings up the dialog and has to live until that call returns.
    explicit FolderDialogAnswer(int answer, const std::string& choose = {}) : answer_(answer) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, choose] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // The timer may fire again before the queued click has closed the dialog. The property
            // marks a dialog that was already answered, so shown counts it once.
            if (!dialog || dialog->property("pvAnswered").toBool()) return;
            auto* combo = dialog->findChild<QComboBox*>();
            // Other modal windows, such as a message box, have no combo box and are left alone.
            if (!combo) return;
            dialog->setProperty("pvAnswered", true);
            ++shown;
            // Read before the choice below, so this is the entry the dialog itself came up with.
            selected = combo->currentText();
            // A text that is not in the list gives index -1, which leaves the combo box without a
            // selection.
            if (!choose.empty()) combo->setCurrentIndex(combo->findText(QString::fromStdString(choose)));
            for (auto* button : dialog->findChildren<QPushButton*>()) {
                // The button is found by its label; an answer other than IDOK presses Cancel.
                if (button->text() == (answer_ == IDOK ? "OK" : "Cancel")) {
                    // The click is queued so that this handler returns before the dialog closes.
                    // With the button as its context, the click is dropped if the button is
                    // destroyed first.
                    QTimer::singleShot(0, button, [button] { button->click(); });
                }
            }
        });
        timer_.start();
    }
    int shown = 0;
    QString selected;

private:
    int answer_;
    // Goes with the object, which also ends the callbacks that use its pointer.
    QTimer timer_;
};

// What stands for the process being killed: nothing of the rebuild runs after it.
struct Killed {};

// A gallery dialog whose database file or tables can be made to fail, and
// whose rebuild can be stopped after the old database got its back-up name.
class FailingGalleryDialog : public GalleryDialog {
public:
    bool failFile = false;
    bool failTables = false;
    bool failSync = false;
    bool killAfterBackUp = false;

protected:
    void CreateDatabaseFile(CDaoDatabase& database, const std::string& path) override {
        // Thrown before the base class is called, so the failure comes with no new file made by
        // this step.
        if (failFile) throw CDaoException(14, "unable to open database file");
        GalleryDialog::CreateDatabaseFile(database, path);
    }
    void CreateGalleryTables(CDaoDatabase& database) override {
        // Takes the place of making the tables, so the database is left without them when the
        // caller handles the exception.
        if (failTables) throw CDaoException(13, "database or disk is full");
        GalleryDialog::CreateGalleryTables(database);
    }
    bool SyncBuiltDatabase(CDaoDatabase& database) override {
        // The flag is looked at first: a forced failure does not run the real sync at all.
        return !failSync && GalleryDialog::SyncBuiltDatabase(database);
    }
    void KeepDatabaseBackUp(const std::string& path, const std::string& backup) override {
        GalleryDialog::KeepDatabaseBackUp(path, backup);
        // The real back-up is made before this, so the disk is as the rebuild leaves it right
        // after that step. Killed is not a database exception, so handlers for those let it pass
        // and it reaches the test.
        if (killAfterBackUp) throw Killed{};
    }
};

// Gives each test its own program folder, gallery folder, drive and home below the test directory,
// with registry settings that point at them and a shown frame as the main window. Tests make their
// view or dialog themselves, after preparing the files and options its start-up is to find.
class GalleryPane : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        TestApp();
        ASSERT_TRUE(PvrtResources());
        program_ = ResourceLibrary::FromTable(ProgramResourceTable());
        AfxSetInstanceHandle(program_.get());
        app_.SetRegistryKey(kProfileRegistryKey);
        root_ = dir_ + "/program";
        gallery_ = dir_ + "/gallery";
        for (const std::string& folder : {root_, gallery_, dir_ + "/drive", dir_ + "/home"})
            fs::create_directories(folder);
        home_.emplace(dir_ + "/home");
        GalleryDataFolder::SetExecutableFolderForTest(root_, true);
        // The list of fixed drives is replaced by one folder of the test, which keeps the
        // machine's real drives out of it. TearDown passes nullopt to end this.
        GalleryDbHelper::SetFixedDrivesForTest(std::vector<std::string>{dir_ + "/drive"});
        ASSERT_TRUE(RegistryKey::CreateKey(HKEY_LOCAL_MACHINE, kMachineKeyName, ""));
        RegistryKey key;
        ASSERT_TRUE(key.Open(HKEY_LOCAL_MACHINE, kMachineKeyName));
        // The first-start test expects the folder dialog to come up with this folder selected.
        ASSERT_TRUE(key.SetString(kMachineValueGalleryPath, gallery_.c_str()));

        frame_.Attach(new QWidget, true);
        frame_.GetWidget()->resize(640, 480);
        frame_.GetWidget()->show();
        app_.m_pMainWnd = &frame_;
        // Asked for only now, after the executable folder and the registry's gallery path have
        // been set.
        db_ = GalleryDataFolder::DatabasePath();
    }
    void TearDown() override {
        // The view is a child of the frame, so it goes first. The application's pointer to the
        // frame is cleared before the frame's window is destroyed, and the resources are released
        // after both.
        view_.reset();
        app_.m_pMainWnd = nullptr;
        frame_.DestroyWindow();
        GalleryDbHelper::SetFixedDrivesForTest(std::nullopt);
        home_.reset();
        GalleryDataFolder::Reset();
        AfxSetInstanceHandle(nullptr);
        RegistryFixture::TearDown();
    }

    // Has to be called before the view or dialog is created. With 1 a start without a usable
    // database brings up the folder dialog; with 0 it does not.
    void SetBuildOption(int value) {
        app_.WriteProfileInt(kOptionConfigBuilddb.section, kOptionConfigBuilddb.entry, value);
    }
    // Two head definition packs, a head animation pack and a project in the gallery folder.
    void WriteGalleryFiles() {
        // The four files give the counts "2|1|1". One extension is in upper case, so finding both
        // packs also shows that case does not matter.
        WriteInfoPack(gallery_ + "/one.hdp", 1, MakeInfo("One"));
        WriteInfoPack(gallery_ + "/two.HDP", 1, MakeInfo("Two"));
        WriteInfoPack(gallery_ + "/voice.hap", 0, MakeInfo("Voice"));
        WriteInfoProject(gallery_ + "/show.pvp", MakeInfo("Show"), MakeInfo("One"), MakeInfo("Voice"));
    }
    // A database of one head definition row, as an earlier run left it.
    void WriteOldDatabase() {
        CDaoDatabase database;
        GalleryDbHelper::CreateDatabase(database, db_);
        // Closed first, as the sqlite3 tool writes to the same file next.
        database.Close();
        // Read after its file was written: a load lists it without reading it
        // again (an info-only pack has no picture, and would leave the gallery).
        Sql(db_, "INSERT INTO HDP(filename, filefolder, size, date, categoryid) VALUES('old.hdp', '" + gallery_ +
                     "', 10, '2100-01-01 00:00:00', 0)");
        WriteInfoPack(gallery_ + "/old.hdp", 1, MakeInfo("Old"));
    }
    // The file's text is its own path, so a later read tells whether it is still the same file
    // with the same content.
    static void WriteMarker(const std::string& path) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << path;
    }

    // view_ takes over the object made from the runtime class. The database is not open yet on
    // return: the open is posted, so a test has to let the event loop run, by waiting for
    // GetDatabase or through RunStartup.
    AllPageView& MakeView() {
        view_.reset(static_cast<AllPageView*>(RUNTIME_CLASS(AllPageView)->CreateObject().release()));
        EXPECT_TRUE(view_->Create(&frame_, QRect(0, 0, 640, 480), 0xE900));
        return *view_;
    }
    // The gallery of the gallery folder's files, built at its first start,
    // telling the frame what is selected.
    AllPageView& MakeViewOfGalleryFiles() {
        WriteGalleryFiles();
        FolderDialogAnswer answer(IDOK);
        AllPageView& view = MakeView();
        EXPECT_TRUE(QTest::qWaitFor([&] { return view.GetDatabase() != nullptr; }, kWaitMs))
            << "awaited the gallery's database open";
        // The owner and its messages are set only after the start-up, so the frame's announcements
        // begin with what the test itself does.
        view.SetOwnerWindow(&frame_);
        view.SetSelectMessage(WM_GALLERY_SELECT);
        view.SetSelectionClearedMessage(WM_GALLERY_SELECTION_CLEARED);
        return view;
    }
    // Lets the posted open run; afterwards the start-up has finished.
    static void RunStartup(GalleryDialog& dialog) {
        // Waits for the pending open to end and not for a database, because a start-up that fails
        // ends without one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.IsOpenPending(); }, kWaitMs))
            << "awaited the start-up's open of the database";
    }
    // -1 tells a page that does not exist from one whose list is empty.
    static int Listed(GalleryDialog& dialog, int index) {
        GalleryListPage* page = dialog.GetTabCtrl().GetPage(index);
        return page ? page->GetList().GetItemCount() : -1;
    }
    // Gives the rows as head definitions, head animations and projects, in that order. The sqlite3
    // tool reads them from the file, so the result does not depend on what the dialog holds in
    // memory.
    std::string Counts(const std::string& db) {
        return Sql(db, "SELECT (SELECT count(*) FROM HDP) || '|' || (SELECT count(*) FROM HAP) || '|' || "
                       "(SELECT count(*) FROM PVP)");
    }

    CWinApp app_{"PuppetVoice GreenroomKit"};
    std::unique_ptr<ResourceLibrary> program_;
    TestFrame frame_;
    std::unique_ptr<AllPageView> view_;
    std::string root_, gallery_, db_;
    // Optional, so that SetUp can start it once the folder exists and TearDown can end it before
    // the base class cleans up.
    std::optional<ScopedHome> home_;
};

TEST_F(GalleryPane, FirstStartBuildsFromTheGalleryFolderChosenInTheDialog) {
    WriteGalleryFiles();
    FolderDialogAnswer answer(IDOK);
    AllPageView& view = MakeView();
    EXPECT_EQ(view.GetDatabase(), nullptr) << "the open waits for the event loop";
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.GetDatabase() != nullptr; }, kWaitMs))
        << "awaited the gallery's database open";
    EXPECT_EQ(frame_.splashCloses, 1);
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(answer.selected, QString::fromStdString(gallery_));

    EXPECT_EQ(Counts(db_), "2|1|1");
    GalleryDialog& dialog = view.GetDialog();
    EXPECT_EQ(std::to_string(Listed(dialog, PAGE_HDP)) + "|" + std::to_string(Listed(dialog, PAGE_HAP)) + "|" +
                  std::to_string(Listed(dialog, PAGE_PVP)),
              "2|1|1");
    // There was no earlier database, so there is nothing to back up, and the ".new" file used
    // while building must not stay behind.
    EXPECT_FALSE(fs::exists(GalleryDataFolder::BackupDatabasePath()));
    EXPECT_FALSE(fs::exists(db_ + ".new"));
}

TEST_F(GalleryPane, WithoutABuildTheFirstStartMakesAnEmptyDatabase) {
    struct Case {
        int option;
        int shown;
    } cases[] = {{1, 1}, {0, 0}};  // the folder dialog cancelled; the option off
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        // Without the file the second round is a first start again.
        fs::remove(db_);
        WriteGalleryFiles();
        SetBuildOption(c.option);
        FolderDialogAnswer answer(IDCANCEL);
        MessageBoxWatcher boxes;
        AllPageView& view = MakeView();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.GetDatabase() != nullptr; }, kWaitMs))
            << "awaited the gallery's database open";
        EXPECT_EQ(answer.shown, c.shown);
        // An empty gallery still has its three tables. The inner query sorts by name, hence HAP
        // before HDP.
        EXPECT_EQ(Sql(db_, "SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE type = "
                           "'table' ORDER BY name)"),
                  "HAP,HDP,PVP");
        EXPECT_EQ(Counts(db_), "0|0|0");
        EXPECT_TRUE(boxes.boxes.empty());
        // The view lets go of the database before the next round removes the file.
        view_.reset();
    }
}

TEST_F(GalleryPane, AnUnreadableFileIsToldOnceAndKeptAsTheBackUpOfANewGalleryOrLeftAloneWithoutOne) {
    // With the option on, the unreadable file is set aside and a new gallery made, whether the
    // folder dialog is confirmed or cancelled. With the option off the file keeps its place and no
    // database is open.
    struct Case {
        int option;
        int answer;  // the folder dialog's
        bool newGallery;
    } cases[] = {{1, IDOK, true}, {1, IDCANCEL, true}, {0, IDOK, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.option) + (c.answer == IDOK ? " OK" : " Cancel"));
        // Each round begins with the same unreadable file; truncating also replaces the gallery a
        // former round made there.
        std::ofstream(db_, std::ios::trunc) << "not a database";
        fs::remove(GalleryDataFolder::BackupDatabasePath());
        SetBuildOption(c.option);
        FolderDialogAnswer answer(c.answer);
        MessageBoxWatcher boxes;
        AllPageView& view = MakeView();
        RunStartup(view.GetDialog());
        ASSERT_EQ(boxes.boxes.size(), 1u);
        const QString told = boxes.boxes[0].text;
        EXPECT_TRUE(told.contains(QString::fromStdString(db_)) && told.contains("not a database"))
            << told.toStdString();
        if (c.newGallery) {
            ASSERT_NE(view.GetDatabase(), nullptr);
            EXPECT_TRUE(told.contains(QString::fromStdString(GalleryDataFolder::BackupDatabasePath())))
                << told.toStdString();
            EXPECT_EQ(RegistryFixture::ReadFile(GalleryDataFolder::BackupDatabasePath()), "not a database");
            // Zero rows also after OK, because this test puts no packs into the gallery folder.
            EXPECT_EQ(Counts(db_), "0|0|0");
            // The new gallery takes files.
            view.AddOrRefreshItem(FILETYPE_HDP, kDefault + "Male.hdx");
            EXPECT_EQ(Listed(view.GetDialog(), PAGE_HDP), 1);
        } else {
            // Without a new gallery there is no back-up either: the file stays under its own name
            // with its text unchanged.
            EXPECT_EQ(view.GetDatabase(), nullptr);
            EXPECT_EQ(RegistryFixture::ReadFile(db_), "not a database");
            EXPECT_FALSE(fs::exists(GalleryDataFolder::BackupDatabasePath()));
        }
        view_.reset();
    }
}

TEST_F(GalleryPane, RebuildsKeepTheLastDatabaseAndThumbnailsAsBackUps) {
    WriteOldDatabase();
    // Marks the old thumbnails, so that the test can follow where a rebuild puts them.
    WriteMarker(root_ + "/Thumbnail/HDP/OLD.BMP");
    AllPageView& view = MakeView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.GetDatabase() != nullptr; }, kWaitMs))
        << "awaited the gallery's database open";
    EXPECT_EQ(Listed(view.GetDialog(), PAGE_HDP), 1);
    // Written after the start-up, so the list above shows the old database's single row and only
    // the rebuild finds these files.
    WriteGalleryFiles();

    {
        FolderDialogAnswer answer(IDOK, gallery_);
        EXPECT_EQ(view.RebuildDatabase(), 1);
        EXPECT_EQ(answer.shown, 1);
    }
    const std::string backup = GalleryDataFolder::BackupDatabasePath();
    EXPECT_EQ(Sql(backup, "SELECT group_concat(filename) FROM HDP"), "old.hdp");
    // old.hdp still lies in the gallery folder, so the rebuild counts it together with one.hdp and
    // two.HDP.
    EXPECT_EQ(Counts(db_), "3|1|1");
    EXPECT_EQ(Listed(view.GetDialog(), PAGE_HDP), 3);
    // The thumbnail is found in the back-up folder and no longer in the working one, so it was
    // moved and not copied.
    EXPECT_TRUE(fs::exists(root_ + "/Thumbnail.tmp/HDP/OLD.BMP"));
    EXPECT_FALSE(fs::exists(root_ + "/Thumbnail/HDP/OLD.BMP"));

    // The second rebuild replaces both back-ups.
    WriteMarker(root_ + "/Thumbnail/HDP/NEW.BMP");
    // With one pack fewer the new database has 2 head definitions and its back-up 3, which tells
    // the two files apart.
    fs::remove(gallery_ + "/two.HDP");
    {
        FolderDialogAnswer answer(IDOK, gallery_);
        EXPECT_EQ(view.RebuildDatabase(), 1);
    }
    EXPECT_EQ(Counts(backup), "3|1|1");
    EXPECT_EQ(Counts(db_), "2|1|1");
    EXPECT_TRUE(fs::exists(root_ + "/Thumbnail.tmp/HDP/NEW.BMP"));
    // The earlier back-up folder is replaced as a whole and not merged with the newer one.
    EXPECT_FALSE(fs::exists(root_ + "/Thumbnail.tmp/HDP/OLD.BMP"));

    // A cancelled folder choice changes nothing.
    const std::string before = RegistryFixture::ReadFile(db_);
    {
        FolderDialogAnswer answer(IDCANCEL);
        // 0 means that the user cancelled the choice. A rebuild that was begun answers 1 even when
        // it fails, as the tests of failures below expect.
        EXPECT_EQ(view.RebuildDatabase(), 0);
        EXPECT_EQ(answer.shown, 1);
    }
    // Compared inside EXPECT_TRUE, so a difference prints this short text and not two whole
    // database files.
    EXPECT_TRUE(RegistryFixture::ReadFile(db_) == before) << "the database file changed";
    ASSERT_NE(view.GetDatabase(), nullptr);
    EXPECT_TRUE(view.GetDatabase()->IsOpen());
    EXPECT_EQ(Listed(view.GetDialog(), PAGE_HDP), 2);
    EXPECT_EQ(Counts(backup), "3|1|1");
}

TEST_F(GalleryPane, AFailedRebuildLeavesEverythingAsItWasAndListsTheOldRowsAgain) {
    // Each case makes another step of the rebuild fail. The texts are the boxes expected, in
    // order: failing tables give two, the database's own message and then the general one, while
    // the other two cases give the general one alone.
    struct Case {
        bool failFile, failTables, failSync;
        std::vector<QString> texts;
    } cases[] = {
        {true, false, false, {AfxLoadString(20007)}},
        {false, true, false, {"database or disk is full", AfxLoadString(20007)}},
        {false, false, true, {AfxLoadString(20007)}},  // the disk did not keep the new file
    };
    WriteOldDatabase();
    WriteGalleryFiles();
    // Back-ups of an earlier rebuild are in place beforehand, to show that a failing rebuild does
    // not replace them.
    std::ofstream(GalleryDataFolder::BackupDatabasePath()) << "earlier";
    WriteMarker(root_ + "/Thumbnail.tmp/HDP/EARLIER.BMP");
    WriteMarker(root_ + "/Thumbnail/HDP/OLD.BMP");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failFile ? "file" : c.failTables ? "tables" : "sync");
        FailingGalleryDialog dialog;
        ASSERT_TRUE(dialog.Create(GalleryDialog::IDD, &frame_));
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.GetDatabase() != nullptr; }, kWaitMs))
            << "awaited the gallery's database open";
        const std::string before = RegistryFixture::ReadFile(db_);
        // Set only after the start-up has opened the old database, so the failure hits the rebuild
        // and not the first open.
        dialog.failFile = c.failFile;
        dialog.failTables = c.failTables;
        dialog.failSync = c.failSync;

        FolderDialogAnswer answer(IDOK);
        MessageBoxWatcher boxes;
        EXPECT_EQ(dialog.RebuildDatabase(0), 1);
        // Boxes may still come up after the call has returned, so they are awaited here. The
        // comparison below is exact and would also show one too many.
        EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.boxes.size() >= c.texts.size(); }, kWaitMs))
            << "awaited " << c.texts.size() << " boxes; seen " << boxes.boxes.size();
        std::vector<QString> texts;
        for (const auto& box : boxes.boxes) texts.push_back(box.text);
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(boxes.boxes.back().title, "PuppetVoice GreenroomKit");

        EXPECT_TRUE(RegistryFixture::ReadFile(db_) == before) << "the database file changed";
        ASSERT_NE(dialog.GetDatabase(), nullptr);
        EXPECT_TRUE(dialog.GetDatabase()->IsOpen());
        EXPECT_EQ(Listed(dialog, PAGE_HDP), 1);
        EXPECT_EQ(RegistryFixture::ReadFile(GalleryDataFolder::BackupDatabasePath()), "earlier");
        EXPECT_TRUE(fs::exists(root_ + "/Thumbnail.tmp/HDP/EARLIER.BMP"));
        EXPECT_TRUE(fs::exists(root_ + "/Thumbnail/HDP/OLD.BMP"));
        EXPECT_FALSE(fs::exists(db_ + ".new"));
    }
}

// The rebuild is broken off by an exception right after the back-up. The database has to be under
// its own name at that moment too, so that a program ended there finds its gallery at the next
// start.
TEST_F(GalleryPane, AKillAfterTheBackUpOfARebuildLeavesTheOldGallery) {
    WriteOldDatabase();
    WriteGalleryFiles();
    FailingGalleryDialog dialog;
    ASSERT_TRUE(dialog.Create(GalleryDialog::IDD, &frame_));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.GetDatabase() != nullptr; }, kWaitMs))
        << "awaited the gallery's database open";
    const std::string before = RegistryFixture::ReadFile(db_);
    dialog.killAfterBackUp = true;
    {
        FolderDialogAnswer answer(IDOK, gallery_);
        // The rest of the rebuild is skipped as after a real kill, except that destructors still
        // run while the exception passes.
        EXPECT_THROW(dialog.RebuildDatabase(0), Killed);
    }
    ASSERT_TRUE(fs::exists(db_)) << "no gallery is left";
    EXPECT_TRUE(RegistryFixture::ReadFile(db_) == before) << "the database file changed";
    // The old content is now under both names, which rules out a back-up made by moving the only
    // file away.
    EXPECT_TRUE(RegistryFixture::ReadFile(GalleryDataFolder::BackupDatabasePath()) == before);
    EXPECT_EQ(Sql(db_, "SELECT group_concat(filename) FROM HDP"), "old.hdp");
}

TEST_F(GalleryPane, ABackUpThatCannotBeMadeIsToldAndTheOldGalleryStaysInUse) {
    // WriteMarker makes the parent folders too, so the first blocker turns the back-up's own path
    // into a folder that is not empty. The second puts a plain file where the thumbnail folder's
    // back-up goes. told is a part of the message expected for each.
    struct Case {
        std::string blocker;  // a file where the back-up goes
        const char* told;
    } cases[] = {
        {GalleryDataFolder::BackupDatabasePath() + "/in.use", "tmp.mdb"},  // a folder with something in it
        {root_ + "/Thumbnail.tmp", "Not a directory"},
    };
    WriteOldDatabase();
    WriteGalleryFiles();
    WriteMarker(root_ + "/Thumbnail/HDP/OLD.BMP");
    AllPageView& view = MakeView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.GetDatabase() != nullptr; }, kWaitMs))
        << "awaited the gallery's database open";
    const std::string before = RegistryFixture::ReadFile(db_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocker);
        WriteMarker(c.blocker);
        FolderDialogAnswer answer(IDOK, gallery_);
        MessageBoxWatcher boxes;
        EXPECT_EQ(view.RebuildDatabase(), 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.boxes.empty(); }, kWaitMs))
            << "awaited the box; none showed";
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_TRUE(boxes.boxes[0].text.contains(c.told)) << boxes.boxes[0].text.toStdString();
        EXPECT_TRUE(RegistryFixture::ReadFile(db_) == before) << "the database file changed";
        ASSERT_NE(view.GetDatabase(), nullptr);
        EXPECT_EQ(Listed(view.GetDialog(), PAGE_HDP), 1);
        EXPECT_TRUE(fs::exists(root_ + "/Thumbnail/HDP/OLD.BMP"));
        EXPECT_EQ(RegistryFixture::ReadFile(c.blocker), c.blocker);
        EXPECT_FALSE(fs::exists(db_ + ".new"));
        // Removes the marker only. After the first round the folder made around it stays, now
        // empty, at the back-up's path, and the second round starts with it there.
        fs::remove(c.blocker);
    }
}

// A link planted where the rebuild keeps its back-ups or makes its new file
// is taken away, never followed: the rebuild goes on, and what the link led
// to stays as it was.
TEST_F(GalleryPane, ALinkInTheRebuildsOwnPlacesIsRemovedAndNeverFollowed) {
    const std::string elsewhere = dir_ + "/elsewhere";
    // The targets are a folder, a path where nothing exists and a file, because following a link
    // would do something different with each: write into the folder, create the target or
    // overwrite the file.
    const struct {
        std::string link;
        std::string to;
    } cases[] = {
        {root_ + "/Thumbnail.tmp", elsewhere},
        {root_ + "/Thumbnail.tmp", dir_ + "/nowhere"},
        {GalleryDataFolder::BackupDatabasePath(), elsewhere},
        {GalleryDataFolder::BackupDatabasePath(), elsewhere + "/kept.txt"},
        {db_ + ".new", elsewhere + "/kept.txt"},
    };
    WriteOldDatabase();
    AllPageView& view = MakeView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.GetDatabase() != nullptr; }, kWaitMs))
        << "awaited the gallery's database open";
    WriteGalleryFiles();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link + " -> " + c.to);
        // Both markers are written again for each round, since the round before has moved the
        // thumbnails to their back-up.
        WriteMarker(elsewhere + "/kept.txt");
        WriteMarker(root_ + "/Thumbnail/HDP/OLD.BMP");
        // The round before left real back-ups in these places, and create_symlink fails where
        // something already exists.
        for (const std::string& place : {root_ + "/Thumbnail.tmp", GalleryDataFolder::BackupDatabasePath(), db_ + ".new"})
            fs::remove_all(place);
        fs::create_symlink(c.to, c.link);
        FolderDialogAnswer answer(IDOK, gallery_);
        MessageBoxWatcher boxes;
        EXPECT_EQ(view.RebuildDatabase(), 1);
        // The streamed text is evaluated only when the check fails, and then there is a first box
        // to read.
        EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text.toStdString();
        EXPECT_EQ(Counts(db_), "3|1|1");
        EXPECT_FALSE(fs::is_symlink(c.link));
        EXPECT_TRUE(fs::is_directory(root_ + "/Thumbnail.tmp/HDP"));
        // symlink_status looks at the entry itself, so a link that leads to a regular file would
        // not pass.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(GalleryDataFolder::BackupDatabasePath())));
        EXPECT_EQ(RegistryFixture::ReadFile(elsewhere + "/kept.txt"), elsewhere + "/kept.txt");
        // kept.txt is still the only entry, so nothing was written into the folder through a link.
        EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1);
        EXPECT_FALSE(fs::exists(dir_ + "/nowhere"));
    }
}

// The gallery's database is the program's own file: a link in its place is
// not opened through, but told and kept aside as a file that does not open,
// and what it leads to is left as it was.
TEST_F(GalleryPane, ALinkInTheDatabasesPlaceIsNotOpenedThrough) {
    WriteOldDatabase();
    const std::string elsewhere = dir_ + "/elsewhere.mdb";
    // The linked file is a working database, so opening it through the link would succeed. What
    // turns it down must therefore be the link itself and not unreadable content.
    fs::rename(db_, elsewhere);
    fs::create_symlink(elsewhere, db_);
    const std::string before = RegistryFixture::ReadFile(elsewhere);
    WriteGalleryFiles();
    FolderDialogAnswer answer(IDOK, gallery_);
    MessageBoxWatcher boxes;
    AllPageView& view = MakeView();
    RunStartup(view.GetDialog());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.contains("link")) << boxes.boxes[0].text.toStdString();
    ASSERT_NE(view.GetDatabase(), nullptr);
    EXPECT_FALSE(fs::is_symlink(db_));
    // Built from the gallery folder, where old.hdp lies beside the new files: 3 head definitions,
    // against the single row in the linked database.
    EXPECT_EQ(Counts(db_), "3|1|1");
    EXPECT_TRUE(RegistryFixture::ReadFile(elsewhere) == before) << "the linked file changed";
}

TEST_F(GalleryPane, AFailingTableAtStartUpIsToldAndLeavesNoFileAndNoDatabase) {
    SetBuildOption(0);
    MessageBoxWatcher boxes;
    FailingGalleryDialog dialog;
    // Set before Create, because here the start-up itself makes the tables: there is no database
    // yet and the build option is off.
    dialog.failTables = true;
    ASSERT_TRUE(dialog.Create(GalleryDialog::IDD, &frame_));
    RunStartup(dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.boxes.empty(); }, kWaitMs))
        << "awaited the box; none showed";
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "database or disk is full");
    EXPECT_EQ(dialog.GetDatabase(), nullptr);
    // A database file without its tables is not left in place, and neither the dialog nor its tab
    // control keeps a pointer to it.
    EXPECT_FALSE(fs::exists(db_));
    EXPECT_EQ(dialog.GetTabCtrl().GetDatabase(), nullptr);
}

// The dialog's own worker has posted by the time its window goes (the
// window joins it); here a worker runs only after that, as a late one
// would. A dialog made afterwards shows when the posts before its own
// have been handled.
TEST_F(GalleryPane, ADialogGoneBeforeTheOpenIsPostedOpensNothing) {
    SetBuildOption(0);
    GalleryDialog gone;
    ASSERT_TRUE(gone.Create(GalleryDialog::IDD, &frame_));
    // Kept apart from the dialog, since the worker is to get the handle of a window that no longer
    // exists.
    const HWND handle = gone.GetSafeHwnd();
    gone.DestroyWindow();
    ASSERT_FALSE(IsWindow(handle));
    // Runs the start-up's thread function directly with the dead handle. The join makes sure that
    // whatever it posts is posted before the later dialog is created.
    std::thread(GalleryStartupThreadProc, handle).join();

    GalleryDialog later;
    ASSERT_TRUE(later.Create(GalleryDialog::IDD, &frame_));
    ASSERT_TRUE(QTest::qWaitFor([&] { return later.GetDatabase() != nullptr; }, kWaitMs))
        << "awaited the later dialog's open";
    EXPECT_EQ(gone.GetDatabase(), nullptr);
    EXPECT_EQ(gone.GetTabCtrl().GetDatabase(), nullptr);
}

TEST_F(GalleryPane, TabClicksSwitchPagesAndTellTheOwnerTheNewFileType) {
    AllPageView& view = MakeViewOfGalleryFiles();
    // The helper sets only the selection messages, so the page message has to be added before the
    // first click.
    view.SetPageChangedMessage(WM_GALLERY_PAGE_CHANGED);
    GalleryTabCtrl& tabs = view.GetDialog().GetTabCtrl();
    // A real mouse event in the middle of the tab, so the switch runs through the control's own
    // handling of clicks. A failing ASSERT_TRUE leaves only the lambda, not the test.
    auto click = [&](int item) {
        QRect rect;
        ASSERT_TRUE(tabs.GetItemRect(item, &rect));
        QTest::mouseClick(tabs.GetControl(), Qt::LeftButton, Qt::NoModifier, rect.center());
    };
    // Enter and Escape leave the embedded dialog open.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) QTest::keyClick(view.GetDialog().GetWidget(), key);
    EXPECT_TRUE(view.GetDialog().IsWindowVisible());

    QStringList texts;
    for (int i = 0; i < tabs.GetItemCount(); ++i) texts << tabs.GetControl()->tabText(i);
    EXPECT_EQ(texts, QStringList({AfxLoadString(20000), AfxLoadString(20001), AfxLoadString(20002)}));

    // The head animation page has its one item selected; the others none.
    GalleryListPage& voices = *tabs.GetPage(PAGE_HAP);
    voices.GetList().SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    QCoreApplication::processEvents();  // what the selection posted
    // The sequence compared below is to begin with the first click.
    frame_.announcements.clear();

    // Five requests but three changes: the second click on the head animation tab and the second
    // SelectPage name the page already shown and tell the owner nothing.
    click(PAGE_PVP);
    click(PAGE_HAP);
    click(PAGE_HAP);
    view.SelectPage(PAGE_HDP);
    view.SelectPage(PAGE_HDP);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return frame_.pageChanges.size() >= 3 && frame_.announcements.size() >= 3; },
        kWaitMs))
        << "awaited three page changes and announcements; seen " << frame_.pageChanges.size()
        << " and " << frame_.announcements.size();
    EXPECT_EQ(frame_.pageChanges, (std::vector<int>{FILETYPE_PVP, FILETYPE_HAP, FILETYPE_HDP}));
    // With each change the new page's selection is told as well: the project page has none
    // (cleared 0), the head animation page its one item (select 2), the head definition page none
    // (cleared 1).
    EXPECT_EQ(frame_.announcements,
              (std::vector<std::string>{"cleared 0", "select 2 " + gallery_ + "/voice.hap", "cleared 1"}));
    EXPECT_EQ(tabs.GetCurSel(), PAGE_HDP);

    // Pages fill the control below the tabs, inside the 3-pixel margins; only the current one shows.
    view.MoveWindow(0, 0, 500, 300);
    QWidget* control = tabs.GetWidget();
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->size() == QSize(500, 300); }, kWaitMs))
        << "awaited the tabs at 500 x 300; seen " << control->width() << " x " << control->height();
    QRect item;
    ASSERT_TRUE(tabs.GetItemRect(0, &item));
    // The page begins 5 pixels below the tab's lower edge and at the tab's left edge. For a tab at
    // 2, 2 with a height of 20 this gives a top of 27 and a page of 500 - 2 - 3 = 495 by 300 - 27
    // - 3 = 270.
    const int top = item.top() + item.height() + 5;
    for (int i = 0; i < GalleryTabCtrl::kPageCount; ++i) {
        QWidget* page = tabs.GetPage(i)->GetWidget();
        EXPECT_EQ(page->geometry(), QRect(item.left(), top, 500 - item.left() - 3, 300 - top - 3));
        EXPECT_EQ(page->isVisible(), i == PAGE_HDP);
    }
}

TEST_F(GalleryPane, OnlyThePageOnShowTellsTheOwnerItsSelection) {
    AllPageView& view = MakeViewOfGalleryFiles();
    GalleryTabCtrl& tabs = view.GetDialog().GetTabCtrl();
    // Brings the page into view first, then selects its first item, so the selection is made on
    // the page on show.
    auto select = [&](GalleryPageIndex index) {
        view.SelectPage(index);
        tabs.GetPage(index)->GetList().SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    };
    // What reached the owner by now: a marker posted last comes last.
    auto announced = [&] {
        frame_.PostMessage(WM_GALLERY_SELECTION_CLEARED, 99, 0);
        auto& notes = frame_.announcements;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !notes.empty() && notes.back() == "cleared 99"; }, kWaitMs))
            << "awaited the marker";
        frame_.announcements.pop_back();
        // Hands over the notes without the marker and empties the list, so each call gives only
        // what came since the one before.
        return std::exchange(frame_.announcements, {});
    };
    select(PAGE_PVP);
    select(PAGE_HDP);
    // Drops the notes of the two selections just made.
    announced();

    // A new thumbnail size reloads every page, each keeping its selection.
    view.SetThumbnailSize(96, 96);
    std::vector<std::string> seen = announced();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), "select 1 " + gallery_ + "/one.hdp");
    // Type 1 is the page on show. It may report a cleared selection while it reloads, but no note
    // may come from the two hidden pages.
    for (const std::string& one : seen) EXPECT_TRUE(one.ends_with(" 1") || one.starts_with("select 1 ")) << one;
    std::string path;
    // The hidden project page has kept its item through the reload, although it told nobody.
    EXPECT_EQ(tabs.GetPage(PAGE_PVP)->GetSelectedPath(&path), 1);
    EXPECT_EQ(path, gallery_ + "/show.pvp");

    // A file reported for a hidden page is added and selected there in silence.
    const std::string added = gallery_ + "/Male.hax";
    fs::copy_file(kDefault + "Male.hax", added);
    view.AddOrRefreshItem(FILETYPE_HAP, added);
    EXPECT_EQ(tabs.GetPage(PAGE_HAP)->GetSelectedPath(&path), 1);
    EXPECT_EQ(path, added);
    EXPECT_EQ(announced(), std::vector<std::string>{});
    // Brought into view, the page announces it.
    view.SelectPage(PAGE_HAP);
    seen = announced();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), "select 2 " + added);
}

TEST_F(GalleryPane, IdleThumbnailWorkGoesOnUntilEveryPageIsDone) {
    // These are copies of a full pack and not info-only ones, because their thumbnails have to be
    // drawn.
    for (const char* name : {"a.hap", "b.hap"}) fs::copy_file(kDefault + "Male.hax", gallery_ + "/" + name);
    FolderDialogAnswer answer(IDOK);
    AllPageView& view = MakeView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.GetDatabase() != nullptr; }, kWaitMs))
        << "awaited the gallery's database open";
    ASSERT_EQ(view.GetDialog().GetTabCtrl().GetCurrentIndex(), PAGE_HDP);
    ASSERT_EQ(Listed(view.GetDialog(), PAGE_HDP), 0);
    ASSERT_EQ(Listed(view.GetDialog(), PAGE_HAP), 2);

    // Each answer is non-zero exactly while the other page had work left.
    GalleryListPage& voices = *view.GetDialog().GetTabCtrl().GetPage(PAGE_HAP);
    int steps = 0;
    // The cap of 50 ends the loop should the answer never become 0; the check after the loop then
    // reports it.
    for (bool more = true; more && steps < 50; ++steps) {
        // Taken before the step: a cursor below the item count means that the page still has an
        // item to do. The page on show is empty, so the work comes from the hidden head animation
        // page.
        const bool workLeft = voices.GetThumbnailCursor() < voices.GetList().GetItemCount();
        more = view.LoadNextThumbnail() != 0;
        EXPECT_EQ(more, workLeft) << "step " << steps;
    }
    // With two packs the cursor stands at 0, 1 and 2 before the steps: two answers are non-zero
    // and a third step finds nothing left.
    EXPECT_GE(steps, 3);
    EXPECT_LT(steps, 50);
    // Both rows now name a bitmap in the thumbnail folder of their type.
    EXPECT_EQ(Sql(db_, "SELECT count(*) FROM HAP WHERE tpfilepath LIKE '" + root_ + "/Thumbnail/HAP/%'"), "2");
}

TEST_F(GalleryPane, AddOrRefreshAddsANewFileAndReReadsAListedOne) {
    WriteGalleryFiles();
    FolderDialogAnswer answer(IDOK);
    AllPageView& view = MakeView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.GetDatabase() != nullptr; }, kWaitMs))
        << "awaited the gallery's database open";
    ASSERT_EQ(Listed(view.GetDialog(), PAGE_HDP), 2);

    // A pack whose thumbnail can be drawn, as a page adds only those.
    const std::string added = kDefault + "Male.hdx";
    // 7 belongs to no page, so the request adds nothing to any table.
    view.AddOrRefreshItem(7, added);
    EXPECT_EQ(Counts(db_), "2|1|1");
    view.AddOrRefreshItem(FILETYPE_HDP, added);
    EXPECT_EQ(Sql(db_, "SELECT count(*) FROM HDP WHERE filename = 'Male.hdx'"), "1");
    EXPECT_EQ(Listed(view.GetDialog(), PAGE_HDP), 3);

    // Read again, a pack keeps its row only when its thumbnail can be drawn.
    const std::string listed = gallery_ + "/one.hdp";
    {
        ShowPackage model, pack;
        ASSERT_EQ(model.ReadPack(added.c_str(), 1), 1);
        // Takes the mesh, the face texture and the mask from the full pack, so the rewritten
        // one.hdp has a head to draw. As the info-only pack it was before, it would lose its row
        // when read again.
        for (int32_t slot : {ELEM_MESH, ELEM_FACE_TEXTURE, ELEM_FACE_MASK}) {
            char element[kMaxPath] = "";
            model.GetElementPath(element, sizeof element, slot, 0);
            ASSERT_EQ(pack.SetElementPath(element, slot, false), 1);
        }
        const FileInfoBlock uno = MakeInfo("Uno");
        pack.SetHeadDefinitionFileInfo(&uno);
        ASSERT_EQ(pack.WritePackAs(listed.c_str(), 1), 1);
    }
    // Puts the file's time an hour ahead, so it is later than the date in the row even when the
    // test's writes fall within one second.
    fs::last_write_time(listed, fs::last_write_time(listed) + std::chrono::hours(1));
    // 5 belongs to no page either, so the row keeps its old title although the file has changed.
    view.RefreshItem(5, listed);
    EXPECT_EQ(Sql(db_, "SELECT title FROM HDP WHERE filename = 'one.hdp'"), "One");
    view.AddOrRefreshItem(FILETYPE_HDP, listed);
    // The count of 1 shows that the existing row was updated and no second one added.
    EXPECT_EQ(Sql(db_, "SELECT title || '|' || count(*) FROM HDP WHERE filename = 'one.hdp'"), "Uno|1");
    EXPECT_EQ(Listed(view.GetDialog(), PAGE_HDP), 3);

    std::string path = "untouched";
    // An unknown type answers 0 and does not write to the caller's string.
    EXPECT_EQ(view.GetSelectedPath(7, &path), 0);
    EXPECT_EQ(path, "untouched");
}

TEST_F(GalleryPane, AddOrRefreshAddsNothingWhenTheTableCannotBeRead) {
    SetBuildOption(0);
    AllPageView& view = MakeView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.GetDatabase() != nullptr; }, kWaitMs))
        << "awaited the gallery's database open";
    // Another connection holds the file locked while the page asks whether
    // the file is listed; it lets go as the question fails.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db_.c_str(), &other), SQLITE_OK);
    // An exclusive transaction keeps other connections from reading the file as well as from
    // writing to it.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // SQLite calls this handler when the view's connection meets the lock. It ends the other
    // transaction and returns 0, which means no further try, so that one statement fails as busy
    // while later ones can go through. If the page took the failed question for "not listed", it
    // could therefore add the file, and the counts below would show it.
    sqlite3_busy_handler(
        view.GetDatabase()->Connection(),
        [](void* lock, int) {
            sqlite3_exec(static_cast<sqlite3*>(lock), "ROLLBACK", nullptr, nullptr, nullptr);
            return 0;
        },
        other);
    view.AddOrRefreshItem(FILETYPE_HDP, kDefault + "Male.hdx");
    sqlite3_close(other);
    EXPECT_EQ(Counts(db_), "0|0|0");
    EXPECT_EQ(Listed(view.GetDialog(), PAGE_HDP), 0);
}

TEST_F(GalleryPane, WithoutTheDialogsWindowEveryRequestAnswersNothing) {
    // Constructed but never created, so there is no dialog to pass requests on to. The queries
    // have to answer 0 or null, and the other calls have to return without doing anything.
    AllPageView view;
    view.SetOwnerWindow(&frame_);
    view.SetThumbnailSize(64, 64);
    view.RefreshItem(FILETYPE_HDP, "x.hdp");
    view.AddOrRefreshItem(FILETYPE_HDP, "x.hdp");
    view.SelectPage(PAGE_PVP);
    view.ExecutePageCommand(33012);
    std::string path;
    EXPECT_EQ(view.GetSelectedPath(FILETYPE_HDP, &path), 0);
    EXPECT_EQ(view.IsEditingLabel(), 0);
    EXPECT_EQ(view.LoadNextThumbnail(), 0);
    EXPECT_EQ(view.GetDatabase(), nullptr);
    EXPECT_EQ(view.RebuildDatabase(), 0);
}

}  // namespace
