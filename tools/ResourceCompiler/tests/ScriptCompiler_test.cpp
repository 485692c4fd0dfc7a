// The resource script compiler: what each statement compiles to, and a clear
// error with file and line for each kind of mistake.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ResourceTemplates.h"
#include "ScriptCompiler.h"
#include "WindowStyles.h"

namespace {

namespace fs = std::filesystem;

// Runs the compiler on real files in a directory made for each test, then reads the result back
// through ResourceTable, so encoding and decoding are checked together.
class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X characters.
        char name[] = "/tmp/pv_rc_test_XXXXXX";
        dir_ = mkdtemp(name);
    }
    void TearDown() override { fs::remove_all(dir_); }

    void Write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the contents are on disk
        // before the compiler opens the file.
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    // Compiles `script`; the table or the error.
    bool Compile(const std::string& script, ResourceTable* table, std::string* error) {
        Write("test.rc", script);
        // A new writer for each call, so ids from an earlier script cannot count as duplicates.
        ResourceTableWriter writer;
        if (!CompileScript((dir_ / "test.rc").string(), &writer, error)) return false;
        bytes_ = writer.Build();
        // False here as well if the table does not parse; `error` is then still empty.
        return table->Parse(bytes_);
    }

    fs::path dir_;
    // The built table is kept in the fixture so that its bytes outlive the table and the views a
    // test takes from it.
    std::vector<uint8_t> bytes_;
};

TEST_F(ScriptTest, StatementsCompileToTheirRecords) {
    Write("ids.h", "#pragma once\n// ids\n#define IDD_MAIN 188\n#define ID_PLAY 0x80EE\n");
    Write("pic.png", "not really a picture");
    // A raw literal, so escapes such as \n reach the lexer as two characters and are resolved
    // there, not by the C++ compiler. String 7 leaves out the comma, and both ways of writing a
    // menu block, on one line or several, are used.
    const std::string script = R"(#include "ids.h"
STRINGTABLE
BEGIN
    ID_PLAY, "Play the show\nPlay"
    7 "Say ""hi""\tnow \\ done"
END
IDD_MAIN DIALOGEX 0, 0, 190, 160
STYLE WS_CHILD | DS_CONTROL
CAPTION "Project"
FONT 8, "MS Shell Dlg", 400, 0, 1
BEGIN
    DEFPUSHBUTTON "OK", IDOK, 1, 2, 50, 14
    EDITTEXT 1001, 3, 4, 5, 6, ES_PASSWORD, WS_EX_CLIENTEDGE
    CONTROL "", 1002, "msctls_trackbar32", WS_TABSTOP, 7, 8, 9, 10
    CONTROL "Check", 1003, "Button", BS_AUTOCHECKBOX, 1, 1, 1, 1
    LTEXT "Label", IDC_STATIC, 1, 1, 1, 1
END
5 MENU
BEGIN
    POPUP "&File"
    BEGIN
        MENUITEM "&Play", ID_PLAY, GRAYED, CHECKED
        MENUITEM SEPARATOR
        POPUP "&More" BEGIN MENUITEM "X", 9 END
    END
END
5 ACCELERATORS
BEGIN
    "n", ID_PLAY, VIRTKEY, CONTROL, SHIFT
    "q", 9
    VK_F5, 10, VIRTKEY
END
6 TOOLBAR 16, 15
BEGIN
    BUTTON ID_PLAY
    SEPARATOR
    BUTTON 9
END
6 BITMAP "pic.png"
3 CURSOR "pic.png", 4, 5
1 VERSION
BEGIN
    VALUE "\\StringFileInfo\\000004b0\\FileVersion", "1, 0, 0, 1"
END
)";
    ResourceTable table;
    std::string error;
    ASSERT_TRUE(Compile(script, &table, &error)) << error;

    auto text = [&](uint32_t id) {
        auto b = table.Find(ResourceKind::String, id);
        return std::string(b.begin(), b.end());
    };
    EXPECT_EQ(text(0x80EE), "Play the show\nPlay");
    // Covers the doubled quote, the tab and the escaped backslash in one text.
    EXPECT_EQ(text(7), "Say \"hi\"\tnow \\ done");

    DialogTemplate dialog;
    ASSERT_TRUE(DecodeDialog(table.Find(ResourceKind::Dialog, 188), &dialog));
    EXPECT_EQ(dialog.cx, 190);
    // Exact equality shows that STYLE replaced the default popup style instead of adding to it.
    EXPECT_EQ(dialog.style, WS_CHILD | DS_CONTROL);
    EXPECT_EQ(dialog.caption, "Project");
    // Asserted, not just expected, because the lines below index the vector up to 4.
    ASSERT_EQ(dialog.items.size(), 5u);
    EXPECT_EQ(dialog.items[0].kind, DialogControlKind::DefPushButton);
    EXPECT_EQ(dialog.items[0].id, 1u);
    EXPECT_TRUE(dialog.items[0].style & WS_VISIBLE);  // the kind's default styles
    EXPECT_EQ(dialog.items[1].kind, DialogControlKind::Edit);
    // ES_PASSWORD comes from the optional style at the end of the line, which is added to the edit
    // control's defaults.
    EXPECT_TRUE(dialog.items[1].style & ES_PASSWORD);
    EXPECT_EQ(dialog.items[1].exStyle, WS_EX_CLIENTEDGE);
    // The last of the four coordinates; it would be wrong if EDITTEXT were read as having a text
    // before its id.
    EXPECT_EQ(dialog.items[1].cy, 6);
    // The trackbar class is not among those with a kind of their own, so it stays Custom and must
    // keep its class name.
    EXPECT_EQ(dialog.items[2].kind, DialogControlKind::Custom);
    EXPECT_EQ(dialog.items[2].className, "msctls_trackbar32");
    EXPECT_EQ(dialog.items[2].x, 7);
    EXPECT_EQ(dialog.items[3].kind, DialogControlKind::CheckBox);  // a standard class by its style
    // IDC_STATIC is -1 in Windows, which is 0xFFFFFFFF as an unsigned id.
    EXPECT_EQ(dialog.items[4].id, 0xFFFFFFFFu);

    std::vector<MenuItemTemplate> menu;
    ASSERT_TRUE(DecodeMenu(table.Find(ResourceKind::Menu, 5), &menu));
    ASSERT_EQ(menu.size(), 1u);
    ASSERT_EQ(menu[0].children.size(), 3u);
    // Two flags on one item show that the second adds to the first.
    EXPECT_TRUE(menu[0].children[0].grayed && menu[0].children[0].checked);
    EXPECT_EQ(menu[0].children[1].kind, MenuItemTemplate::Separator);
    // at() throws on an empty list, which fails the test instead of reading past the end.
    EXPECT_EQ(menu[0].children[2].children.at(0).id, 9u);

    std::vector<AcceleratorTemplate> keys;
    ASSERT_TRUE(DecodeAccelerators(table.Find(ResourceKind::Accelerator, 5), &keys));
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].key, 'N');  // a virtual key named by a letter is its capital
    // Compared whole, so a stray flag would fail too.
    EXPECT_EQ(keys[0].flags, FVIRTKEY | FCONTROL | FSHIFT);
    EXPECT_EQ(keys[1].key, 'q');  // a character stays as written
    EXPECT_EQ(keys[1].flags, 0);
    // VK_F5 is given by name and not as a character, so the step to capitals does not touch it.
    EXPECT_EQ(keys[2].key, 0x74);

    ToolBarTemplate toolbar;
    ASSERT_TRUE(DecodeToolBar(table.Find(ResourceKind::ToolBar, 6), &toolbar));
    // The middle 0 is the separator.
    EXPECT_EQ(toolbar.ids, (std::vector<uint16_t>{0x80EE, 0, 9}));
    // The picture text written above is 20 bytes long, and files are stored unchanged, whatever
    // they contain.
    EXPECT_EQ(table.Find(ResourceKind::Bitmap, 6).size(), 20u);
    uint16_t x = 0, y = 0;
    std::span<const uint8_t> picture;
    ASSERT_TRUE(DecodeCursor(table.Find(ResourceKind::Cursor, 3), &x, &y, &picture));
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 5);
    std::vector<VersionValue> version;
    ASSERT_TRUE(DecodeVersion(table.Find(ResourceKind::Version, 1), &version));
    // The doubled backslashes of the script have become single ones.
    EXPECT_EQ(version.at(0).key, "\\StringFileInfo\\000004b0\\FileVersion");
}

// Runs one faulty script per case and looks for the expected message in the error.
TEST_F(ScriptTest, MistakesNameTheirFileAndLine) {
    // Included by one case, whose error must name the header and its line, not the script.
    Write("bad.h", "#define\n");
    struct Case {
        const char* script;
        const char* message;  // part of the error
    };
    const Case cases[] = {
        {"STRINGTABLE\nBEGIN\n  UNKNOWN_ID, \"x\"\nEND\n", "line 3: unknown name UNKNOWN_ID"},
        {"STRINGTABLE BEGIN\n 1, \"open\nEND\n", "line 2: text not closed"},
        {"STRINGTABLE BEGIN 1, \"a\" 1, \"b\" END\n", "defined twice"},
        {"1 DIALOGEX 0, 0, 10\n", "line 2: expected ','"},
        {"1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  SLIDER 5, 1, 1, 1, 1\nEND\n", "line 3: unknown control SLIDER"},
        {"1 DIALOGEX 0, 0, 40000, 10 BEGIN END\n", "coordinate out of range"},
        {"1 WIDGET\n", "unknown resource kind WIDGET"},
        {"1 BITMAP \"missing.png\"\n", "missing.png cannot be read"},
        {"1 MENU BEGIN MENUITEM \"x\", 1, BOLD END\n", "unknown menu flag"},
        {"1 ACCELERATORS BEGIN \"ab\", 1 END\n", "one character"},
        {"1 TOOLBAR 16, 15 BEGIN BUTTON 0 END\n", "button id out of range"},
        {"#include \"bad.h\"\n", "bad.h: line 1: #define needs a name and a number"},
        {"#include \"none.h\"\n", "none.h: cannot be read"},
        {"/* open comment\n", "comment not closed"},
        {"1 VERSION BEGIN VALUE \"k\" \"v\" END\n", "expected ','"},
        {"STRINGTABLE BEGIN 1, \"a\" \n", "expected a number or a name"},
        {"1 ICON \"x\\q\"\n", "unknown escape"},
        {"99999999999 ICON \"a\"\n", "bad number"},
    };
    for (const Case& c : cases) {
        ResourceTable table;
        // New for each case, so that a message left from the case before cannot match.
        std::string error;
        // The script is added to the output because all cases fail at the same source line.
        EXPECT_FALSE(Compile(c.script, &table, &error)) << c.script;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.script << " gave: " << error;
    }
}

}  // namespace
