// The query result pane on the staged resource library, a real gallery
// database (read back with the sqlite3 tool) and a registry of its own: what
// a query lists, the thumbnails it makes, the messages its owner gets, the
// status texts and the tips.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DaoDatabase.h"
#include "GalleryDataFolder.h"
#include "GalleryDbHelper.h"
#include "ListViewWidget.h"
#include "PvrtResources.h"
#include "QtTestApp.h"
#include "QueryDialog.h"
#include "RegistryFixture.h"
#include "RegistryKey.h"
#include "ResourceIds.h"
#include "ShowQuery.h"
#include "Sqlite3Cli.h"

namespace {

namespace fs = std::filesystem;

const std::string kDefault = std::string(PV_STAGE_DIR) + "/Default";
// The three numbers lie in the range Windows leaves to applications, from 0x8000 to 0xBFFF. They
// must differ, as the recorded notes are told apart by them.
constexpr UINT kSelect = 0x8101;
constexpr UINT kDoubleClick = 0x8102;
constexpr UINT kEmptied = 0x8103;

// The owner window: records the messages posted to it.
class Owner : public CWnd {
public:
    Owner() { Attach(new QWidget, true); }
    // The defaulted comparison lets a test check the whole vector at once, with the order of the
    // messages and the absence of further ones.
    struct Note {
        UINT message;
        WPARAM wParam;
        std::string path;
        bool operator==(const Note&) const = default;
    };
    std::vector<Note> notes;

    // The path arrives as a string of its own beside the two numbers, and `w` is the kind of the
    // row: 0 for a project, 1 for a head definition pack, 2 for an animation pack.
    LRESULT OnSelect(WPARAM w, LPARAM, const std::string& path) {
        notes.push_back({kSelect, w, path});
        return 0;
    }
    LRESULT OnDoubleClick(WPARAM w, LPARAM, const std::string& path) {
        notes.push_back({kDoubleClick, w, path});
        return 0;
    }
    // Mapped although no test expects it, so that a message posted by mistake would show up as a
    // note too many.
    LRESULT OnEmptied(WPARAM w, LPARAM) {
        notes.push_back({kEmptied, w, {}});
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Owner, CWnd)
    ON_MESSAGE(kSelect, OnSelect)
    ON_MESSAGE(kDoubleClick, OnDoubleClick)
    ON_MESSAGE(kEmptied, OnEmptied)
END_MESSAGE_MAP()

class QueryResult : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        TestApp();
        ASSERT_TRUE(PvrtResources());
        root_ = dir_ + "/program";
        files_ = dir_ + "/files";
        fs::create_directories(root_);
        fs::create_directories(files_);
        // The folder has to be set before the database path is asked for. The thumbnails the pane
        // makes also go below it.
        GalleryDataFolder::SetExecutableFolderForTest(root_, true);
        dbPath_ = GalleryDataFolder::DatabasePath();
        GalleryDbHelper::CreateDatabase(db_, dbPath_);
        // One small picture that every row with a thumbnail points at.
        bmp_ = dir_ + "/shared.bmp";
        // Rows need a bitmap that really loads, because the pane leaves out a row whose thumbnail
        // cannot be loaded.
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(QString::fromStdString(bmp_), "BMP"));

        host_.Attach(new QWidget, true);
        host_.GetWidget()->resize(640, 480);
        // Creating the view also creates its dialog. The owner and message calls below must come
        // after this, since the view drops them while the dialog has no window.
        ASSERT_TRUE(view_.Create(&host_, QRect(0, 0, 640, 480), 0xE901));
        host_.GetWidget()->show();
        // The simulated clicks need a window that is on screen and laid out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host_.GetWidget()));
        owner_ = std::make_unique<Owner>();
        view_.SetOwnerWindow(owner_.get());
        view_.SetSelectMessage(kSelect);
        view_.SetDoubleClickMessage(kDoubleClick);
        view_.SetListEmptiedMessage(kEmptied);
    }
    void TearDown() override {
        // The window goes before the database closes, because the tips still read rows from the
        // database after a query has finished.
        host_.DestroyWindow();
        db_.Close();
        GalleryDataFolder::Reset();
        RegistryFixture::TearDown();
    }

    // A row of `table`; the thumbnail path is the shared picture unless given.
    void AddRow(const char* table, const std::string& name, const std::string& extra = "",
                const std::string& extraValues = "", double size = 2000) {
        // `extra` and `extraValues` are pasted behind the fixed columns, so each must begin with a
        // comma and both must name equally many: ", hapname" goes with ", 'abz.hap'". Names are
        // put between single quotes unescaped and so must not contain one.
        Sql(std::string("INSERT INTO ") + table + "(filename, filefolder, size, date, tpfilepath, categoryid" +
            extra + ") VALUES('" + name + "', '" + files_ + "', " + std::to_string(size) +
            ", '2024-03-09 15:04:00', '" + bmp_ + "', 0" + extraValues + ");");
    }
    // The tool opens the database file on its own, so it sees what the program has committed, not
    // what its connection still holds.
    std::string Sql(const std::string& sql) { return Sqlite3Cli(dbPath_, sql); }
    static void Store(const char* name, const char* text) {
        RegistryKey::CreateKey(HKEY_CURRENT_USER, kQuerySettingKey, "");
        RegistryKey key;
        ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, kQuerySettingKey));
        key.SetString(name, text);
    }

    // The listed names, one a line, as the sqlite3 tool prints a column.
    std::string Listed() {
        std::string names;
        for (int i = 0; i < pane_.GetList().GetItemCount(); ++i)
            names += pane_.GetList().GetItemText(i, 0).toStdString() + "\n";
        return names;
    }
    std::vector<int> Types() {
        std::vector<int> types;
        for (int i = 0; i < pane_.GetList().GetItemCount(); ++i) types.push_back(pane_.GetResult(i)->fileType);
        return types;
    }
    // Clicks (or double-clicks) item `i` in the list's window.
    void Click(int i, bool twice = false) {
        CRect r;
        // The icon's rectangle gives the point to click. An item that does not exist fails here
        // and not as a click on empty space.
        ASSERT_TRUE(pane_.GetList().GetItemRect(i, &r, LVIR_ICON));
        QWidget* viewport = pane_.GetList().GetListWidget()->viewport();
        const QPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        // The plain click comes first, so the owner is told of a selection and then of the double
        // click.
        if (twice) QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
        // The owner's messages are posted, not sent, so they have to be delivered before a test
        // looks at the notes.
        QApplication::processEvents();
    }
    QString Pane(int i) { return pane_.GetStatusBar().GetPaneText(i); }

    std::string root_, files_, dbPath_, bmp_;
    CDaoDatabase db_;
    CWnd host_;
    // A pointer, because the Owner's constructor makes a widget and the fixture's members are
    // constructed before SetUp has made the application object.
    std::unique_ptr<Owner> owner_;
    ShowQuery view_;
    // Refers into view_, so it has to be declared after it.
    QueryResultDialog& pane_ = view_.GetResultDialog();
};

TEST_F(QueryResult, PackQueryListsThePacksThenTheStoredProjects) {
    // "xab.hap" has the text in the wrong place and "a.hap" is too short, so both must stay out;
    // "ABc.hap" must come in although its case differs.
    for (const char* name : {"ab1.hap", "xab.hap", "ABc.hap", "a.hap", "abz.hap"}) AddRow("HAP", name);
    for (const auto& [name, pack] : {std::pair{"one.pvp", "abz.hap"}, {"two.pvp", "x.hap"}, {"six.pvp", "AB.hap"}})
        AddRow("PVP", name, ", hapname", std::string(", '") + pack + "'");
    // The project text is not passed to RunQuery; the pane reads it from the registry and lists
    // its rows after the packs.
    Store("PVPSQL", R"([hapname] Like "ab*")");
    pane_.RunQuery(&db_, R"([filename] Like "ab*")", FILETYPE_HAP);

    // The same conditions in SQLite's LIKE (case folded for ASCII, as Jet's).
    const std::string expected = Sql("SELECT filename FROM HAP WHERE filename LIKE 'ab%';"
                                     "SELECT filename FROM PVP WHERE hapname LIKE 'ab%';");
    // Checks the reference itself first. Without the literal, two empty lists would also count as
    // equal.
    EXPECT_EQ(expected, "ab1.hap\nABc.hap\nabz.hap\none.pvp\nsix.pvp\n");
    EXPECT_EQ(Listed(), expected);
    EXPECT_EQ(Types(), (std::vector<int>{2, 2, 2, 0, 0}));
    EXPECT_EQ(pane_.GetList().GetViewMode(), 1);
    // One image for each listed row, even though all five rows point at the same bitmap file.
    EXPECT_EQ(pane_.GetThumbnailImages().GetImageCount(), 5);
    EXPECT_EQ(pane_.GetThumbnailImages().GetImageSize(), QSize(64, 64));
    EXPECT_EQ(pane_.GetThumbnailImages().GetFlags() & ILC_MASK, 0u);
    EXPECT_EQ(pane_.GetList().GetColumnWidth(0), 300);
    EXPECT_EQ(pane_.GetStatusBar().GetDlgCtrlID(), 0xE801u);
    pane_.GetWidget()->grab().save(QString::fromStdString(dir_ + "/query_result_pane.png"));

    // The two clicks take the first and the last row, one from each table, so the kind in each
    // message must follow the row and not the kind of the query.
    Click(0);
    Click(4);
    EXPECT_EQ(owner_->notes, (std::vector<Owner::Note>{{kSelect, 2, files_ + "/ab1.hap"},
                                                       {kSelect, 0, files_ + "/six.pvp"}}));
    EXPECT_EQ(Pane(3), QString::fromStdString(files_ + "/six.pvp"));
}

TEST_F(QueryResult, TheStoredProjectTextJoinsPackQueriesOnly) {
    AddRow("HDP", "h.hdp");
    AddRow("HAP", "a.hap");
    AddRow("PVP", "p.pvp");
    struct Case {
        const char* projects;  // "PVPSQL"; nullptr: missing
        int kind;
        const char* listed;
    };
    // A project query ignores the stored text, a pack query adds it, and an empty, missing or
    // refused one leaves the packs alone in the list. Kind 7 has no table, and then the stored
    // projects are not listed either.
    const Case cases[] = {
        {R"([filename] Like "*.*")", FILETYPE_PVP, "p.pvp\n"},  // projects ignore it
        {R"([filename] Like "*.*")", FILETYPE_HDP, "h.hdp\np.pvp\n"},
        {"", FILETYPE_HDP, "h.hdp\n"},
        {nullptr, FILETYPE_HAP, "a.hap\n"},
        {"[hdpname] Like", FILETYPE_HAP, "a.hap\n"},  // refused: the packs still list
        {R"([filename] Like "*.*")", 7, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + (c.projects ? c.projects : "<missing>"));
        // The whole key goes before each case, so the nullptr case really finds no value and not
        // the text of the case before it.
        RegistryKey::DeleteKey(HKEY_CURRENT_USER, kQuerySettingKey);
        if (c.projects) Store("PVPSQL", c.projects);
        pane_.RunQuery(&db_, R"([filename] Like "*")", c.kind);
        EXPECT_EQ(Listed(), c.listed);
    }
    // No database or no text: the list is only cleared.
    RegistryKey::DeleteKey(HKEY_CURRENT_USER, kQuerySettingKey);
    // The list is filled first, since clearing can only be seen on a list that had something in
    // it.
    pane_.RunQuery(&db_, R"([filename] Like "*")", FILETYPE_HDP);
    ASSERT_EQ(Listed(), "h.hdp\n");
    pane_.RunQuery(nullptr, R"([filename] Like "*")", FILETYPE_HDP);
    EXPECT_EQ(Listed(), "");
    // The thumbnails go with the rows; images left behind would put the indexes of the next result
    // out of step.
    EXPECT_EQ(pane_.GetThumbnailImages().GetImageCount(), 0);
    pane_.RunQuery(&db_, R"([filename] Like "*")", FILETYPE_HDP);
    pane_.RunQuery(&db_, "", FILETYPE_HDP);
    EXPECT_EQ(Listed(), "");
}

TEST_F(QueryResult, ATextTheTranslatorRefusesListsNothingAndRunsNothing) {
    for (const char* name : {"a.hap", "b.hap"}) AddRow("HAP", name);
    // Written straight to the registry, because the dialog's fields would not produce such a text.
    Store("QuerySQL", "1=1; DROP TABLE HAP");
    RegistryKey key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, kQuerySettingKey));
    // Narrowing is offered only when the stored kind is the selected one, so the kind has to be
    // stored along with the text.
    key.SetDword("QueryType", FILETYPE_HAP);

    // Narrowed to the stored text through the dialog, as a user does.
    QueryDialog dialog;
    // Queued before DoModal, which blocks until the OK click made here ends it.
    QTimer::singleShot(0, [&] {
        auto* narrow = qobject_cast<QAbstractButton*>(dialog.GetDlgItemWidget(IDC_QUERY_NARROW));
        QTest::mouseClick(narrow, Qt::LeftButton, {}, QPoint(6, narrow->height() / 2));
        QTest::mouseClick(qobject_cast<QAbstractButton*>(dialog.GetDlgItemWidget(IDOK)), Qt::LeftButton);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // The dialog joins the stored text as it stands and does not judge it. The refusal comes
    // later, when RunQuery translates the text.
    EXPECT_EQ(dialog.GetWhereText().toStdString(), R"([filename] Like "*.*" AND 1=1; DROP TABLE HAP)");
    pane_.RunQuery(&db_, dialog.GetWhereText(), dialog.GetKind());
    EXPECT_EQ(Listed(), "");
    // Read with the separate tool: the table and both its rows are still there, so no part of the
    // text was run.
    EXPECT_EQ(Sql("SELECT filename FROM HAP;"), "a.hap\nb.hap\n");

    // Neither may a text name another table's columns or reach past its own.
    for (const char* where : {R"([hdpname] Like "a*")", R"([filename] Like "a*" OR "x" = (SELECT 1))",
                              R"([filename] Like "a*" UNION SELECT * FROM PVP)"}) {
        pane_.RunQuery(&db_, where, FILETYPE_HAP);
        EXPECT_EQ(Listed(), "") << where;
    }
    // An accepted text lists its row again. That shows the refusals left nothing behind, and that
    // the empty lists above did not come from an empty table.
    pane_.RunQuery(&db_, R"([filename] Like "a*")", FILETYPE_HAP);
    EXPECT_EQ(Listed(), "a.hap\n");
}

TEST_F(QueryResult, MissingThumbnailsAreMadeAndRowsWithoutOneAreLeftOut) {
    // Rows without a thumbnail: a real pack, and one whose file is gone.
    const std::string insert = "INSERT INTO HAP(filename, filefolder, size, date, categoryid) VALUES";
    // The column for the thumbnail path is left out of the INSERT and so is NULL in both rows. The
    // first pack exists in the staged folder; the second names a file that was never made.
    Sql(insert + "('Male.hax', '" + kDefault + "', 5, '2024-03-09 15:04:00', 0), ('gone.hap', '" + files_ +
        "', 5, '2024-03-09 15:04:00', 0);");
    // A row whose recorded thumbnail cannot be loaded.
    AddRow("HAP", "broken.hap");
    // This row has a path, but no file lies there. The path is kept as it is and no new thumbnail
    // is made for the row, although its column is not NULL.
    Sql("UPDATE HAP SET tpfilepath = '" + files_ + "/nothing.bmp' WHERE filename = 'broken.hap';");
    pane_.RunQuery(&db_, R"([filename] Like "*")", FILETYPE_HAP);

    EXPECT_EQ(Listed(), "Male.hax\n");
    // The thumbnail is named after the pack in capitals. The ending .hap is replaced by .BMP, but
    // .hax is kept, so this bitmap carries the ending .HAX.
    const std::string made = root_ + "/Thumbnail/HAP/MALE.HAX";
    // The new paths are stored, also where no picture could be made; no
    // row leaves its table and "tpdate" is not written.
    EXPECT_EQ(Sql("SELECT filename, tpfilepath, tpdate IS NULL FROM HAP ORDER BY filename;"),
              "Male.hax|" + made + "|1\nbroken.hap|" + files_ + "/nothing.bmp|1\ngone.hap|" + root_ +
                  "/Thumbnail/HAP/GONE.BMP|1\n");
    // The format is given because the ending of the name does not tell it.
    QImage file(QString::fromStdString(made), "BMP");
    // The file holds 128 x 128 pixels, and the list takes it in at 64 x 64.
    EXPECT_EQ(file.size(), QSize(128, 128));
    ASSERT_EQ(pane_.GetThumbnailImages().GetImageCount(), 1);
    EXPECT_EQ(pane_.GetThumbnailImages().GetImage(0).size(), QSize(64, 64));
    // The index counts the images in the list, not the rows the query found, so the rows left out
    // make no gap.
    EXPECT_EQ(pane_.GetResult(0)->imageIndex, 0);
}

TEST_F(QueryResult, ARowWhoseThumbnailPathDoesNotFitEndsNothingAndLeavesNoBitmap) {
    // The data folder, "Thumbnail/HAP/" and this name pass the column's 255
    // characters; the pack's own path stays within the 260 a path may have.
    const std::string thumbnails = root_ + "/Thumbnail/HAP/";
    // The number of L's makes up for the length of the folder. With a folder part of 60 characters
    // there are 200 of them, and 60 + 200 + 4 = 264 passes 255; the sum is 264 for other lengths
    // too.
    const std::string longName = std::string(256 + 4 - thumbnails.size(), 'L') + ".hap";
    // The pack's own path comes to 248 characters however long dir_ is, as "/files/" is 16 shorter
    // than "/program/Thumbnail/HAP/": 264 - 16 = 248.
    ASSERT_LT(files_.size() + 1 + longName.size(), 260u);
    for (const std::string& name : {longName, std::string("b.hap")}) {
        // Both rows get a copy of a real pack, so a picture can be made for either and only the
        // length of the path sets them apart.
        fs::copy_file(kDefault + "/Male.hax", files_ + "/" + name);
        Sql("INSERT INTO HAP(filename, filefolder, size, date, categoryid) VALUES('" + name + "', '" + files_ +
            "', 5, '2024-03-09 15:04:00', 0);");
    }
    // Run three times because a bitmap written for a path that could not be stored might be left
    // behind on each run, and the files would pile up.
    for (int run = 0; run < 3; ++run) pane_.RunQuery(&db_, R"([filename] Like "*")", FILETYPE_HAP);
    // Only the ordinary row is required in the list; whether the long one appears is left open.
    EXPECT_NE(Listed().find("b.hap\n"), std::string::npos) << Listed();
    EXPECT_EQ(Sql("SELECT count(*) FROM HAP;"), "2\n");
    const std::string named = Sql("SELECT tpfilepath FROM HAP WHERE tpfilepath IS NOT NULL;");
    int bitmaps = 0;
    for (const auto& entry : fs::directory_iterator(root_ + "/Thumbnail/HAP")) {
        // The line break in the search makes the match end where the recorded path ends, so a path
        // that is merely the beginning of another does not count.
        EXPECT_NE(named.find(entry.path().string() + "\n"), std::string::npos) << entry.path();
        ++bitmaps;
    }
    EXPECT_LE(bitmaps, 2);
}

TEST_F(QueryResult, StatusTextsGiveCountSizeDateAndPath) {
    struct Case {
        double size;
        const char* count;
        const char* selection;
    };
    // The unit changes above 1000, not at it: 1000 stays in bytes, while 1001 / 1000 is shown as
    // 1.00 KB. Scaled numbers are padded to five characters, hence the second space after the
    // comma. 2500000 bytes give 2.50 MB by steps of 1000.
    const Case cases[] = {
        {1000, "1 items, 1000 B", "1000.00 B"},
        {1001, "1 items,  1.00 KB", " 1.00 KB"},
        {2500000, "1 items,  2.50 MB", " 2.50 MB"},
    };
    for (const Case& c : cases) {
        // Empties the table so that each round counts one row.
        Sql("DELETE FROM HDP;");
        AddRow("HDP", "A.hdp", "", "", c.size);
        pane_.RunQuery(&db_, R"([filename] Like "*")", FILETYPE_HDP);
        EXPECT_EQ(Pane(0), c.count) << c.size;
        // Empty again in the later rounds too, although the round before had a row selected: a new
        // query clears the selection's text.
        EXPECT_EQ(Pane(1), "");
        Click(0);
        EXPECT_EQ(Pane(1), c.selection) << c.size;
        // The stored time is 15:04; it is shown on the 12-hour clock with the PM in front.
        EXPECT_EQ(Pane(2), "03/09/2024 PM 03:04");
        EXPECT_EQ(Pane(3), QString::fromStdString(files_ + "/A.hdp"));
    }
    // The last round's row of 2500000 bytes is still there, so the total is 2501500, which still
    // rounds to 2.50 MB.
    AddRow("HDP", "B.hdp", "", "", 1500);
    pane_.RunQuery(&db_, R"([filename] Like "*")", FILETYPE_HDP);
    EXPECT_EQ(Pane(0), "2 items,  2.50 MB");
    Click(1);
    pane_.GetWidget()->grab().save(QString::fromStdString(dir_ + "/query_result_status.png"));
}

TEST_F(QueryResult, TheOwnerGetsWholePathsAlsoOfDeletedFiles) {
    // A path longer than any fixed buffer of 260 characters.
    const std::string deep = files_ + "/" + std::string(120, 'd') + "/" + std::string(120, 'e');
    Sql("INSERT INTO HDP(filename, filefolder, size, date, tpfilepath, categoryid) VALUES('" +
        std::string(60, 'n') + ".hdp', '" + deep + "', 1, '2024-03-09 15:04:00', '" + bmp_ + "', 0);");
    AddRow("HDP", "gone.hdp");  // no such file
    pane_.RunQuery(&db_, R"([filename] Like "*")", FILETYPE_HDP);
    ASSERT_EQ(pane_.GetList().GetItemCount(), 2);
    const std::string longPath = deep + "/" + std::string(60, 'n') + ".hdp";
    // The part after files_ alone has 1 + 120 + 1 + 120 + 1 + 64 = 307 characters, so this holds
    // for any test folder.
    ASSERT_GT(longPath.size(), 300u);

    Click(0);
    // Announced like any other row: the pane does not look for the file before it posts the path.
    Click(1, true);
    EXPECT_EQ(owner_->notes, (std::vector<Owner::Note>{{kSelect, 1, longPath},
                                                       {kSelect, 1, files_ + "/gone.hdp"},
                                                       {kDoubleClick, 1, files_ + "/gone.hdp"}}));
    // Enter and Escape leave the pane as it is.
    QTest::keyClick(pane_.GetList().GetListWidget(), Qt::Key_Escape);
    QTest::keyClick(pane_.GetList().GetListWidget(), Qt::Key_Return);
    // A QDialog left to itself hides on Escape, which would leave the pane blank.
    EXPECT_TRUE(pane_.GetWidget()->isVisible());
    pane_.ClearResults();
    // Gives a message posted by the clearing the chance to arrive before the notes are counted.
    QApplication::processEvents();
    EXPECT_EQ(pane_.GetList().GetItemCount(), 0);
    EXPECT_EQ(owner_->notes.size(), 3u);  // the list-emptied message is never posted
}

TEST_F(QueryResult, ANameAndAThumbnailPathThatAreNotUtf8AreListedAndAnnouncedAsTheirBytes) {
    // The lone byte E9 is an accented e in Windows-1252 but no complete character in UTF-8. The
    // pane has to open the file by these very bytes, or the row would be left out.
    const std::string bitmap = dir_ + "/Vignette\xe9.bmp";
    fs::copy_file(bmp_, bitmap);
    const std::string name = "caf\xe9.hdp";
    AddRow("HDP", name);
    Sql("UPDATE HDP SET tpfilepath = '" + bitmap + "';");
    pane_.RunQuery(&db_, R"([filename] Like "*")", FILETYPE_HDP);
    ASSERT_EQ(pane_.GetList().GetItemCount(), 1);
    // The list shows the replacement character for the byte it cannot decode. The message below
    // still carries the original byte, so the path must come from the stored name and not from the
    // list's text.
    EXPECT_EQ(pane_.GetList().GetItemText(0, 0), QString::fromUtf8("caf\uFFFD.hdp"));
    Click(0);
    EXPECT_EQ(owner_->notes, (std::vector<Owner::Note>{{kSelect, 1, files_ + "/" + name}}));
}

TEST_F(QueryResult, TipsShowTheChosenInfoOfTheRow) {
    // The company in Windows-1252, as the files' other writers store it: "Maître".
    AddRow("HAP", "plain.hap", ", title, author, category, company",
           ", '', 'Kim', 'People', CAST(X'4D61EE747265' AS TEXT)", 2600);
    // Whole kilobytes with the rest cut off: these 900 bytes show as 0 KB and the 2600 of the
    // other row as 2 KB.
    AddRow("HAP", "titled.hap", ", title", ", 'Chief'", 900);
    pane_.RunQuery(&db_, R"([filename] Like "*")", FILETYPE_HAP);
    auto tip = [&](int item) {
        // The starting text shows whether the call wrote anything at all, which an empty string
        // could not.
        QString text = "untouched";
        QueryResultDialog::GetTooltipText(&text, item, &pane_);
        return text;
    };
    // Fields without a value get no line, so the empty title is missing here. The company's single
    // byte EE is read as Windows-1252 and appears as the accented i.
    EXPECT_EQ(tip(0), QString::fromUtf8("plain.hap 2 KB\r\nCategory: People\r\nAuthor: Kim\r\n03/09/2024\r\n"
                                        "Company: Maître"));
    EXPECT_EQ(tip(1), "titled.hap 0 KB\r\nTitle: Chief\r\n03/09/2024");
    TooltipFields some{0, 0, 1, 1, 0, 0};  // file time and title
    pane_.SetTooltipFields(&some);
    // The null pointer keeps the choice just made. The tip below therefore has neither size nor
    // category, and no title line either, since this row's title is empty.
    pane_.SetTooltipFields(nullptr);
    EXPECT_EQ(tip(0), "plain.hap\r\n03/09/2024");
    EXPECT_EQ(tip(-1), "untouched");
    Sql("DELETE FROM HAP WHERE filename = 'titled.hap';");
    // The item is still in the list, but the tip reads its row from the database when it is asked
    // for, finds none and leaves the text alone.
    EXPECT_EQ(tip(1), "untouched");  // its row is gone
}

TEST_F(QueryResult, ThePaneIsMadeByItsClassNameAndHoldsTheDialogOverItsArea) {
    // Made by name, which works through the class's DYNCREATE macros. The object exists now, but
    // its window does not until Create below.
    std::unique_ptr<CWnd> made = CRuntimeClass::FromName("ShowQuery")->CreateObject();
    auto* view = dynamic_cast<ShowQuery*>(made.get());
    ASSERT_NE(view, nullptr);
    // Without the dialog's window every call does nothing.
    view->SetOwnerWindow(owner_.get());
    view->SetAutoArrange(FALSE);
    view->RunQuery(&db_, R"([filename] Like "*")", FILETYPE_HDP);
    view->ClearResults();
    // The owner and the FALSE given above were dropped, not saved: the dialog still has its
    // starting values.
    EXPECT_EQ(view->GetResultDialog().GetOwnerWindow(), nullptr);
    EXPECT_EQ(view->GetResultDialog().GetAutoArrange(), 1);

    ASSERT_TRUE(view->Create(&host_, QRect(0, 0, 500, 300), 0xE902));
    QDialog* dialog = view->GetResultDialog().GetDialogWidget();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), view->GetWidget());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->geometry(), QRect(0, 0, 500, 300));
    // The view gets the new size in OnSize and moves its dialog to match, without a call from the
    // test.
    view->MoveWindow(0, 0, 420, 260);
    EXPECT_EQ(dialog->geometry(), QRect(0, 0, 420, 260));
    // The list fills what the status bar leaves.
    QWidget* list = view->GetResultDialog().GetList().GetWidget();
    QWidget* bar = view->GetResultDialog().GetStatusBar().GetWidget();
    // The list's height equals the bar's top, so the two meet without a gap or an overlap. The
    // bar's last row is 259 in a pane 260 high.
    EXPECT_EQ(list->geometry(), QRect(0, 0, 420, bar->y()));
    EXPECT_EQ(bar->geometry().bottom(), 259);

    view->SetThumbnailSize(128, 128);
    EXPECT_EQ(view->GetResultDialog().GetList().GetThumbWidth(), 64);
    TooltipFields fields{0, 1, 0, 1, 0, 1};
    view->SetTooltipFields(&fields);
    // The null pointer must not reset the fields set on the line before; the two checks below read
    // one that was on and one that was off.
    view->SetTooltipFields(nullptr);
    EXPECT_EQ(view->GetResultDialog().GetTooltipFields().company, 1);
    EXPECT_EQ(view->GetResultDialog().GetTooltipFields().category, 0);
    // The same call that was dropped before Create now reaches the dialog.
    view->SetOwnerWindow(owner_.get());
    EXPECT_EQ(view->GetResultDialog().GetOwnerWindow(), owner_.get());
}

}  // namespace
