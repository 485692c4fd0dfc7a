// The scan folder, progress and delete dialogs on the staged resource
// library, driven through their controls.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <filesystem>

#include "AfxResources.h"
#include "DeleteOptionsDialog.h"
#include "DialogTestSupport.h"
#include "GalleryDbHelper.h"
#include "ProfileNames.h"
#include "ProgramResources.h"
#include "PvrtResources.h"
#include "QtTestApp.h"
#include "RegistryFixture.h"
#include "RegistryKey.h"
#include "ResourceIds.h"
#include "ResourceLibrary.h"
#include "ScanFolderDialog.h"
#include "ScanProgressDialog.h"
#include "WinApp.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a registry and the program's resources, from which the dialogs take their
// templates and texts. The tests then work the real controls: RunModal runs a step inside the
// modal loop, and that step has to close the dialog or the test would not go on.
class GalleryDialogs : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        TestApp();
        ASSERT_TRUE(PvrtResources());
        program_ = ResourceLibrary::FromTable(ProgramResourceTable());
        // The handle is a plain pointer to the library that program_ owns, so TearDown clears it
        // before the fixture is destroyed.
        AfxSetInstanceHandle(program_.get());
        // With a registry key set, the application's profile values live in the registry, where
        // the delete options test reads them back.
        app_.SetRegistryKey(kProfileRegistryKey);
    }
    void TearDown() override {
        AfxSetInstanceHandle(nullptr);
        // The drive list is static and would otherwise carry over into the next test.
        GalleryDbHelper::SetFixedDrivesForTest(std::nullopt);
        RegistryFixture::TearDown();
    }
    static void Click(QWidget* widget) {
        auto* button = qobject_cast<QAbstractButton*>(widget);
        // A failed assertion leaves only this helper; the calling test runs on.
        ASSERT_TRUE(button);
        // Six pixels from the left edge hits the mark of a check box or radio button, whose
        // clickable part can be narrower than the widget.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }
    // These are the texts as shown, so they equal the full paths only while those fit the field.
    static QStringList Entries(CDialog& dialog) {
        auto* combo = qobject_cast<QComboBox*>(dialog.GetDlgItemWidget(IDC_SCAN_FOLDER_COMBO));
        QStringList texts;
        for (int i = 0; combo && i < combo->count(); ++i) texts << combo->itemText(i);
        return texts;
    }
    // Needs the dialog to be open, as the control is used without a check.
    static int Selected(CDialog& dialog) {
        return qobject_cast<QComboBox*>(dialog.GetDlgItemWidget(IDC_SCAN_FOLDER_COMBO))->currentIndex();
    }
    // Writes the value that LoadGalleryPath reads.
    void SetGalleryPath(const std::string& path) {
        ASSERT_TRUE(RegistryKey::CreateKey(HKEY_LOCAL_MACHINE, kMachineKeyName, ""));
        RegistryKey key;
        ASSERT_TRUE(key.Open(HKEY_LOCAL_MACHINE, kMachineKeyName));
        ASSERT_TRUE(key.SetString(kMachineValueGalleryPath, path.c_str()));
    }

    CWinApp app_{"PuppetVoice GreenroomKit"};
    std::unique_ptr<ResourceLibrary> program_;
};

TEST_F(GalleryDialogs, ScanFolderEntriesAndTheAllDrivesChoice) {
    // The home folder comes first, as the drive of the user's files; a
    // fixed drive mounted there is not listed twice.
    const std::string home = dir_ + "/home";
    fs::create_directories(home);
    // The trailing '/' must be gone from the entries, or the home folder would not match the drive
    // of the same path below.
    ScopedHome scopedHome(home + "/");
    GalleryDbHelper::SetFixedDrivesForTest(std::vector<std::string>{"/", home, "/data"});
    const std::string gallery = dir_ + "/My Gallery";
    // The folder has to exist, because OnInitDialog offers the gallery path only if it is a
    // folder.
    fs::create_directories(gallery);
    SetGalleryPath(gallery);
    const QString h = QString::fromStdString(home);

    std::vector<std::string> folders;
    ScanFolderDialog first;
    first.SetFolderList(&folders);
    QStringList entries;
    int selected = -1;
    EXPECT_EQ(RunModal(first, [&] {
                  entries = Entries(first);
                  selected = Selected(first);
                  // The first start has preselected the gallery folder, so the all-drives entry is
                  // picked by hand here.
                  qobject_cast<QComboBox*>(first.GetDlgItemWidget(IDC_SCAN_FOLDER_COMBO))->setCurrentIndex(0);
                  Click(first.GetDlgItemWidget(IDOK));
              }),
              IDOK);
    // The drives come down to three once the second home is dropped. The gallery folder is
    // inserted at row 3 and pushes "/data" to row 4.
    EXPECT_EQ(entries, (QStringList{h + " / /data", h, "/", QString::fromStdString(gallery), "/data"}));
    EXPECT_EQ(selected, 3);
    EXPECT_EQ(folders, (std::vector<std::string>{home, "/", "/data"}));
    // The box for subfolders starts ticked and was not touched.
    EXPECT_EQ(first.GetIncludeSubfolders(), 1);

    // Not the first start: the all-drives entry is selected; browsing to a
    // listed folder selects it, an unlisted one is added as chosen.
    folders.clear();
    ScanFolderDialog later;
    later.SetFolderList(&folders);
    later.SetFirstStart(0);
    std::vector<int> picks;
    auto browse = [&](const QString& folder) {
        QTimer answer;  // looks until the folder dialog shows
        QObject::connect(&answer, &QTimer::timeout, [&answer, folder] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
                    // Stopped before the dialog is accepted, so that no further tick answers it
                    // again.
                    answer.stop();
                    d->setDirectory(folder);
                    // accept is protected in QFileDialog but public in QDialog; the call is
                    // virtual and still runs the file dialog's own version.
                    static_cast<QDialog*>(d)->accept();
                }
        });
        // Started before the click, which does not return until the file dialog has closed.
        answer.start(10);
        Click(later.GetDlgItemWidget(IDC_SCAN_FOLDER_BROWSE));
        // The file dialog is closed by now and ChooseFolder has run, so the selection can be read
        // at once.
        picks.push_back(Selected(later));
    };
    const std::string mixed = dir_ + "/Mixed Case";
    fs::create_directories(mixed);
    EXPECT_EQ(RunModal(later, [&] {
                  picks.push_back(Selected(later));
                  browse(QString::fromStdString(gallery));
                  browse(QString::fromStdString(mixed));
                  Click(later.GetDlgItemWidget(IDC_SCAN_SUBFOLDERS));
                  Click(later.GetDlgItemWidget(IDOK));
              }),
              IDOK);
    // Row 0 is the all-drives entry, row 3 the gallery folder that was already listed, and row 5
    // the new folder behind rows 0 to 4.
    EXPECT_EQ(picks, (std::vector<int>{0, 3, 5}));
    // Browsing alone adds nothing to the caller's list; just the entry selected at OK arrives.
    EXPECT_EQ(folders, (std::vector<std::string>{mixed}));
    // One click took the tick off the box that starts ticked.
    EXPECT_EQ(later.GetIncludeSubfolders(), 0);

    // Cancel adds nothing; without home, drives or gallery folder the box is empty.
    ScopedHome noHome(dir_ + "/no home");
    GalleryDbHelper::SetFixedDrivesForTest(std::vector<std::string>{});
    SetGalleryPath(dir_ + "/missing");
    ScanFolderDialog none;
    none.SetFolderList(&folders);
    EXPECT_EQ(RunModal(none, [&] {
                  entries = Entries(none);
                  Click(none.GetDlgItemWidget(IDCANCEL));
              }),
              IDCANCEL);
    EXPECT_TRUE(entries.isEmpty());
    // The one folder is still the one from the run before, as Cancel does not pass through OnOK.
    EXPECT_EQ(folders.size(), 1u);
}

TEST_F(GalleryDialogs, ALongGalleryFolderShowsItsStartAndItsEnd) {
    // Without a home folder "/" is the only drive, so the gallery folder becomes row 1 and is
    // selected on the first start. The current text is therefore the long path.
    ScopedHome noHome(dir_ + "/no home");
    GalleryDbHelper::SetFixedDrivesForTest(std::vector<std::string>{"/"});
    // Lengthened until the path cannot fit the field, with a last part that is easy to recognise
    // at the end of the shortened text.
    std::string gallery = dir_;
    while (gallery.size() < 200) gallery += "/a folder of the program's build";
    gallery += "/Samples";
    fs::create_directories(gallery);
    SetGalleryPath(gallery);

    std::vector<std::string> folders;
    ScanFolderDialog dialog;
    dialog.SetFolderList(&folders);
    QString shown, tip;
    int width = 0, fieldWidth = 0;
    EXPECT_EQ(RunModal(dialog, [&] {
                  auto* combo = qobject_cast<QComboBox*>(dialog.GetDlgItemWidget(IDC_SCAN_FOLDER_COMBO));
                  shown = combo->currentText();
                  tip = combo->itemData(combo->currentIndex(), Qt::ToolTipRole).toString();
                  width = combo->fontMetrics().horizontalAdvance(shown);
                  // This is the width of the whole box; the text was fitted to the narrower edit
                  // field inside it.
                  fieldWidth = combo->width();
                  Click(dialog.GetDlgItemWidget(IDOK));
              }),
              IDOK);
    EXPECT_TRUE(shown.startsWith(QString::fromStdString(dir_.substr(0, 4)))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("/Samples")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("...")) << shown.toStdString();
    EXPECT_LT(width, fieldWidth);
    // The tool tip keeps the path that the row can show only in part.
    EXPECT_EQ(tip, QString::fromStdString(gallery));
    // The folder handed over is the full path, not the text with the dots.
    EXPECT_EQ(folders, std::vector<std::string>{gallery});
}

TEST_F(GalleryDialogs, ProgressBarModesAndTheAnimation) {
    ScanProgressDialog dialog;
    ASSERT_TRUE(dialog.Open(kBuildAnimationId, 1));
    // A long path is shortened to the text's width and keeps its name; the
    // first change after the opening shows at once.
    const std::string path = "/" + std::string(200, 'f') + "/portrait.hdp";
    // The path has 214 characters, fewer than the 259 at which ShowPath cuts, so only the fitting
    // to the width can shorten it. Open left the paint timer invalid, so the text can be read
    // right away.
    dialog.SetPath(path);
    const QString shown = dialog.GetDlgItemText(IDC_SCAN_PATH);
    EXPECT_TRUE(shown.endsWith("portrait.hdp"));
    EXPECT_LT(shown.size(), 260);

    auto* bar = qobject_cast<QProgressBar*>(dialog.GetDlgItemWidget(IDC_SCAN_PROGRESS));
    ASSERT_TRUE(bar);
    // 1.5 is held to 1, 0.999 gives 99.9 and is cut to 99, and NaN and -2 count as 0. No waiting
    // is needed between the cases, since the bar takes its value even when the painting is
    // skipped.
    const std::vector<std::pair<double, int>> cases{{1.5, 100}, {0.999, 99}, {std::nan(""), 0}, {-2, 0}, {0.5, 50}};
    for (const auto& [fraction, shown] : cases) {
        EXPECT_EQ(dialog.SetProgress(fraction), 1);
        EXPECT_EQ(bar->value(), shown) << fraction;
    }
    EXPECT_EQ(dialog.GetDlgItemText(IDC_SCAN_TASK), AfxLoadString(32670));
    auto* animation = qobject_cast<QLabel*>(dialog.GetDlgItemWidget(IDC_SCAN_ANIMATION));
    ASSERT_TRUE(animation && animation->movie());
    EXPECT_EQ(animation->movie()->state(), QMovie::Running);
    dialog.DestroyWindow();

    ScanProgressDialog scan;
    // Begin opens the window in mode 0, where SetProgress returns 0 and the bar and the percent
    // text are hidden.
    scan.Begin();
    EXPECT_EQ(scan.SetProgress(0.5), 0);
    EXPECT_TRUE(scan.GetDlgItemWidget(IDC_SCAN_PROGRESS)->isHidden());
    EXPECT_TRUE(scan.GetDlgItemWidget(IDC_SCAN_PERCENT)->isHidden());
    EXPECT_EQ(scan.GetDlgItemText(IDC_SCAN_TASK), AfxLoadString(32668));
    scan.End();
    EXPECT_EQ(scan.GetSafeHwnd(), nullptr);
}

TEST_F(GalleryDialogs, MissingAnimationIsReportedOnceAndTheDialogStillWorks) {
    // Without a library OnInitDialog gets no animation bytes, which is the case it reports with a
    // box.
    AfxSetInstanceHandle(nullptr);
    // Set up before Open, so that it is already watching when the box appears.
    MessageBoxWatcher watcher;
    ScanProgressDialog dialog;
    ASSERT_TRUE(dialog.Open(kScanAnimationId, 1));
    EXPECT_EQ(dialog.SetProgress(0.25), 1);
    EXPECT_EQ(qobject_cast<QProgressBar*>(dialog.GetDlgItemWidget(IDC_SCAN_PROGRESS))->value(), 25);
    // The watcher looks from a timer, so the event loop has to run until it has seen the box; 30
    // seconds is the upper limit, not a fixed delay.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.boxes.empty(); }, 30000))
        << "awaited the box; none showed";
    ASSERT_EQ(watcher.boxes.size(), 1u);
    EXPECT_EQ(watcher.boxes[0].text, "load avi fail");
}

TEST_F(GalleryDialogs, DeleteOptionsAreStoredAndOfferedNextTime) {
    // Nothing is stored yet, so these are the defaults: keep the file, and ask before deleting.
    EXPECT_EQ(GalleryDeleteOptions::GetDeleteFileOption(), 0);
    EXPECT_EQ(GalleryDeleteOptions::GetAskBeforeDelete(), 1);
    DeleteOptionsDialog first;
    bool keepChecked = false;
    EXPECT_EQ(RunModal(first, [&] {
                  keepChecked = first.IsDlgButtonChecked(IDC_DELETE_KEEP_FILE);
                  Click(first.GetDlgItemWidget(IDC_DELETE_FILE_TOO));
                  Click(first.GetDlgItemWidget(IDC_DELETE_DONT_ASK));
                  Click(first.GetDlgItemWidget(IDOK));
              }),
              IDOK);
    EXPECT_TRUE(keepChecked);
    EXPECT_EQ(first.GetDeleteFile(), 1);
    EXPECT_EQ(first.GetAskAgain(), 0);
    // The dialog itself has stored the delete option by the time it closes. The answer about
    // asking again is stored by the test in the next step.
    EXPECT_EQ(app_.GetProfileInt(kSectionOptions, "OptionDelItem", 0), 1u);
    GalleryDeleteOptions::SetAskBeforeDelete(first.GetAskAgain());
    EXPECT_EQ(GalleryDeleteOptions::GetAskBeforeDelete(), 0);
    EXPECT_EQ(GalleryDeleteOptions::GetDeleteFileOption(), 1);

    // A new object, so its ticked choice can come only from the stored option.
    DeleteOptionsDialog next;
    bool fileTooChecked = false;
    EXPECT_EQ(RunModal(next, [&] {
                  fileTooChecked = next.IsDlgButtonChecked(IDC_DELETE_FILE_TOO);
                  Click(next.GetDlgItemWidget(IDCANCEL));
              }),
              IDCANCEL);
    EXPECT_TRUE(fileTooChecked);
    // Cancel leaves the stored option as the first dialog wrote it.
    EXPECT_EQ(app_.GetProfileInt(kSectionOptions, "OptionDelItem", 0), 1u);
}

}  // namespace
