// The main frame as the program makes it: the staged resource library, the
// default content in a program folder of the test's own whose
// "PVStudio.exe" records its arguments, the real panes and bars, a memory
// profile. Pack fixtures are the default packs with one element replaced.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDockWidget>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QComboBox>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QSessionManager>
#include <QTimer>
#include <QTreeWidget>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "AfxResources.h"
#include "ShowSchedule.h"
#include "AllPageView.h"
#include "ComboItemData.h"
#include "Dialog.h"
#include "FaceModel.h"
#include "FileContentBar.h"
#include "FilePropertiesDialog.h"
#include "GalleryDataFolder.h"
#include "GalleryDbHelper.h"
#include "GalleryListPage.h"
#include "GalleryTabCtrl.h"
#include "ListViewWidget.h"
#include "MainFrame.h"
#include "ShowQuery.h"
#include "ProfileNames.h"
#include "ProgramFolder.h"
#include "ProgramResources.h"
#include "PictureWnd.h"
#include "ProjectWindowBar.h"
#include "PvrtResources.h"
#include "QtTestApp.h"
#include "RecordingProgram.h"
#include "ResourceLibrary.h"
#include "ShowPackage.h"
#include "WinApp.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWaitMs = 30000;  // for what must come: only a fault reaches it

const fs::path kStage = PV_STAGE_DIR;
const fs::path kSmallMesh = PV_FACE_MODEL_DIR "/small.bin";

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text a command prints.
std::string Run(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// The payload of the MESH chunk of a project, read by Python's struct from
// the chunk layout alone (tag, little-endian length, bytes), as hex.
std::string MeshChunkOf(const fs::path& project) {
    const std::string script =
        "import struct,sys\n"
        "d=open(sys.argv[1],'rb').read()\n"
        "i=d.find(b'MESH')\n"
        "n=struct.unpack_from('<I',d,i+4)[0]\n"
        "print(d[i+8:i+8+n].hex())\n";
    const fs::path file = project.parent_path() / "mesh.py";
    std::ofstream(file) << script;
    return Run("python3 '" + file.string() + "' '" + project.string() + "'");
}

std::string FileHex(const fs::path& path) {
    std::string hex;
    char digits[3];
    for (unsigned char c : Read(path)) {
        std::snprintf(digits, sizeof digits, "%02x", c);
        hex += digits;
    }
    return hex + "\n";
}

// Answers the next message box with OK and keeps its text.
class BoxWatcher {
public:
    // Message boxes are noted and accepted; another modal window is counted
    // and closed, or, with onDialog, handed to it at every look.
    explicit BoxWatcher(std::function<void(QWidget*)> onDialog = {}) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this, onDialog] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts_.push_back(box->text().toStdString());
                box->accept();
            } else if (QWidget* modal = QApplication::activeModalWidget()) {
                if (onDialog) {
                    onDialog(modal);
                    return;
                }
                ++dialogs_;
                modal->close();
            }
        });
        timer_.start();
    }
    const std::vector<std::string>& Texts() const { return texts_; }
    int Dialogs() const { return dialogs_; }

private:
    QTimer timer_;
    std::vector<std::string> texts_;
    int dialogs_ = 0;
};

// A person at the properties dialog: unlocks its fields, types `title`,
// does `meanwhile` and presses OK; once a box has been shown, notes whether
// the dialog still holds the title, and cancels it.
class TitleTypist {
public:
    explicit TitleTypist(QString title, std::function<void()> meanwhile = {}) {
        boxes_.emplace([this, title, meanwhile](QWidget* modal) {
            auto* dialog = dynamic_cast<CFilePropertiesDialog*>(CWnd::FromWidget(modal));
            if (!dialog) return;
            auto* field = qobject_cast<QLineEdit*>(dialog->GetDlgItemWidget(1180));
            if (!typed_) {
                typed_ = true;
                qobject_cast<QPushButton*>(dialog->GetDlgItemWidget(3))->click();  // unlock
                field->setText(title);
                if (meanwhile) meanwhile();
                // Outside this handler, so that it sees the boxes that OK shows.
                QTimer::singleShot(0, modal, [dialog] { dialog->OnOK(); });
            } else if (!boxes_->Texts().empty()) {
                keptAfterFailure_ = field->text() == title;
                dialog->OnCancel();
            }
        });
    }
    // The boxes' texts; the person stops looking.
    std::vector<std::string> Boxes() {
        std::vector<std::string> texts = boxes_->Texts();
        boxes_.reset();
        return texts;
    }
    bool KeptAfterFailure() const { return keptAfterFailure_; }

private:
    bool typed_ = false, keptAfterFailure_ = false;
    std::optional<BoxWatcher> boxes_;
};

class MainFrameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        TestApp();
        ASSERT_TRUE(PvrtResources());
    }

    void SetUp() override {
        char name[] = "/tmp/pv-frame-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
        folder_ = dir_ / "program";
        fs::create_directories(folder_);
        for (const char* sub : {"Default", "Models", "Teeth", "Expressions"})
            fs::create_directory_symlink(kStage / sub, folder_ / sub);
        programs_ = std::make_unique<RecordingPrograms>(dir_);
        programs_->Make("program/PVStudio.exe");
        ASSERT_TRUE(SetProgramFolder((folder_.string() + "/").c_str()));
        fs::create_directories(dir_ / "tmp");
        setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
        app_.SetProfileStore(&profile_);
        // The gallery starts on an empty database of its own.
        GalleryDataFolder::SetExecutableFolderForTest(dir_.string());
        app_.WriteProfileInt(kSectionOptions, kOptionConfigBuilddb.entry, 0);
    }

    void TearDown() override {
        frame_.reset();
        GalleryDataFolder::Reset();
        unsetenv("TMPDIR");
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
    }

    void MakeFrame() {
        frame_ = std::make_unique<CPVGreenroomKitMainFrame>(CPU_PATH_GENERIC);
        ASSERT_TRUE(frame_->LoadFrame(IDR_MAINFRAME_RESOURCE));
        Window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
    }
    QMainWindow* Window() { return frame_->GetMainWindow(); }
    int Profile(const char* section, const char* entry) {
        return static_cast<int>(app_.GetProfileInt(section, entry, -99));
    }
    QDockWidget* Dock(CWnd* bar) { return qobject_cast<QDockWidget*>(bar->GetWidget()); }
    // The Project Window shows a still of the model it holds.
    bool HeadStillShown() {
        CPictureWnd* still = frame_->GetProjectWindowBar()->GetDialog().GetHeadPicture();
        return still && still->HasPicture();
    }
    QRect Screen(const QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); }

    // The default pack `defaultName` with one element replaced, written to `name`.
    fs::path Pack(const char* defaultName, int32_t slot, const fs::path& element, const std::string& name) {
        ShowPackage package;
        const bool head = std::string(defaultName).ends_with(".hdx");
        EXPECT_EQ(package.ReadPack((kStage / "Default" / defaultName).c_str(), head ? 1 : 0), 1);
        if (!element.empty()) {
            EXPECT_EQ(package.SetElementPath(element.c_str(), slot, false), 1);
        }
        const fs::path path = dir_ / name;
        EXPECT_EQ(package.WritePackAs(path.c_str(), head ? 1 : 0), 1);
        return path;
    }
    fs::path Jpeg(int width, int height, QRgb colour, const std::string& name) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        const fs::path path = dir_ / name;
        EXPECT_TRUE(image.save(QString::fromStdString(path.string()), "JPG"));
        return path;
    }
    std::vector<std::string> TemporaryProjects() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_ / "tmp")) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".pvp")) names.push_back(entry.path().string());
        }
        return names;
    }

    CWinApp app_{kApplicationName};
    MemoryProfileStore profile_;
    fs::path dir_;
    fs::path folder_;
    std::unique_ptr<RecordingPrograms> programs_;
    std::unique_ptr<CPVGreenroomKitMainFrame> frame_;
};

TEST_F(MainFrameTest, TheBarsFollowTheScaleAndStayInOneStack) {
    app_.WriteProfileInt(kSectionOptions, kOptionPercent.entry, 1);
    MakeFrame();
    CProjectWindowBar* project = frame_->GetProjectWindowBar();
    CFileContentBar* content = frame_->GetFileContentBar();
    EXPECT_EQ(project->GetClientWidget()->size(), QSize(304, 239));
    EXPECT_EQ(content->GetClientWidget()->width(), 304);
    EXPECT_GE(content->GetClientWidget()->height(), 160);

    QDockWidget* projectDock = Dock(project);
    QDockWidget* contentDock = Dock(content);
    EXPECT_EQ(Window()->dockWidgetArea(projectDock), Qt::LeftDockWidgetArea);
    EXPECT_EQ(Window()->dockWidgetArea(contentDock), Qt::LeftDockWidgetArea);
    EXPECT_LT(Screen(projectDock).top(), Screen(contentDock).top());
    // The File Content Window fills the column down to the client area's
    // bottom, its tree with it: no empty dock below.
    const QWidget* central = Window()->centralWidget();
    const QWidget* tree = content->GetDialog().m_fileInfoView.GetControl();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::abs(Screen(contentDock).bottom() - Screen(central).bottom()) <= 4 &&
                   tree->height() == content->GetClientWidget()->height();
        },
        30000))
        << "awaited the File Content Window down to the client's bottom, its tree as high; seen dock bottom "
        << Screen(contentDock).bottom() << ", client bottom " << Screen(central).bottom() << ", tree "
        << tree->height() << " high in " << content->GetClientWidget()->height();
    // For a person to look at: the frame as it starts.
    Window()->grab().save(PV_BINARY_DIR "/mainframe.png");

    // Dragged off, the Project Window floats elsewhere; the next size change
    // puts it back above the File Content Window.
    projectDock->setFloating(true);
    projectDock->move(Screen(contentDock).left() + 300, 40);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Screen(projectDock).left() != Screen(contentDock).left(); }, kWaitMs))
        << "awaited the Project Window elsewhere; it stayed at " << Screen(projectDock).left();
    Window()->resize(Window()->width() + 40, Window()->height() + 30);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return !projectDock->isFloating() &&
                   Screen(projectDock).left() == Screen(contentDock).left();
        },
        kWaitMs))
        << "awaited the Project Window docked above the File Content Window again";
    EXPECT_FALSE(projectDock->isFloating());
    EXPECT_EQ(Screen(projectDock).left(), Screen(contentDock).left());
    EXPECT_LT(Screen(projectDock).top(), Screen(contentDock).top());
}

// The gallery above; the query pane below it, hidden from the start, and
// back at its old height when its row is shown again.
TEST_F(MainFrameTest, TheClientAreaIsTheGalleryWithTheQueryRowHidden) {
    MakeFrame();
    CHideRowSplitter& splitter = frame_->GetSplitter();
    ASSERT_NE(frame_->GetGalleryView(), nullptr);
    EXPECT_EQ(splitter.GetPane(0, 0), static_cast<CWnd*>(frame_->GetGalleryView()));
    ShowQuery* query = frame_->GetQueryView();
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(splitter.GetRowCount(), 1);
    EXPECT_FALSE(query->GetWidget()->isVisible());

    splitter.ShowRow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return query->GetWidget()->isVisible(); }, kWaitMs))
        << "awaited the query row shown";
    EXPECT_EQ(splitter.GetRowCount(), 2);
    EXPECT_EQ(frame_->GetQueryView(), query);
    int height = 0, minimum = 0;
    splitter.GetRowInfo(1, height, minimum);
    ASSERT_GT(height, 0);
    splitter.HideRow(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !query->GetWidget()->isVisible(); }, kWaitMs))
        << "awaited the query row hidden";
    EXPECT_EQ(frame_->GetQueryView(), query);
    splitter.ShowRow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return query->GetWidget()->isVisible(); }, kWaitMs))
        << "awaited the query row shown again";
    int again = 0;
    splitter.GetRowInfo(1, again, minimum);
    EXPECT_EQ(again, height);
}

// At its smallest the frame still shows the gallery beside the left bars,
// a column of its largest thumbnails (128 pixels and a cell's margins, 168)
// at the least, at every scale of the bars.
TEST_F(MainFrameTest, AtItsSmallestTheFrameShowsAColumnOfTheGallery) {
    for (int scale : {0, 2}) {
        app_.WriteProfileInt(kSectionOptions, kOptionPercent.entry, scale);
        MakeFrame();
        Window()->resize(1, Window()->height());
        GalleryListPage* page = frame_->GetGalleryView()->GetDialog().GetTabCtrl().GetCurrentPage();
        ASSERT_NE(page, nullptr);
        const QWidget* list = page->GetList().GetListWidget()->viewport();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Window()->width() == Window()->minimumWidth(); }, kWaitMs))
            << "awaited the frame at its smallest width " << Window()->minimumWidth() << "; it is "
            << Window()->width();
        // Laid out anew for the narrow frame: the list stands inside it.
        const auto inFrame = [&] { return QRect(list->mapTo(Window(), QPoint(0, 0)), list->size()); };
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return list->isVisible() && Window()->rect().contains(inFrame()) && list->width() >= 168; },
            kWaitMs))
            << "scale option " << scale << ": the gallery's list is " << list->width() << " wide at "
            << inFrame().x() << " in a frame of " << Window()->width();
        frame_.reset();
    }
}

TEST_F(MainFrameTest, PlacementIsSavedOnCloseAndTheSizeOnlyInTheNormalState) {
    // Small bars let a frame of 700 x 500 stand on the 800 x 600 screen.
    app_.WriteProfileInt(kSectionOptions, kOptionPercent.entry, 2);
    MakeFrame();
    Window()->setGeometry(60, 70, 700, 500);
    const QPoint place = Window()->pos();
    frame_->OnClose();
    EXPECT_EQ(Profile(kSectionSettings, kEntryShowCmd), 1);
    EXPECT_EQ(Profile(kSectionSettings, kEntryFrameWidth), 700);
    EXPECT_EQ(Profile(kSectionSettings, kEntryFrameHeight), 500);

    MakeFrame();
    EXPECT_EQ(Window()->size(), QSize(700, 500));
    EXPECT_EQ(Window()->pos(), place);
    Window()->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window()->isMaximized(); }, kWaitMs))
        << "awaited the maximised frame; seen state " << Window()->windowState().toInt();
    frame_->OnClose();
    EXPECT_EQ(Profile(kSectionSettings, kEntryShowCmd), 3);
    EXPECT_EQ(Profile(kSectionSettings, kEntryFrameWidth), 700);
    EXPECT_EQ(Profile(kSectionSettings, kEntryFrameHeight), 500);

    MakeFrame();
    EXPECT_EQ(Window()->size(), QSize(700, 500));
}

// A saved size larger than the screen, or a place off it: the whole frame,
// its decorations included, comes back on the screen's available area, a
// frame that fits the screen at its own size.
TEST_F(MainFrameTest, ASavedFrameComesBackWhollyOnTheScreen) {
    app_.WriteProfileInt(kSectionOptions, kOptionPercent.entry, 2);  // small enough for 600 x 500
    const struct {
        QRect saved;
        bool fits;
    } cases[] = {{QRect(100, 100, 4000, 3000), false},
                 {QRect(32767, 32767, 100000, 100000), false},
                 {QRect(2600, 1900, 600, 500), true}};
    for (const auto& c : cases) {
        app_.WriteProfileInt(kSectionSettings, kEntryFrameLeft, c.saved.left());
        app_.WriteProfileInt(kSectionSettings, kEntryFrameTop, c.saved.top());
        app_.WriteProfileInt(kSectionSettings, kEntryFrameWidth, c.saved.width());
        app_.WriteProfileInt(kSectionSettings, kEntryFrameHeight, c.saved.height());
        MakeFrame();
        const QRect screen = Window()->screen()->availableGeometry();
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen.contains(Window()->frameGeometry()); }, kWaitMs))
            << c.saved.x() << "," << c.saved.y() << ": the frame stands at " << Window()->frameGeometry().x() << ","
            << Window()->frameGeometry().y() << ", " << Window()->frameGeometry().width() << " x "
            << Window()->frameGeometry().height() << " on a screen of " << screen.width() << " x " << screen.height();
        if (c.fits) {
            EXPECT_EQ(Window()->size(), c.saved.size());
        }
        frame_.reset();
    }
}

TEST_F(MainFrameTest, TheGalleryPageComesBackAtTheNextStart) {
    MakeFrame();
    GalleryTabCtrl* tabs = &frame_->GetGalleryView()->GetDialog().GetTabCtrl();
    EXPECT_EQ(tabs->GetCurSel(), PAGE_HDP);
    frame_->GetGalleryView()->SelectPage(PAGE_PVP);
    frame_->OnClose();
    EXPECT_EQ(Profile(kSectionSettings, kEntryGalleryPage), PAGE_PVP);

    MakeFrame();
    tabs = &frame_->GetGalleryView()->GetDialog().GetTabCtrl();
    EXPECT_EQ(tabs->GetCurSel(), PAGE_PVP);
    EXPECT_TRUE(tabs->GetCurrentPage()->GetWidget()->isVisible());
}

TEST_F(MainFrameTest, ListModesAreKeptOnlyWhileTheOptionSaysSo) {
    app_.WriteProfileInt(kSectionOptions, kOptionHAPListMode.entry, 3);
    MakeFrame();
    EXPECT_EQ(frame_->GetListMode(PAGE_HDP), 1);
    EXPECT_EQ(frame_->GetListMode(PAGE_HAP), 3);
    frame_->SetListMode(PAGE_PVP, 4);
    frame_->SetListMode(7, 2);  // outside the views: nothing
    EXPECT_EQ(frame_->GetListMode(7), 0);
    frame_->OnClose();
    EXPECT_EQ(Profile(kSectionOptions, kOptionPVPListMode.entry), 4);

    app_.WriteProfileInt(kSectionOptions, kOptionConfigListmode.entry, 0);
    MakeFrame();
    for (int view : {PAGE_HDP, PAGE_HAP, PAGE_PVP}) EXPECT_EQ(frame_->GetListMode(view), 5) << view;
    frame_->SetListMode(PAGE_PVP, 2);
    frame_->OnClose();
    EXPECT_EQ(Profile(kSectionOptions, kOptionPVPListMode.entry), 4);
}

TEST_F(MainFrameTest, SessionEndRunsTheCloseWorkOnce) {
    MakeFrame();
    Window()->setGeometry(30, 40, 820, 610);
    ASSERT_EQ(raise(SIGTERM), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame_->GetSafeHwnd(); }, kWaitMs))
        << "awaited the frame's end after SIGTERM";
    EXPECT_EQ(Profile(kSectionSettings, kEntryFrameWidth), 820);
    app_.WriteProfileInt(kSectionSettings, kEntryFrameWidth, 1);
    frame_->OnEndSession(TRUE);
    EXPECT_EQ(Profile(kSectionSettings, kEntryFrameWidth), 1);

    // Without a frame to end, SIGTERM ends the process again.
    EXPECT_TRUE(QTest::qWaitFor(
        [] {
            struct sigaction now {};
            sigaction(SIGTERM, nullptr, &now);
            return now.sa_handler == SIG_DFL;
        },
        kWaitMs))
        << "awaited the default action of SIGTERM again";
}

// Asked to save its state, the frame saves its settings and goes on
// running (the user may still cancel the logout); the session's real end,
// the application quitting, closes it.
TEST_F(MainFrameTest, ACommitDataRequestSavesAndTheQuitCloses) {
    MakeFrame();
    Window()->setGeometry(30, 40, 820, 610);
    // Qt makes its session managers itself; the frame's handler never reads it.
    alignas(QSessionManager) unsigned char storage[sizeof(QSessionManager)] = {};
    emit qApp->commitDataRequest(*reinterpret_cast<QSessionManager*>(storage));
    EXPECT_EQ(Profile(kSectionSettings, kEntryFrameWidth), 820);
    ASSERT_NE(frame_->GetSafeHwnd(), nullptr);
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_NE(frame_->GetCategoryItemData(0), nullptr);

    Window()->resize(840, 600);
    // The loop ends and the application is about to quit. quit() here left
    // the loop running in about half the runs: exit() is what is checked.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    EXPECT_EQ(frame_->GetSafeHwnd(), nullptr);
    EXPECT_EQ(Profile(kSectionSettings, kEntryFrameWidth), 840);
}

TEST_F(MainFrameTest, TheToolbarComboListsTheCategoriesAndTheMenuGetsThem) {
    MakeFrame();
    QComboBox* combo = frame_->GetCategoryCombo().GetComboBox();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 7);
    EXPECT_EQ(combo->currentText(), "(Any category)");
    for (int view : {PAGE_HDP, PAGE_HAP, PAGE_PVP}) EXPECT_EQ(frame_->GetCategoryChoice(view), combo->currentIndex());
    const ComboItemData* any = frame_->GetCategoryItemData(combo->currentIndex());
    ASSERT_NE(any, nullptr);
    EXPECT_EQ(any->value, -1);
    const int people = combo->findText("People");
    ASSERT_GE(people, 0);
    EXPECT_EQ(frame_->GetCategoryItemData(people)->value, 1);
    EXPECT_EQ(frame_->GetCategoryItemData(99), nullptr);

    QMenu* query = Window()->menuBar()->actions()[3]->menu();
    QMenu* categories = query->actions()[2]->menu();
    std::vector<UINT> ids;
    for (QAction* action : categories->actions()) ids.push_back(action->data().toUInt());
    EXPECT_EQ(std::vector<UINT>(ids.end() - 6, ids.end()),
              (std::vector<UINT>{40023, 40024, 40025, 40026, 40027, 40028}));
    EXPECT_EQ(categories->actions().back()->text(), "Business");
}

TEST_F(MainFrameTest, AProjectChosenFromTheStartTitlesTheFrameAndFillsTheTree) {
    MakeFrame();
    EXPECT_TRUE(frame_->IsUntitled());
    EXPECT_EQ(frame_->GetTitle(), "PuppetVoice GreenroomKit - [Untitled.pvp]");
    QTreeWidget* tree = frame_->GetFileContentBar()->GetDialog().m_fileInfoView.GetControl();
    EXPECT_TRUE(tree->topLevelItem(0)->text(0).contains("Untitled"));
    EXPECT_FALSE(frame_->CanShowFileProperties());

    const fs::path project = dir_ / "p.pvp";
    fs::copy_file(kStage / "Default" / "Male.pvx", project);
    EXPECT_EQ(frame_->OnGallerySelect(FILETYPE_PVP, project.c_str()), 0);
    EXPECT_FALSE(frame_->IsUntitled());
    EXPECT_EQ(frame_->GetTitle().toStdString(), "PuppetVoice GreenroomKit - [" + project.string() + "]");
    EXPECT_EQ(Window()->windowTitle(), frame_->GetTitle());
    EXPECT_FALSE(tree->topLevelItem(0)->text(0).contains("Untitled"));
    EXPECT_TRUE(tree->topLevelItem(0)->text(0).contains("p.pvp"));
    EXPECT_TRUE(frame_->HasSelection(PAGE_PVP));
    EXPECT_FALSE(frame_->HasSelection(PAGE_HDP));

    // A long path gives way in the middle and keeps its file name.
    const fs::path deep = dir_ / std::string(120, 'f') / "long name.pvp";
    fs::create_directories(deep.parent_path());
    fs::copy_file(project, deep);
    EXPECT_EQ(frame_->OnGallerySelect(FILETYPE_PVP, deep.c_str()), 0);
    const QString title = frame_->GetTitle();
    EXPECT_TRUE(title.endsWith("long name.pvp]"));
    EXPECT_TRUE(title.contains("..."));

    BoxWatcher boxes;  // the reader reports the missing file itself
    EXPECT_EQ(frame_->OnGallerySelect(FILETYPE_PVP, (dir_ / "none.pvp").c_str()), -1);
    EXPECT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(frame_->OnGallerySelect(FILETYPE_PVP, ""), -1);
    EXPECT_EQ(frame_->OnGallerySelect(static_cast<GalleryFileType>(5), project.c_str()), -1);
}

TEST_F(MainFrameTest, AHeadOfOtherCountsLeavesThePreviewWithoutAModel) {
    MakeFrame();
    FaceModel* model = frame_->GetDefaultModel();
    const int vertices = model->GetVertexCount();
    const fs::path pack = Pack("Male.hdx", ELEM_MESH, kSmallMesh, "small.hdp");
    EXPECT_EQ(frame_->OnGallerySelect(FILETYPE_HDP, pack.c_str()), -1);
    EXPECT_EQ(model->GetVertexCount(), vertices);
    EXPECT_FALSE(HeadStillShown());
    EXPECT_TRUE(frame_->HasSelection(PAGE_HDP));

    // The next head that fits brings the model back.
    const fs::path good = Pack("Male.hdx", 0, {}, "good.hdp");
    EXPECT_EQ(frame_->OnGallerySelect(FILETYPE_HDP, good.c_str()), 0);
    EXPECT_TRUE(HeadStillShown());
}

TEST_F(MainFrameTest, TeethOfAnotherSizeLeaveTheOldTeeth) {
    MakeFrame();
    FaceModel* model = frame_->GetDefaultModel();
    auto teeth = [&] {
        const uint8_t* texels = model->GetTexture(kTextureSlotTopTeeth);
        return std::string(reinterpret_cast<const char*>(texels), 64 * 16 * 4);
    };
    const std::string before = teeth();
    const struct {
        int height;
        bool used;
    } cases[] = {{32, false}, {16, true}};
    for (const auto& c : cases) {
        const fs::path picture = Jpeg(64, c.height, qRgb(255, 0, 0), "teeth" + std::to_string(c.height) + ".jpg");
        const fs::path pack =
            Pack("Male.hdx", ELEM_TOP_TEETH, picture, "teeth" + std::to_string(c.height) + ".hdp");
        EXPECT_EQ(frame_->OnGallerySelect(FILETYPE_HDP, pack.c_str()), 0);
        EXPECT_EQ(teeth() != before, c.used) << c.height;
    }
}

TEST_F(MainFrameTest, TheLockedHeadGoesWithTheNextAnimationToTheAuthoringProgram) {
    MakeFrame();
    const fs::path head = Pack("Male.hdx", 0, {}, "locked.hdp");
    ASSERT_EQ(frame_->OnGallerySelect(FILETYPE_HDP, head.c_str()), 0);
    frame_->GetProjectWindowBar()->ToggleHeadLock();
    ASSERT_TRUE(frame_->GetProjectWindowBar()->IsHeadLocked());

    // The project's animation comes, its head does not.
    const fs::path project = dir_ / "other.pvp";
    fs::copy_file(kStage / "Default" / "Male.pvx", project);
    ASSERT_EQ(frame_->OnGallerySelect(FILETYPE_PVP, project.c_str()), 0);
    EXPECT_EQ(std::string(frame_->GetHeadSourcePath()), head.string());
    EXPECT_EQ(std::string(frame_->GetAnimationSourcePath()), project.string());

    EXPECT_EQ(frame_->OnEditPreview(), 0);
    const std::vector<std::string> args = programs_->Arguments();
    const std::vector<std::string> made = TemporaryProjects();
    ASSERT_EQ(made.size(), 1u);
    const std::string name = fs::path(made[0]).filename().string();
    EXPECT_TRUE(name.starts_with("pvp"));
    EXPECT_EQ(name.size(), 3 + 6 + 4u);
    EXPECT_EQ(args, (std::vector<std::string>{made[0], "-pvp", "-default", "-temp"}));

    ShowPackage locked;
    ASSERT_EQ(locked.ReadPack(head.c_str(), 1), 1);
    char mesh[kMaxPath];
    locked.GetElementPath(mesh, sizeof mesh, ELEM_MESH, 0);
    EXPECT_EQ(MeshChunkOf(made[0]), FileHex(mesh));
}

// A hand-over that fails: a write that fails answers 0 and leaves no file;
// a program that does not start still owns the project written for it.
TEST_F(MainFrameTest, AFailedHandOverAnswers0AndLeavesTheFileToTheProgram) {
    MakeFrame();
    BoxWatcher boxes;
    rlimit oldLimit{};
    getrlimit(RLIMIT_FSIZE, &oldLimit);
    signal(SIGXFSZ, SIG_IGN);
    rlimit small = oldLimit;
    small.rlim_cur = 200000;  // above every element the reads extract, below the project
    setrlimit(RLIMIT_FSIZE, &small);
    const int failedWrite = frame_->OnEditPreview();
    setrlimit(RLIMIT_FSIZE, &oldLimit);
    EXPECT_EQ(failedWrite, 0);
    EXPECT_EQ(boxes.Texts().size(), 1u) << "the write's failure is reported";
    EXPECT_TRUE(TemporaryProjects().empty());
    EXPECT_EQ(programs_->Runs(), 0);

    // Not executable: the start fails.
    fs::permissions(folder_ / "PVStudio.exe", fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    EXPECT_EQ(frame_->OnEditPreview(), 0);
    EXPECT_EQ(TemporaryProjects().size(), 1u);
    EXPECT_EQ(programs_->Runs(), 0);
}

// The backgrounds a show queues, by path.
class ImageRecorder : public ShowEventSink {
public:
    void AddExpression(int32_t, int32_t, uint32_t, uint32_t) override {}
    void AddViseme(int32_t, int32_t, uint32_t, uint32_t) override {}
    void AddBlink(int32_t, int32_t, uint32_t, uint32_t) override {}
    void AddHeadMotion(int32_t, int32_t, int32_t, uint32_t, uint32_t) override {}
    void AddImage(const char* path, int32_t) override { images.push_back(path); }
    void AddSoundClip(const char*, int32_t, int32_t, int32_t) override {}
    std::vector<std::string> images;
};

// A locked animation keeps its pictures: after another project is opened,
// or the default project comes back, its show still queues its own
// background, not the new file's nor none.
TEST_F(MainFrameTest, ALockedAnimationPlaysItsOwnPictures) {
    MakeFrame();
    const fs::path own = dir_ / "own.pvp";
    fs::copy_file(kStage / "Default" / "Male.pvx", own);
    ShowPackage bare;
    ASSERT_EQ(bare.ReadProject(own.c_str(), READ_PROJECT_ALL), 1);
    char picture[kMaxPath] = "";
    bare.GetElementPath(picture, sizeof picture, ELEM_BACKGROUND, 0);
    const std::string ownPicture = Read(picture);
    ASSERT_FALSE(ownPicture.empty());
    bare.ResetHeadAnimation();
    const fs::path other = dir_ / "other.pvp";
    ASSERT_EQ(bare.WriteProjectAs(other.c_str()), 1);

    ASSERT_EQ(frame_->OnGallerySelect(FILETYPE_PVP, own.c_str()), 0);
    frame_->GetProjectWindowBar()->ToggleAnimationLock();
    ASSERT_TRUE(frame_->GetProjectWindowBar()->IsAnimationLocked());
    const std::function<void()> opens[] = {
        [&] { EXPECT_EQ(frame_->OnGallerySelect(FILETYPE_PVP, other.c_str()), 0); },
        [&] { EXPECT_EQ(frame_->NewDefaultProject(), 1); },
    };
    for (const auto& open : opens) {
        open();
        const ShowPackage* pictures = frame_->GetProjectWindowBar()->GetDialog().GetShowPackage();
        ASSERT_NE(pictures, nullptr);
        ImageRecorder queued;
        const ShowData& show = frame_->GetShowData();
        QueueShowEvents(show, *pictures, ShowPlayRange(show), queued);
        ASSERT_EQ(queued.images.size(), 1u);
        EXPECT_EQ(Read(queued.images[0]), ownPicture);
    }
}

TEST_F(MainFrameTest, PathsReachTheAuthoringProgramAsOneArgument) {
    MakeFrame();
    const fs::path odd = dir_ / "a\" -hap b.hdp";
    fs::copy_file(kStage / "Default" / "Male.hdx", odd);
    EXPECT_EQ(frame_->PreviewAndEdit(FILETYPE_HDP, odd.c_str()), 1);
    EXPECT_EQ(programs_->Arguments(), (std::vector<std::string>{odd.string(), "-hdp"}));
    EXPECT_EQ(frame_->GetCurrentFileType(), FILETYPE_HDP);

    EXPECT_EQ(frame_->OnGalleryEditFile(FILETYPE_HAP, odd.c_str()), 0);
    EXPECT_EQ(programs_->Arguments(), (std::vector<std::string>{odd.string(), "-hap"}));
    EXPECT_EQ(frame_->OnGalleryEditFile(FILETYPE_HAP, nullptr), -1);

    EXPECT_EQ(frame_->LaunchAuthoringProgram({"-pvp", "-default"}), 1);
    EXPECT_EQ(programs_->Arguments(), (std::vector<std::string>{"-pvp", "-default"}));
    EXPECT_EQ(frame_->LaunchAuthoringProgram({std::string(300, 'x'), "-pvp"}), 0);

    // Without the authoring program nothing starts; each try says once what
    // is missing and where it is looked for, and the preview still happens.
    fs::remove(folder_ / "PVStudio.exe");
    const fs::path other = dir_ / "other.hdp";
    fs::copy_file(kStage / "Default" / "Male.hdx", other);
    BoxWatcher boxes;
    EXPECT_EQ(frame_->PreviewAndEdit(FILETYPE_HDP, other.c_str()), 0);
    EXPECT_TRUE(Window()->windowTitle().contains("other.hdp"));
    EXPECT_EQ(frame_->OnEditPreview(), 0);
    EXPECT_TRUE(TemporaryProjects().empty()) << "no file for a program that is not there";
    const std::string missing = "The authoring program PVStudio.exe could not be found. It is looked for in the "
                                "program folder:\n" + folder_.string() + "/";
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{missing, missing}));
}

TEST_F(MainFrameTest, PropertiesAreNeverWrittenOverTheDefaultProjectNorHalfWritten) {
    MakeFrame();
    const std::string defaultProject = Read(kStage / "Default" / "Male.pvx");
    {
        BoxWatcher boxes;
        frame_->OnFileProperties();
        QTest::qWait(50);
        EXPECT_EQ(boxes.Dialogs(), 0);
        EXPECT_TRUE(boxes.Texts().empty());
    }
    EXPECT_EQ(Read(kStage / "Default" / "Male.pvx"), defaultProject);

    const fs::path locked = dir_ / "readonly";
    fs::create_directories(locked);
    const fs::path project = locked / "p.pvp";
    fs::copy_file(kStage / "Default" / "Male.pvx", project);
    ASSERT_EQ(frame_->OnGallerySelect(FILETYPE_PVP, project.c_str()), 0);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    const std::string before = Read(project);

    // A title is typed and OK pressed; the write fails in the folder (for
    // root, who writes anywhere, at the file size limit). The boxes say why,
    // and the dialog stays open with the title until it is cancelled.
    FileInfoBlock info{};
    frame_->GetPackage().GetProjectFileInfo(&info);
    const std::string storedTitle = info.title;
    const bool root = geteuid() == 0;
    const std::string reason = std::strerror(root ? EFBIG : EACCES);
    TitleTypist person("Typed title");
    rlimit oldLimit{};
    getrlimit(RLIMIT_FSIZE, &oldLimit);
    if (root) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit small = oldLimit;
        small.rlim_cur = 512;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    frame_->OnFileProperties();
    if (root) setrlimit(RLIMIT_FSIZE, &oldLimit);
    const std::vector<std::string> texts = person.Boxes();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find(reason), std::string::npos) << texts[0] << " names no " << reason;
    EXPECT_EQ(texts[1], AfxLoadString(IDS_PROPERTIES_NOT_WRITTEN).toStdString());
    EXPECT_TRUE(person.KeptAfterFailure());
    EXPECT_EQ(Read(project), before);
    frame_->GetPackage().GetProjectFileInfo(&info);
    EXPECT_EQ(info.title, storedTitle);  // the package holds what the file holds
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(locked)) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, (std::vector<std::string>{"p.pvp"}));
}

// Enter in the properties dialog with nothing changed leaves the file as it
// was: not written again, so its inode and times stay.
TEST_F(MainFrameTest, PropertiesWithoutAChangeLeaveTheFileUnwritten) {
    MakeFrame();
    const fs::path project = dir_ / "p.pvp";
    fs::copy_file(kStage / "Default" / "Male.pvx", project);
    ASSERT_EQ(frame_->OnGallerySelect(FILETYPE_PVP, project.c_str()), 0);
    struct stat before{};
    ASSERT_EQ(stat(project.c_str(), &before), 0);

    int dialogs = 0;
    BoxWatcher boxes([&](QWidget* modal) {
        if (!dynamic_cast<CFilePropertiesDialog*>(CWnd::FromWidget(modal))) return;
        ++dialogs;
        QTest::keyClick(modal, Qt::Key_Return);
    });
    frame_->OnFileProperties();
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(boxes.Texts().empty());
    struct stat after{};
    ASSERT_EQ(stat(project.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// Another program saves the project the frame shows: properties written
// then store nothing over its save, a box says so, and the dialog keeps what
// was typed. A report of the save that comes while the dialog is open opens
// the file again once the dialog has gone.
TEST_F(MainFrameTest, PropertiesStoreNothingOverAFileChangedOnDisk) {
    MakeFrame();
    const fs::path project = dir_ / "p.pvp";
    fs::copy_file(kStage / "Default" / "Male.pvx", project);
    ASSERT_EQ(frame_->OnGallerySelect(FILETYPE_PVP, project.c_str()), 0);
    auto titleOf = [](const ShowPackage& package) {
        FileInfoBlock info{};
        package.GetProjectFileInfo(&info);
        return std::string(info.title);
    };
    auto theirSave = [&](const char* title) {
        ShowPackage theirs;
        ASSERT_EQ(theirs.ReadProject(project.c_str(), READ_PROJECT_ALL), 1);
        FileInfoBlock info{};
        theirs.GetProjectFileInfo(&info);
        std::strcpy(info.title, title);
        theirs.SetProjectFileInfo(&info);
        ASSERT_EQ(theirs.WriteProjectAs((dir_ / "saving.pvp").c_str()), 1);
        fs::rename(dir_ / "saving.pvp", project);
    };
    const std::vector<std::string> expectedBoxes = {
        AfxFormatString(IDS_FILE_CHANGED_ON_DISK, {project.string()}).toStdString(),
        AfxLoadString(IDS_PROPERTIES_NOT_WRITTEN).toStdString()};
    const std::string shownTitle = titleOf(frame_->GetPackage());
    for (const char* theirTitle : {"Saved unreported", "Reported while open"}) {
        SCOPED_TRACE(theirTitle);
        const bool reported = std::string(theirTitle) == "Reported while open";
        if (!reported) theirSave(theirTitle);
        TitleTypist person("Typed title", [&] {
            if (!reported) return;
            theirSave(theirTitle);
            frame_->ReopenShownFile(project.string());
        });
        frame_->OnFileProperties();
        EXPECT_EQ(person.Boxes(), expectedBoxes);
        EXPECT_TRUE(person.KeptAfterFailure());
        ShowPackage onDisk;
        ASSERT_EQ(onDisk.ReadProject(project.c_str(), READ_PROJECT_ALL), 1);
        EXPECT_EQ(titleOf(onDisk), theirTitle);
        // Unreported, the frame still shows what it read; reported, their save.
        EXPECT_EQ(titleOf(frame_->GetPackage()), reported ? theirTitle : shownTitle);
    }
}

// A show file the user keeps as a link: properties typed and stored reach
// the file it leads to, and the link stays.
TEST_F(MainFrameTest, PropertiesOfAFileKeptAsALinkAreWrittenWhereItLeads) {
    MakeFrame();
    fs::create_directories(dir_ / "kept");
    const fs::path project = dir_ / "kept" / "p.pvp", link = dir_ / "p.pvp";
    fs::copy_file(kStage / "Default" / "Male.pvx", project);
    fs::create_symlink("kept/p.pvp", link);
    ASSERT_EQ(frame_->OnGallerySelect(FILETYPE_PVP, link.c_str()), 0);
    TitleTypist person("Typed title");
    frame_->OnFileProperties();
    EXPECT_TRUE(person.Boxes().empty());
    EXPECT_TRUE(fs::is_symlink(link));
    ShowPackage onDisk;
    ASSERT_EQ(onDisk.ReadProject(project.c_str(), READ_PROJECT_ALL), 1);
    FileInfoBlock info{};
    onDisk.GetProjectFileInfo(&info);
    EXPECT_STREQ(info.title, "Typed title");
}

// The session ends while a box stands on the properties dialog (its write
// failed): every loop ends, the box that would have followed is never
// shown, and the window goes once they have all returned. The package's
// temporary files go with the frame.
TEST_F(MainFrameTest, TheSessionEndsWithABoxStandingOnADialog) {
    MakeFrame();
    app_.m_pMainWnd = frame_.get();  // as the program has it: boxes stand on the frame's windows
    const fs::path folder = dir_ / "gone";
    fs::create_directories(folder);
    const fs::path project = folder / "p.pvp";
    fs::copy_file(kStage / "Default" / "Male.pvx", project);
    ASSERT_EQ(frame_->OnGallerySelect(FILETYPE_PVP, project.c_str()), 0);
    fs::remove_all(folder);  // the write will fail: its folder is gone

    bool typed = false;
    QPointer<QWidget> first;  // the first box, on which the session ends
    bool ended = false;
    std::vector<std::string> later;
    QTimer person;
    person.setInterval(20);
    QObject::connect(&person, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (!ended) {
                ended = true;
                first = box;
                ASSERT_EQ(raise(SIGTERM), 0);
            } else if (box != first) {
                later.push_back(box->text().toStdString());
                box->accept();
            }
            return;
        }
        auto* dialog = dynamic_cast<CFilePropertiesDialog*>(CWnd::FromWidget(modal));
        if (!dialog || typed) return;
        // The boxes stand on the dialog, as they do when it has the focus.
        if (QApplication::activeWindow() != modal) {
            modal->activateWindow();
            return;
        }
        typed = true;
        qobject_cast<QPushButton*>(dialog->GetDlgItemWidget(3))->click();  // unlock
        qobject_cast<QLineEdit*>(dialog->GetDlgItemWidget(1178))->setText("Ada");
        QTimer::singleShot(0, modal, [dialog] { dialog->OnOK(); });
    });
    person.start();
    frame_->OnFileProperties();
    EXPECT_TRUE(typed);
    EXPECT_TRUE(ended) << "no box stood on the dialog";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame_->GetSafeHwnd(); }, kWaitMs))
        << "awaited the frame's end after SIGTERM";
    person.stop();
    EXPECT_EQ(later, std::vector<std::string>{});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    app_.m_pMainWnd = nullptr;
    frame_.reset();
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
}

// The session ends as the scan of a gallery build begins, on the first
// start and in a rebuild: the scan stops, nothing is built or told, the
// gallery stays as it was (or none), and the frame ends once the build has
// returned.
TEST_F(MainFrameTest, TheSessionEndStopsAGalleryBuildAndKeepsTheGallery) {
    setenv("PV_REGISTRY_MACHINE_DIR", (dir_ / "machine").c_str(), 1);  // no gallery folder recorded
    const std::unique_ptr<ResourceLibrary> program = ResourceLibrary::FromTable(ProgramResourceTable());
    AfxSetInstanceHandle(program.get());  // the progress windows' animations
    const fs::path files = dir_ / "files";
    fs::create_directories(files);
    fs::copy_file(kStage / "Default" / "Male.hdx", files / "Head.hdp");
    std::ofstream(files / "damaged.hdp") << "not a pack";
    GalleryDbHelper::SetFixedDrivesForTest(std::vector<std::string>{files.string()});
    // The walk reads the mount table as it begins: the session ends there.
    bool signalled = false;
    GalleryDbHelper::SetMountTableForTest("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n", [&](const std::string&, unsigned,
                                                                                     unsigned) {
        if (!signalled) signalled = raise(SIGTERM) == 0;
        return true;
    });
    const fs::path database = dir_ / "FaceVault.mdb";
    for (const bool firstStart : {true, false}) {
        SCOPED_TRACE(firstStart ? "first start" : "rebuild");
        signalled = false;
        app_.WriteProfileInt(kSectionOptions, kOptionConfigBuilddb.entry, firstStart ? 1 : 0);
        int folderDialogs = 0;
        BoxWatcher boxes([&](QWidget* modal) {
            ++folderDialogs;
            QTest::keyClick(modal, Qt::Key_Return);
        });
        // The first start's build may end the frame before its window is exposed.
        frame_ = std::make_unique<CPVGreenroomKitMainFrame>(CPU_PATH_GENERIC);
        ASSERT_TRUE(frame_->LoadFrame(IDR_MAINFRAME_RESOURCE));
        Window()->show();
        std::string before;
        if (!firstStart) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return frame_->GetGalleryView()->GetDatabase() != nullptr; }, kWaitMs));
            before = Read(database);
            frame_->GetGalleryView()->RebuildDatabase();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !frame_->GetSafeHwnd(); }, kWaitMs))
            << "awaited the frame's end after SIGTERM";
        EXPECT_TRUE(signalled);
        EXPECT_EQ(folderDialogs, 1);
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
        EXPECT_EQ(fs::exists(database), !firstStart);
        if (!firstStart) {
            EXPECT_EQ(Read(database), before);
        }
        EXPECT_FALSE(fs::exists(dir_ / "FaceVault.mdb.new"));
        frame_.reset();
    }
    GalleryDbHelper::SetMountTableForTest(std::nullopt);
    GalleryDbHelper::SetFixedDrivesForTest(std::nullopt);
    AfxSetInstanceHandle(nullptr);
    unsetenv("PV_REGISTRY_MACHINE_DIR");
}

}  // namespace
