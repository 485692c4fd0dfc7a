// The staged resource library as the program meets it: loaded by its bare
// name, one table exported, every damaged or truncated copy refused; and the
// resources built into the program file.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QMovie>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "AfxResources.h"
#include "ByteOrder.h"
#include "ControlBar.h"
#include "Dialog.h"
#include "ProgramResources.h"
#include "QtTestApp.h"
#include "ResourceIds.h"
#include "ResourceLibrary.h"

namespace {

namespace fs = std::filesystem;

// PV_STAGE_DIR is a string macro set by the build, so these tests read the library as staged, not
// one installed elsewhere.
const fs::path kStaged = fs::path(PV_STAGE_DIR) / "pvrt.dll";

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary: it is flushed and closed at the end of the statement, so the caller
// can load or read the file at once.
void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class ScratchDir {
public:
    ScratchDir() {
        // mkdtemp writes the real name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char name[] = "/tmp/pvrt_test_XXXXXX";
        path_ = mkdtemp(name);
    }
    // A failed ASSERT returns from the test body, and the destructor still clears the folder then.
    ~ScratchDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

TEST(PvrtLibrary, LoadsByBareNameFromTheStagedFolder) {
    TestApp();
    auto library = ResourceLibrary::Load("pvrt.dll");
    ASSERT_TRUE(library);
    // Both sides go through canonical, so links or relative parts in either path do not matter.
    EXPECT_EQ(fs::canonical(library->Path()), fs::canonical(kStaged));
    // The string has several parts split by newlines: this takes the first one, the next check
    // everything after the first newline.
    EXPECT_EQ(library->LoadString(IDR_MAINFRAME)->section('\n', 0, 0), "PuppetVoice GreenroomKit");
    EXPECT_EQ(library->LoadString(ID_PLAY)->section('\n', 1), "Play");
    EXPECT_FALSE(library->LoadString(1).has_value());
    for (UINT id = 59538; id <= 59544; ++id) EXPECT_TRUE(library->LoadString(id).has_value()) << id;  // expressions
    // The show readers' messages, which the engine names by id alone.
    for (UINT id : {IDS_PROJECT_BAD_MAGIC, IDS_FILE_VERSION_NEWER, IDS_PACK_BAD_CHUNK, IDS_PACK_BAD_MAGIC,
                    IDS_FILE_CHANGED_ON_DISK, IDS_SHOW_PART_TOO_LARGE, IDS_SHOW_FILE_TOO_LARGE,
                    IDS_SHOW_NO_TEMP_ROOM})
        EXPECT_TRUE(library->LoadString(id).has_value()) << id;
    EXPECT_TRUE(library->LoadMenu(IDR_MAINFRAME).has_value());
    EXPECT_TRUE(library->LoadAccelerators(IDR_MAINFRAME).has_value());
    EXPECT_FALSE(library->LoadIcon(IDR_MAINFRAME).isNull());
    EXPECT_TRUE(library->LoadCursor(IDC_LINK_HAND).has_value());

    // Dialog 188's size in dialog units stands at byte offsets 22 and 24.
    const auto dialog = library->Find(ResourceKind::Dialog, IDD_PROJECT_WINDOW);
    // The size is asserted first because the two reads below go to raw offsets in the template.
    ASSERT_GE(dialog.size(), kDialogHeaderSize);
    EXPECT_EQ(LoadU16(dialog.data() + 22), 190);
    EXPECT_EQ(LoadU16(dialog.data() + 24), 160);
}

TEST(PvrtLibrary, ItsDialogAndToolbarBuild) {
    TestApp();
    auto library = ResourceLibrary::Load("pvrt.dll");
    ASSERT_TRUE(library);
    // CDialog and CToolBar are given ids only, so the library they load from is set before the
    // first of them is made. The test keeps ownership and sets the handle back to null before
    // `library` goes.
    AfxSetResourceHandle(library.get());

    CDialog dialog(IDD_PROJECT_WINDOW);
    ASSERT_TRUE(dialog.Create(IDD_PROJECT_WINDOW));
    for (int id : {IDC_PREVIEW_PLACE, IDC_HEAD_PLACE, IDC_WAVE_PLACE, IDC_HEAD_LOCK, IDC_ANIMATION_LOCK})
        EXPECT_NE(dialog.GetDlgItem(id), nullptr) << id;
    auto* edit = qobject_cast<QPushButton*>(dialog.GetDlgItemWidget(IDC_EDIT_PREVIEW));
    ASSERT_NE(edit, nullptr);
    // MapDialogRect turns dialog units into pixels for the dialog's own font, so the expected
    // rectangle holds with any font.
    EXPECT_EQ(edit->geometry(), dialog.MapDialogRect(QRect(130, 128, 56, 14)));
    EXPECT_EQ(dialog.GetWidget()->size(), dialog.MapDialogRect(QRect(0, 0, 190, 160)).size());

    CDialog host(IDD_PROJECT_WINDOW);
    ASSERT_TRUE(host.Create(IDD_PROJECT_WINDOW));
    CToolBar bar;
    ASSERT_TRUE(bar.Create(&host));
    ASSERT_TRUE(bar.LoadToolBar(IDR_PROJECT_TOOLBAR));
    EXPECT_EQ(bar.GetCount(), 9);
    // Indices start at 0, so 8 is the last of the nine items: the place kept for the volume
    // slider.
    EXPECT_EQ(bar.GetItemID(8), static_cast<UINT>(IDC_VOLUME_SLIDER));
    // The strip is cut into cells of 16 x 15 pixels. Nine items with seven images leave two
    // separators, the slider's place being one.
    const auto images = CToolBar::CutStrip(library->LoadBitmap(IDR_PROJECT_TOOLBAR), 16, 15);
    EXPECT_EQ(images.size(), 7u);  // one per button, none for the separators
    // The corner pixel is background and has to come out transparent, while a pixel inside the
    // drawing stays opaque.
    EXPECT_EQ(qAlpha(images[0].pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(images[0].pixel(5, 5)), 255);
    EXPECT_TRUE(bar.SetHotImages(IDB_PROJECT_TOOLBAR_HOT));
    EXPECT_TRUE(bar.SetHotImages(IDB_PROJECT_TOOLBAR_HOT_MUTED));
    // For a separator the last argument is a width in pixels, not an image index, hence the 60
    // expected below.
    bar.SetButtonInfo(8, IDC_VOLUME_SLIDER, TBBS_SEPARATOR, 60);
    EXPECT_EQ(bar.GetButtonHost(8)->width(), 60);

    CToolBar main;
    ASSERT_TRUE(main.Create(&host));
    ASSERT_TRUE(main.LoadToolBar(IDR_MAIN_TOOLBAR));
    EXPECT_TRUE(main.SetHotImages(IDB_MAIN_TOOLBAR_HOT));
    AfxSetResourceHandle(nullptr);
}

// Runs `during` once a modal dialog is up.
class ProbeDialog : public CDialog {
public:
    using CDialog::CDialog;
    // Set this before DoModal: calling an empty std::function throws.
    std::function<void(ProbeDialog&)> during;
    BOOL OnInitDialog() override {
        CheckDlgButton(IDC_DELETE_KEEP_FILE, BST_CHECKED);
        // A zero timer fires only once an event loop runs, so `during` is called inside the modal
        // loop, after this method has returned. With the widget as context, the call is dropped if
        // the widget goes first.
        QTimer::singleShot(0, GetWidget(), [this] { during(*this); });
        return TRUE;
    }
};

TEST(PvrtLibrary, ItsDialogsAnswerEnterAndEscape) {
    TestApp();
    auto library = ResourceLibrary::Load("pvrt.dll");
    ASSERT_TRUE(library);
    AfxSetResourceHandle(library.get());
    // Each key gets a dialog of its own, as a modal run ends with the key.
    for (auto [key, result] : {std::pair{Qt::Key_Return, IDOK}, std::pair{Qt::Key_Escape, IDCANCEL}}) {
        ProbeDialog dialog(IDD_DELETE_OPTIONS);
        // Stays false if the probe never runs, so the check after DoModal proves both that it ran
        // and that it found the controls.
        bool sawControls = false;
        // `key` is a structured binding, which C++17 does not let a lambda capture by itself; `key
        // = key` makes a copy that can be.
        dialog.during = [&, key = key](ProbeDialog& d) {
            sawControls = d.GetDlgItem(IDC_DELETE_FILE_TOO) && d.GetDlgItem(IDC_DELETE_DONT_ASK) &&
                          d.IsDlgButtonChecked(IDC_DELETE_KEEP_FILE) == BST_CHECKED;
            QTest::keyClick(d.GetWidget(), key);
        };
        EXPECT_EQ(dialog.DoModal(), result);
        EXPECT_TRUE(sawControls);
    }
    AfxSetResourceHandle(nullptr);
}

// Lists the dynamic symbols with readelf and keeps those the library defines itself.
TEST(PvrtLibrary, ExportsOnlyTheTable) {
    const std::string command = "readelf --dyn-syms -W '" + kStaged.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> defined;
    char line[512];
    while (fgets(line, sizeof line, pipe)) {
        // Each buffer is one byte larger than its width in the sscanf format, which leaves room
        // for the closing zero. A line counts only with all eight columns; "Ndx" drops the heading
        // and "UND" the imported symbols.
        char num[32], value[64], size[32], type[32], bind[32], vis[32], ndx[32], name[256];
        if (std::sscanf(line, "%31s %63s %31s %31s %31s %31s %31s %255s", num, value, size, type, bind, vis,
                        ndx, name) == 8 &&
            std::string(ndx) != "UND" && std::string(ndx) != "Ndx")
            defined.push_back(name);
    }
    // A readelf that is absent or fails gives a nonzero status here.
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(defined, std::vector<std::string>{kResourceTableSymbol});
}

TEST(PvrtLibrary, TruncatedOrDamagedCopiesCountAsMissing) {
    const std::string whole = ReadAll(kStaged);
    // Keeps the fixed cuts of 40 and 700 bytes below shorter than the file.
    ASSERT_GT(whole.size(), 1000u);
    ScratchDir dir;
    const fs::path copy = dir.path() / "pvrt.dll";
    WriteAll(copy, whole);
    // The whole copy has to load first; otherwise the refusals below would prove nothing about the
    // damage.
    EXPECT_TRUE(ResourceLibrary::Load(copy.c_str()));

    // The cuts run from an empty file to one that lacks just its last byte.
    for (size_t size : {size_t{0}, size_t{40}, size_t{700}, whole.size() / 2, whole.size() - 1}) {
        WriteAll(copy, whole.substr(0, size));
        EXPECT_FALSE(ResourceLibrary::Load(copy.c_str())) << "cut to " << size;
    }

    // A table whose first entry points past the table's end.
    std::string damaged = whole;
    // The first "PVRT" in the file is taken as the start of the table; its entries follow the
    // table header.
    const size_t table = damaged.find("PVRT");
    ASSERT_NE(table, std::string::npos);
    auto* entry = reinterpret_cast<uint8_t*>(damaged.data() + table + kResourceTableHeaderSize);
    // The value is just under 2 GiB, far past the end, while the file keeps its full length, so
    // the entry alone is at fault.
    StoreU32(entry + 8, 0x7FFFFFFF);
    WriteAll(copy, damaged);
    EXPECT_FALSE(ResourceLibrary::Load(copy.c_str()));

    EXPECT_FALSE(ResourceLibrary::Load("no-such-library.dll"));
    EXPECT_FALSE(ResourceLibrary::Load((dir.path() / "absent.dll").c_str()));
}

TEST(ProgramResources, TheProgramFileCarriesItsOwnFew) {
    TestApp();
    auto program = ResourceLibrary::FromTable(ProgramResourceTable());
    ASSERT_TRUE(program);
    EXPECT_FALSE(program->LoadIcon(IDR_MAINFRAME).isNull());
    EXPECT_FALSE(program->LoadBitmap(IDB_LOCK_NORMAL).isNull());
    EXPECT_FALSE(program->LoadBitmap(IDB_LOCK_PUSHED).isNull());
    for (int id : {IDR_ANIMATION_SCAN, IDR_ANIMATION_BUILD}) {
        // QBuffer points at `gif` and QMovie reads from the buffer, so they are declared in this
        // order and destroyed in reverse.
        QByteArray gif = program->LoadAnimation(id);
        QBuffer buffer(&gif);
        QMovie movie(&buffer);
        EXPECT_TRUE(movie.isValid()) << id;
        EXPECT_EQ(movie.frameCount(), 4) << id;
    }
    const auto version = program->LoadVersion(VS_VERSION_INFO);
    ASSERT_TRUE(version.has_value());
    // One matching value is enough: `|=` keeps an earlier match when later entries differ.
    bool found = false;
    for (const VersionValue& v : *version)
        found |= v.key == "\\StringFileInfo\\000004b0\\FileVersion" && !v.value.empty();
    EXPECT_TRUE(found);
}

}  // namespace
