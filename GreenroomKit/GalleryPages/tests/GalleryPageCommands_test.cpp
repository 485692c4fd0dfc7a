// A gallery page's commands as a user meets them: names typed into the real
// label editor, the delete options dialog, file dialogs and message boxes
// answered by the test, the context menus picked from; the owner's messages
// as posted, the files on disk and the rows as the sqlite3 tool reads them.
#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "CmdUI.h"
#include "FifoRelease.h"
#include "ComboItemData.h"
#include "GalleryMessages.h"
#include "GalleryPageFixture.h"
#include "ListViewWidget.h"
#include "ResourceIds.h"

namespace {

// The main frame's part: records what the page posts.
class Owner : public CWnd {
public:
    struct Posted {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        std::string value;
    };
    Owner() {
        TestApp();
        Attach(new QWidget, true);
    }
    LRESULT WindowProc(const AfxMessage& m) override {
        posted.push_back({m.message, m.wParam, m.lParam, m.value});
        return 0;
    }
    // The messages posted since the last call, delivered first.
    std::vector<Posted> Take() {
        QApplication::processEvents();
        return std::exchange(posted, {});
    }
    // Those of one message; focus changes post selection-cleared meanwhile.
    std::vector<Posted> Take(UINT message) {
        std::vector<Posted> wanted;
        for (Posted& p : Take())
            if (p.message == message) wanted.push_back(std::move(p));
        return wanted;
    }
    std::vector<Posted> posted;
};

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Answers the file dialog with `path` and every message box with `answer`
// (a box without that button with OK); gives the boxes shown.
std::vector<Box> ChooseFileDuring(const std::function<void()>& run, const std::string& path,
                                  QMessageBox::StandardButton answer = QMessageBox::Ok) {
    std::vector<Box> boxes;
    ModalsDuring(run, [&](QWidget* modal) {
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            // Typed as a user would: selectFile leaves a name field that has the focus alone.
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            if (name) name->setText(QString::fromStdString(path));
            else dialog->selectFile(QString::fromStdString(path));
            QMetaObject::invokeMethod(dialog, "accept");
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes.push_back({box->text(), box->windowTitle()});
            (box->button(answer) ? box->button(answer) : box->button(QMessageBox::Ok))->click();
        }
    });
    return boxes;
}

// The commands of a menu and its submenus, and those that carry a mark.
void MenuCommands(const QMenu* menu, std::set<UINT>& all, std::set<UINT>& marked) {
    for (QAction* action : menu->actions()) {
        if (action->menu()) MenuCommands(action->menu(), all, marked);
        else if (!action->isSeparator()) all.insert(action->data().toUInt());
        if (action->isChecked()) marked.insert(action->data().toUInt());
    }
}

bool MenuHolds(const QMenu* menu, UINT id) {
    std::set<UINT> all, marked;
    MenuCommands(menu, all, marked);
    return all.count(id) != 0;
}

struct MenuSeen {
    std::set<UINT> commands;
    std::set<UINT> marked;
};

// Opens the list's context menu at `at` (viewport coordinates) as a right
// click would, and picks `pick` through its submenus with the keyboard.
MenuSeen PickFromContextMenu(ThumbListCtrl& list, QPoint at, UINT pick) {
    MenuSeen seen;
    bool first = true;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        if (first) {
            MenuCommands(menu, seen.commands, seen.marked);
            first = false;
        }
        for (QAction* action : menu->actions()) {
            if (action->data().toUInt() == pick || (action->menu() && MenuHolds(action->menu(), pick))) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        menu->close();
    });
    timer.start(20);
    QWidget* viewport = list.GetListWidget()->viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
    return seen;
}

class PageCommands : public ListPage {
protected:
    void SetUp() override {
        ListPage::SetUp();
        app_.WriteProfileInt(kOptionDelAskbox.section, kOptionDelAskbox.entry, 0);
    }
    void Wire(GalleryListPage& page) {
        page.SetOwnerWindow(&owner_);
        page.SetSelectMessage(WM_GALLERY_SELECT);
        page.SetDoubleClickMessage(WM_GALLERY_DBLCLK);
        page.SetListEmptiedMessage(WM_GALLERY_LIST_EMPTIED);
        page.SetSelectionClearedMessage(WM_GALLERY_SELECTION_CLEARED);
        page.SetViewModeMessage(WM_GALLERY_VIEW_MODE);
        page.SetEditFileMessage(WM_GALLERY_EDIT_FILE);
        page.SetPropertiesMessage(WM_GALLERY_PROPERTIES);
        page.SetCreateNewMessage(WM_GALLERY_CREATE_NEW);
    }
    template <class Page = HDPListPage>
    Page& OpenWiredPage() {
        Page& page = OpenPage<Page>();
        Wire(page);
        QWidget* window = page.GetWidget()->window();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return page;
    }
    void Select(int index) {
        page_->GetList().SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    std::string Path(const std::string& name) { return files_ + "/" + name; }
    void WriteFile(const std::string& name, const std::string& bytes) { std::ofstream(Path(name)) << bytes; }

    // The list's own label editor of a rename in progress.
    QLineEdit* LabelEditor() {
        QApplication::processEvents();
        return page_->GetList().GetListWidget()->LabelEditor();
    }

    // Runs the delete and answers its options dialog once: `fill` sets it, then OK.
    bool DeleteThroughTheDialog(GalleryListPage& page, const std::function<void(CWnd&)>& fill) {
        bool answered = false;
        ModalsDuring([&] { page.DeleteSelected(); },
                     [&](QWidget* modal) {
                         CWnd* dialog = CWnd::FromWidget(modal);
                         if (!dialog || std::exchange(answered, true)) return;
                         fill(*dialog);
                         Button(*dialog, IDOK)->click();
                     });
        return answered;
    }
    static QAbstractButton* Button(CWnd& dialog, int id) {
        return qobject_cast<QAbstractButton*>(dialog.GetDlgItemWidget(id));
    }

    Owner owner_;
};

TEST_F(PageCommands, OwnerLearnsTheSelectionAndTheChosenCommands) {
    for (const char* name : {"A.pvp", "B.pvp"}) {
        WriteFile(name, "x");
        AddRow(name, 2000, kFarFuture, "PVP");
    }
    PVPListPage& page = OpenWiredPage<PVPListPage>();
    page.Load();
    owner_.Take();
    std::string path;
    EXPECT_EQ(page.GetSelectedPath(&path), 0);
    page.NotifySelection();
    page.ExecutePageCommand(ID_ITEM_EDIT);  // nothing without a selection
    page.SendMessage(WM_COMMAND, ID_PAGE_CREATE_NEW);
    auto posted = owner_.Take();
    std::vector<UINT> messages;
    for (const auto& p : posted)
        if (messages.empty() || messages.back() != p.message) messages.push_back(p.message);
    EXPECT_EQ(messages, (std::vector<UINT>{WM_GALLERY_SELECTION_CLEARED, WM_GALLERY_CREATE_NEW}));
    EXPECT_EQ(posted.back().wParam, static_cast<WPARAM>(FILETYPE_PVP));

    // A click selects and announces; a double click and the commands name the file.
    CRect rect;
    page.GetList().GetItemRect(1, &rect, LVIR_LABEL);
    QWidget* viewport = page.GetList().GetListWidget()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rect.ToQRect().center());
    EXPECT_EQ(owner_.Take(WM_GALLERY_SELECT).back().value, Path("B.pvp"));
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, rect.ToQRect().center());
    page.ExecutePageCommand(ID_ITEM_PROPERTIES);
    page.SendMessage(WM_COMMAND, ID_PAGE_EDIT);
    posted = owner_.Take();
    std::vector<std::pair<UINT, std::string>> named;
    for (const auto& p : posted)
        if (p.message != WM_GALLERY_SELECT && p.message != WM_GALLERY_SELECTION_CLEARED)
            named.emplace_back(p.message, p.value);
    EXPECT_EQ(named, (std::vector<std::pair<UINT, std::string>>{{WM_GALLERY_DBLCLK, Path("B.pvp")},
                                                               {WM_GALLERY_PROPERTIES, Path("B.pvp")},
                                                               {WM_GALLERY_EDIT_FILE, Path("B.pvp")}}));
    EXPECT_EQ(page.GetSelectedPath(&path), 1);
    EXPECT_EQ(path, Path("B.pvp"));
}

TEST_F(PageCommands, RenameThroughTheEditorKeepsTheExtensionAndNeverReplaces) {
    struct Case {
        std::string typed;
        std::string shown;
        std::string onDisk;  // the file's name afterwards, and its row's
        std::string told;    // the box's text after the old path, "" for none
    };
    // Names that make the path 259 bytes, the most a show file's may have, and 260.
    const std::string longest(kMaxPath - 1 - files_.size() - 1 - 4, 'n'), tooLong = longest + "n";
    const Case cases[] = {
        {"Speech", "Speech.hap", "Speech.hap", ""},
        {"Speech.wav", "Speech.hap", "Speech.hap", ""},
        {"Speech.HAP", "Speech.HAP", "Speech.HAP", ""},
        {"", "Old.hap", "Old.hap", ""},
        {"OLD.HAP", "OLD.HAP", "Old.hap", ""},  // a change of case only is shown, not made
        // The name of another file in the folder.
        {"Taken", "Old.hap", "Old.hap", " could not be renamed to Taken.hap: File exists."},
        {"sub/Speech", "Old.hap", "Old.hap", " could not be renamed to sub/Speech.hap: a file name cannot contain \"/\"."},
        {longest, longest + ".hap", longest + ".hap", ""},
        {tooLong, "Old.hap", "Old.hap",
         " could not be renamed to " + tooLong + ".hap: its path is longer than the 259 bytes a show file's path may have."},
    };
    HAPListPage& page = OpenWiredPage<HAPListPage>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.substr(0, 20));
        fs::remove_all(files_);
        fs::create_directories(files_ + "/sub");
        WriteFile("Old.hap", "old");
        WriteFile("Taken.hap", "taken");
        Sql("DELETE FROM HAP;");
        AddRow("Old.hap", 2000, kFarFuture, "HAP");
        AddRow("Taken.hap", 2000, kFarFuture, "HAP");
        Reload();
        Select(0);

        page.RenameSelected();
        QLineEdit* editor = LabelEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), "Old.hap");
        EXPECT_EQ(page.IsEditingLabel(), 1);
        if (!c.typed.empty()) QTest::keyClicks(editor, QString::fromStdString(c.typed));
        else QTest::keyClick(editor, Qt::Key_Backspace);
        const std::vector<QString> boxes = BoxesDuring([&] {
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
        });
        if (!c.told.empty()) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].toStdString(), Path("Old.hap") + c.told);
            // The next editor needs the page's window back.
            QWidget* window = page.GetWidget()->window();
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        } else {
            EXPECT_TRUE(boxes.empty());
        }

        EXPECT_EQ(page.IsEditingLabel(), 0);
        EXPECT_EQ(page.GetList().GetItemText(0, 0).toStdString(), c.shown);
        EXPECT_EQ(Item(0)->name, c.onDisk);
        EXPECT_EQ(Read(Path(c.onDisk)), "old");
        EXPECT_EQ(Read(Path("Taken.hap")), "taken");
        EXPECT_EQ(Sql("SELECT filename FROM HAP ORDER BY lower(filename);"), c.onDisk + "\nTaken.hap\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(files_), fs::directory_iterator()), 3);
    }
}

// The frame's accelerators as the application lets them act: only while no name is edited.
class DeleteAccelerator : public QObject {
public:
    explicit DeleteAccelerator(GalleryListPage& page) : page_(page) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Delete) return false;
        if (page_.IsEditingLabel()) return false;
        page_.ExecutePageCommand(ID_ITEM_DELETE);
        return true;
    }

private:
    GalleryListPage& page_;
};

TEST_F(PageCommands, DeleteTypedIntoANameEditsTheName) {
    for (const char* name : {"Old.hap", "Other.hap"}) {
        WriteFile(name, "x");
        AddRow(name, 2000, kFarFuture, "HAP");
    }
    HAPListPage& page = OpenWiredPage<HAPListPage>();
    page.Load();
    DeleteAccelerator accelerator(page);
    QApplication::instance()->installEventFilter(&accelerator);
    Select(0);
    page.RenameSelected();
    QLineEdit* editor = LabelEditor();
    ASSERT_NE(editor, nullptr);
    // The thumbnail list's editor may report its end after the label edit began.
    NMLVDISPINFO late;
    late.hdr.hwndFrom = page.GetList().GetSafeHwnd();
    late.hdr.idFrom = kInPlaceEditId;
    late.hdr.code = LVN_ENDLABELEDIT;
    late.item.pszText = "Old.hap";
    page.SendMessage(WM_NOTIFY, page.Values().listId, reinterpret_cast<LPARAM>(&late.hdr));
    EXPECT_EQ(page.IsEditingLabel(), 1);
    QTest::keyClick(editor, Qt::Key_Home);
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Names(), (std::vector<QString>{"ld.hap", "Other.hap"}));
    EXPECT_TRUE(fs::exists(Path("ld.hap")));

    // Outside an edit the same key deletes the item.
    QTest::keyClick(page.GetList().GetListWidget(), Qt::Key_Delete);
    QApplication::instance()->removeEventFilter(&accelerator);
    EXPECT_EQ(Names(), (std::vector<QString>{"Other.hap"}));
    EXPECT_EQ(Sql("SELECT filename FROM HAP;"), "Other.hap\n");
}

TEST_F(PageCommands, DeleteSelectsTheNextItemOrReportsAnEmptyList) {
    for (const char* name : {"A.hdp", "B.hdp", "C.hdp"}) {
        WriteFile(name, "x");
        AddRow(name);
    }
    HDPListPage& page = OpenWiredPage();
    page.Load();
    page.WriteTotal(0);
    Select(2);
    owner_.Take();
    page.DeleteSelected();
    auto posted = owner_.Take();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back().message, WM_GALLERY_SELECT);
    EXPECT_EQ(posted.back().wParam, static_cast<WPARAM>(FILETYPE_HDP));
    EXPECT_EQ(posted.back().value, Path("B.hdp"));
    EXPECT_STREQ(page.GetPathBuffer(), Path("B.hdp").c_str());
    EXPECT_EQ(Names(), (std::vector<QString>{"A.hdp", "B.hdp"}));
    EXPECT_EQ(page.GetList().GetNextItem(-1, LVNI_SELECTED | LVNI_FOCUSED), 1);
    EXPECT_EQ(Sql("SELECT filename FROM HDP ORDER BY filename;"), "A.hdp\nB.hdp\n");
    EXPECT_TRUE(fs::exists(Path("C.hdp")));  // the option keeps the file
    EXPECT_EQ(page.ReadTotal(), 2);

    page.DeleteSelected();
    page.DeleteSelected();
    posted = owner_.Take();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back().message, WM_GALLERY_LIST_EMPTIED);
    EXPECT_EQ(posted.back().value, Path("A.hdp"));
    EXPECT_EQ(page.GetList().GetItemCount(), 0);
    EXPECT_EQ(Sql("SELECT count(*) FROM HDP;"), "0\n");
}

TEST_F(PageCommands, DeleteAsTheDialogChoosesAndKeepsWhatCannotBeDeleted) {
    for (const char* name : {"A.hdp", "B.hdp", "C.hdp"}) {
        WriteFile(name, "x");
        AddRow(name);
    }
    // A thumbnail already gone is no reason to keep the row.
    Sql("UPDATE HDP SET tpfilepath = '" + root_ + "/gone.BMP';");
    app_.WriteProfileInt(kOptionDelAskbox.section, kOptionDelAskbox.entry, 1);
    HDPListPage& page = OpenWiredPage();
    page.Load();
    Select(0);
    EXPECT_TRUE(DeleteThroughTheDialog(page, [](CWnd& dialog) {
        Button(dialog, IDC_DELETE_FILE_TOO)->click();
        Button(dialog, IDC_DELETE_DONT_ASK)->click();
    }));
    EXPECT_FALSE(fs::exists(Path("A.hdp")));
    EXPECT_EQ(Column("count(*)", "A.hdp"), "0\n");
    EXPECT_EQ(Names(), (std::vector<QString>{"B.hdp", "C.hdp"}));
    EXPECT_EQ(app_.GetProfileInt(kSectionOptions, "OptionDelAskbox", 1), 0u);

    // Asked no more, the stored choice deletes files: one already gone is
    // reported and keeps its row and item.
    fs::remove(Path("B.hdp"));
    Select(0);
    const std::vector<QString> boxes = BoxesDuring([&] { page.DeleteSelected(); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].contains(QString::fromStdString(Path("B.hdp")))) << boxes[0].toStdString();
    EXPECT_EQ(Column("count(*)", "B.hdp"), "1\n");
    EXPECT_EQ(Names(), (std::vector<QString>{"B.hdp", "C.hdp"}));

    // A row that cannot be read: nothing is deleted, the file least of all.
    Sql("ALTER TABLE HDP RENAME TO Kept;");
    Select(1);
    page.DeleteSelected();
    Sql("ALTER TABLE Kept RENAME TO HDP;");
    EXPECT_TRUE(fs::exists(Path("C.hdp")));
    EXPECT_EQ(Column("count(*)", "C.hdp"), "1\n");
    EXPECT_EQ(Names(), (std::vector<QString>{"B.hdp", "C.hdp"}));
}

TEST_F(PageCommands, DeleteActsOnTheFileSelectedWhenItsDialogOpened) {
    // While the dialog is open a file-change report reloads the list (a new
    // file sorted before the selected one), or the selected file goes.
    struct Case {
        const char* what;
        bool selectedGone;
    };
    for (const Case c : {Case{"a file added before it", false}, Case{"its file gone", true}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(files_);
        fs::create_directories(files_);
        Sql("DELETE FROM HDP;");
        for (const char* name : {"B.hdp", "C.hdp"}) {
            WriteFile(name, "x");
            AddRow(name);
        }
        const std::string added = WritePack("A.hdp");
        app_.WriteProfileInt(kOptionDelAskbox.section, kOptionDelAskbox.entry, 1);
        HDPListPage& page = OpenWiredPage();
        page.Load();
        Select(0);
        ASSERT_TRUE(DeleteThroughTheDialog(page, [&](CWnd& dialog) {
            if (c.selectedGone) {
                fs::remove(Path("B.hdp"));
                page.RefreshItem(Path("B.hdp"));
            } else {
                page.AddFile(added);
            }
            Button(dialog, IDC_DELETE_FILE_TOO)->click();
        }));
        EXPECT_TRUE(fs::exists(added));
        EXPECT_TRUE(fs::exists(Path("C.hdp")));
        EXPECT_FALSE(fs::exists(Path("B.hdp")));
        EXPECT_EQ(Sql("SELECT filename FROM HDP ORDER BY filename;"),
                  c.selectedGone ? "C.hdp\n" : "A.hdp\nC.hdp\n");
        EXPECT_EQ(Names(), c.selectedGone ? (std::vector<QString>{"C.hdp"})
                                          : (std::vector<QString>{"A.hdp", "C.hdp"}));
    }
}

TEST_F(PageCommands, NamesThatAreNotUtf8ActOnTheirOwnFiles) {
    // Two names that show alike, each byte that is not UTF-8 replaced.
    const std::string fe = "a\xfe.hdp", ff = "a\xff.hdp";
    for (const std::string& name : {fe, ff}) {
        WriteFile(name, name);
        AddRow(name);
    }
    app_.WriteProfileInt(kOptionDelItem.section, kOptionDelItem.entry, 1);
    HDPListPage& page = OpenWiredPage();
    page.Load();
    ASSERT_EQ(page.GetList().GetItemText(0, 0), page.GetList().GetItemText(1, 0));
    ASSERT_EQ(Item(1)->name, ff);
    Select(1);
    EXPECT_EQ(owner_.Take(WM_GALLERY_SELECT).back().value, Path(ff));

    // A rename left as the editor shows the name renames nothing.
    page.RenameSelected();
    QLineEdit* editor = LabelEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Item(1)->name, ff);
    EXPECT_EQ(Read(Path(ff)), ff);
    EXPECT_EQ(std::distance(fs::directory_iterator(files_), fs::directory_iterator()), 2);

    page.DeleteSelected();
    EXPECT_FALSE(fs::exists(Path(ff)));
    EXPECT_EQ(Read(Path(fe)), fe);
    EXPECT_EQ(Sql("SELECT hex(filename) FROM HDP;"), "61FE2E686470\n");
    ASSERT_EQ(page.GetList().GetItemCount(), 1);
    EXPECT_EQ(Item(0)->name, fe);
}

TEST_F(PageCommands, AddThroughTheDialogSelectsTheNewItemOnce) {
    WriteFile("A.hdp", "x");
    AddRow("A.hdp");
    const std::string pack = WritePack("New.hdp", "Fresh");
    HDPListPage& page = OpenWiredPage();
    page.Load();
    owner_.Take();

    EXPECT_TRUE(ChooseFileDuring([&] { page.AddWithDialog(); }, pack).empty());
    EXPECT_EQ(Names(), (std::vector<QString>{"A.hdp", "New.hdp"}));
    EXPECT_EQ(page.GetList().GetNextItem(-1, LVNI_SELECTED | LVNI_FOCUSED), 1);
    const auto posted = owner_.Take();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back().message, WM_GALLERY_SELECT);
    EXPECT_EQ(posted.back().value, pack);
    EXPECT_EQ(Column("title", "New.hdp"), "Fresh\n");
    EXPECT_TRUE(fs::exists(root_ + "/Thumbnail/HDP/NEW.BMP"));

    std::vector<Box> boxes = ChooseFileDuring([&] { page.AddWithDialog(); }, pack);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "This file is already in the gallery.");
    EXPECT_EQ(Sql("SELECT count(*) FROM HDP;"), "2\n");
    EXPECT_EQ(page.GetList().GetItemCount(), 2);

    // Without a table to ask, the file counts as listed: nothing is added.
    const std::string other = WritePack("Other.hdp");
    page.SetDatabase(nullptr);
    EXPECT_EQ(page.IsInTable(other), 1);
    boxes = ChooseFileDuring([&] { page.AddWithDialog(); }, other);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "This file is already in the gallery.");
    page.SetDatabase(&db_);
    EXPECT_EQ(Column("count(*)", "Other.hdp"), "0\n");

    // The profile's total counts, and so do the table's own rows whatever the total.
    page.WriteTotal(1000);
    boxes = ChooseFileDuring([&] { page.AddWithDialog(); }, other);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith("A table of the gallery holds at most 1000 files")) << boxes[0].text.toStdString();
    EXPECT_EQ(Column("count(*)", "Other.hdp"), "0\n");
    Sql("BEGIN; WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 997) "
        "INSERT INTO HDP(filename, filefolder, size, date, categoryid) SELECT printf('F%04d.hdp', i), '" + files_ +
        "', 2000, '" + kFarFuture + "', 0 FROM n; COMMIT;");
    page.WriteTotal(2);
    boxes = ChooseFileDuring([&] { page.AddWithDialog(); }, other);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith("A table of the gallery holds at most 1000 files")) << boxes[0].text.toStdString();
    EXPECT_EQ(boxes[0].title, "PuppetVoice GreenroomKit");
    EXPECT_EQ(Sql("SELECT count(*) FROM HDP;"), "1000\n");
}

TEST_F(PageCommands, AnAddThatStoresNoRowSaysWhichFileAndWhy) {
    WriteFile("Junk.hdp", "not a pack");
    const std::string bare = WritePack("Bare.hdp", "Bare", false);  // no mesh: nothing to draw
    const std::string good = WritePack("Good.hdp");
    AddRow("Good.hdp");
    // A FIFO named like a pack: a read of it would wait for a writer.
    const std::string pipe = Path("Pipe.hdp");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    FifoRelease release(pipe);
    // A name of 255 bytes, which the file system takes and a path of the readers does not.
    const std::string longest = Path(std::string(251, 'L') + ".hdp");
    WriteFile(std::string(251, 'L') + ".hdp", "x");
    HDPListPage& page = OpenWiredPage();
    page.Load();
    IdleUntilDone();
    Select(0);
    const std::pair<std::string, const char*> cases[] = {
        {Path("Junk.hdp"), " was not added to the gallery: it is not a readable PuppetVoice file."},
        {bare, " was not added to the gallery: no picture can be made from it."},
        {pipe, " was not added to the gallery: it is not a regular file (a FIFO, a device or a socket)."},
        {longest, " was not added to the gallery: its path is longer than the 259 bytes a show file's path may have."},
    };
    for (const auto& [path, told] : cases) {
        SCOPED_TRACE(path);
        const std::vector<Box> boxes = ChooseFileDuring([&] { page.AddWithDialog(); }, path);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QString::fromStdString(path + told));
        // Nothing was added, so nothing was reloaded: the item keeps its picture.
        EXPECT_GE(Item(0)->imageIndex, 0);
    }
    EXPECT_FALSE(release.Released()) << "a read of the FIFO waited for a writer";
    // A copy to a new name is added as well, and told as well.
    WriteFile("Good.hdp", "no longer a pack");
    const std::vector<Box> boxes = ChooseFileDuring([&] { page.CopySelected(); }, Path("Copy.hdp"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QString::fromStdString(Path("Copy.hdp") +
                                                    " was not added to the gallery: it is not a readable PuppetVoice file."));
    EXPECT_EQ(Sql("SELECT filename FROM HDP;"), "Good.hdp\n");
    EXPECT_TRUE(fs::exists(Path("Copy.hdp")));
    EXPECT_FALSE(fs::exists(root_ + "/Thumbnail/HDP/BARE.BMP"));
}

TEST_F(PageCommands, ReportsOfNewFilesIntoAFullTableOpenNoBoxAndTheLimitIsToldOnce) {
    Sql("BEGIN; WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999) "
        "INSERT INTO HDP(filename, filefolder, size, date, categoryid) SELECT printf('F%04d.hdp', i), '" + files_ +
        "', 2000, '" + kFarFuture + "', 0 FROM n; COMMIT;");
    const std::string other = WritePack("Other.hdp");
    HDPListPage& page = OpenWiredPage();
    std::vector<QString> boxes;
    bool handled = false;  // every report returned
    ModalsDuring(
        [&] {
            // Reports delivered one after another, as the channel hands them
            // on: none may show a box while it is handled.
            for (int report = 0; report < 300; ++report) {
                page.AddReported(other);
                ASSERT_TRUE(boxes.empty()) << "report " << report << " opened a box";
            }
            handled = true;
            ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.empty(); }, 30000)) << "awaited the limit's box";
            for (int report = 0; report < 300; ++report) page.AddReported(other);
            QApplication::processEvents();
        },
        [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box || box->property("seen").toBool()) return;
            box->setProperty("seen", true);
            boxes.push_back(box->text());
            if (boxes.size() > 1) {
                box->button(QMessageBox::Ok)->click();
                return;
            }
            // Reports that come while the first box is open tell nothing
            // more. They come from its own event loop, where the boxes a
            // fault would open inside it are answered as well.
            QTimer::singleShot(0, box, [&page, &other, box] {
                for (int report = 0; report < 100; ++report) page.AddReported(other);
                box->button(QMessageBox::Ok)->click();
            });
        });
    EXPECT_TRUE(handled);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].startsWith("A table of the gallery holds at most 1000 files")) << boxes[0].toStdString();
    EXPECT_EQ(Column("count(*)", "Other.hdp"), "0\n");
}

TEST_F(PageCommands, CopyAsksBeforeReplacingAndNeverEmptiesTheSource) {
    const std::string source = WritePack("A.hdp");
    AddRow("A.hdp");
    WriteFile("B.hdp", "target bytes");
    AddRow("B.hdp");
    const std::string bytes = Read(source);
    HDPListPage& page = OpenWiredPage();
    page.Load();
    Select(0);

    std::vector<Box> boxes = ChooseFileDuring([&] { page.CopySelected(); }, Path("B.hdp"), QMessageBox::No);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "A file of this name already exists. Do you want to replace it?");
    EXPECT_EQ(Read(Path("B.hdp")), "target bytes");

    boxes = ChooseFileDuring([&] { page.CopySelected(); }, Path("B.hdp"), QMessageBox::Yes);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Read(Path("B.hdp")), bytes);
    EXPECT_EQ(Sql("SELECT filename FROM HDP ORDER BY filename;"), "A.hdp\nB.hdp\n");

    // A new name gets the page's extension and its row.
    EXPECT_TRUE(ChooseFileDuring([&] { page.CopySelected(); }, Path("C")).empty());
    EXPECT_EQ(Read(Path("C.HDP")), bytes);
    EXPECT_EQ(Column("count(*)", "C.HDP"), "1\n");

    // A copy that fails names the file and the system's reason, and changes nothing.
    Select(0);
    boxes = ChooseFileDuring([&] { page.CopySelected(); }, Path("none/D.hdp"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.toStdString(),
              source + " could not be copied to " + Path("none/D.hdp") + ": No such file or directory.");
    EXPECT_EQ(Read(source), bytes);
    EXPECT_EQ(Sql("SELECT count(*) FROM HDP;"), "3\n");

    // A file become a FIFO is not read, which would wait for a writer.
    fs::remove(source);
    ASSERT_EQ(mkfifo(source.c_str(), 0600), 0);
    FifoRelease release(source);
    Select(0);
    boxes = ChooseFileDuring([&] { page.CopySelected(); }, Path("E.hdp"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.toStdString(), source + " could not be copied to " + Path("E.hdp") +
                                               ": it is not a regular file (a FIFO, a device or a socket).");
    EXPECT_FALSE(fs::exists(Path("E.hdp")));
    EXPECT_FALSE(release.Released()) << "the copy waited for a writer";
}

// The file itself by any name (its path, a hard link, a link to it) is not
// a place to copy it to: said so, and nothing changes.
TEST_F(PageCommands, CopyOntoItselfSaysSoAndChangesNothing) {
    const std::string source = WritePack("A.hdp");
    AddRow("A.hdp");
    ASSERT_EQ(link(source.c_str(), Path("Hard.hdp").c_str()), 0);
    ASSERT_EQ(symlink("A.hdp", Path("Soft.hdp").c_str()), 0);
    const std::string bytes = Read(source);
    HDPListPage& page = OpenWiredPage();
    page.Load();
    for (const std::string& target : {source, Path("Hard.hdp"), Path("Soft.hdp")}) {
        SCOPED_TRACE(target);
        Select(0);
        const std::vector<Box> boxes = ChooseFileDuring([&] { page.CopySelected(); }, target);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text.toStdString(), source + " cannot be copied onto itself.");
        EXPECT_EQ(Read(source), bytes);
        EXPECT_TRUE(fs::is_symlink(Path("Soft.hdp")));
        EXPECT_EQ(Sql("SELECT filename FROM HDP;"), "A.hdp\n");
    }
}

// A copy onto a link is written where the link points, the link kept: the
// destination is the user's file.
TEST_F(PageCommands, CopyOntoALinkWritesWhereItPoints) {
    const std::string source = WritePack("A.hdp");
    AddRow("A.hdp");
    fs::create_directories(files_ + "/kept");
    WriteFile("kept/B.hdp", "target bytes");
    ASSERT_EQ(symlink("kept/B.hdp", Path("B.hdp").c_str()), 0);
    HDPListPage& page = OpenWiredPage();
    page.Load();
    Select(0);
    const std::vector<Box> boxes = ChooseFileDuring([&] { page.CopySelected(); }, Path("B.hdp"), QMessageBox::Yes);
    ASSERT_EQ(boxes.size(), 1u);  // the question before replacing
    EXPECT_TRUE(fs::is_symlink(Path("B.hdp")));
    EXPECT_TRUE(Read(Path("kept/B.hdp")) == Read(source));
    EXPECT_EQ(std::distance(fs::directory_iterator(files_ + "/kept"), fs::directory_iterator()), 1);

    // A link that another user left in a folder everyone may write to is
    // not followed, and the box says why.
    if (geteuid() != 0) GTEST_SKIP() << "a link of another user can only be made as root";
    fs::create_directories(files_ + "/shared");
    ASSERT_EQ(chmod(Path("shared").c_str(), 01777), 0);
    WriteFile("kept/C.hdp", "target bytes");
    ASSERT_EQ(symlink(Path("kept/C.hdp").c_str(), Path("shared/C.hdp").c_str()), 0);
    ASSERT_EQ(lchown(Path("shared/C.hdp").c_str(), 4243, 4243), 0);
    Select(0);
    const std::vector<Box> refused = ChooseFileDuring([&] { page.CopySelected(); }, Path("shared/C.hdp"), QMessageBox::Yes);
    ASSERT_EQ(refused.size(), 2u);  // the question, then the refusal
    EXPECT_EQ(refused[1].text.toStdString(), source + " could not be copied to " + Path("shared/C.hdp") +
                                                 ": it leads through the link " + Path("shared/C.hdp") +
                                                 ", which another user made in a folder that everyone may write to.");
    EXPECT_EQ(Read(Path("kept/C.hdp")), "target bytes");
}

TEST_F(PageCommands, ContextMenusViewModesAndSorting) {
    const std::pair<const char*, const char*> rows[] = {
        {"A.hdp", "2100-03-01 00:00:00"}, {"B.hdp", "2100-01-15 00:00:00"},
        {"C.hdp", "2100-02-01 00:00:00"}, {"D.hdp", "2100-01-01 00:00:00"}};
    for (const auto& [name, date] : rows) {
        WriteFile(name, "x");
        AddRow(name, 2000, date);
    }
    Sql("UPDATE HDP SET categoryid = CASE filename WHEN 'B.hdp' THEN 2 ELSE 1 END;");
    HDPListPage& page = OpenWiredPage();
    page.Load();
    owner_.Take();
    const QPoint empty(300, 400);

    // Without a selection: the page menu, marked with the mode and order in force.
    MenuSeen seen = PickFromContextMenu(page.GetList(), empty, ID_PAGE_VIEW_LARGE_ICONS);
    EXPECT_TRUE(seen.commands.count(ID_PAGE_SORT_KEYWORD));
    EXPECT_EQ(seen.marked, (std::set<UINT>{ID_PAGE_VIEW_THUMBNAILS, ID_PAGE_SORT_NAME}));
    auto posted = owner_.Take(WM_GALLERY_VIEW_MODE);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].lParam, 2);
    EXPECT_EQ(page.GetList().GetViewMode(), 2);

    // The frame's view command changes the view without telling the frame.
    page.ExecutePageCommand(ID_VIEW_MODE_FIRST + 3);
    EXPECT_EQ(page.GetList().GetViewMode(), 4);
    EXPECT_TRUE(owner_.Take(WM_GALLERY_VIEW_MODE).empty());

    seen = PickFromContextMenu(page.GetList(), empty, ID_PAGE_SORT_DATE);
    EXPECT_EQ(seen.marked, (std::set<UINT>{ID_PAGE_VIEW_LIST, ID_PAGE_SORT_NAME}));
    EXPECT_EQ(Names(), (std::vector<QString>{"D.hdp", "B.hdp", "C.hdp", "A.hdp"}));

    // The order stays through a category filter; the frame's sort items stand for the page's.
    const ComboItemData one{"One", 1};
    page.FilterByCategory(&one);
    EXPECT_EQ(Names(), (std::vector<QString>{"D.hdp", "C.hdp", "A.hdp"}));
    page.SortBy(ID_GALLERY_SORT_FIRST);
    EXPECT_EQ(Names(), (std::vector<QString>{"A.hdp", "C.hdp", "D.hdp"}));
    page.SortBy(ID_GALLERY_SORT_FIRST + 2);
    const ComboItemData all{"All", -1};
    page.FilterByCategory(&all);
    EXPECT_EQ(Names(), (std::vector<QString>{"D.hdp", "B.hdp", "C.hdp", "A.hdp"}));
    CTestCmdUI date, name;
    date.m_nID = ID_GALLERY_SORT_FIRST + 2;
    name.m_nID = ID_GALLERY_SORT_FIRST;
    name.m_nCheck = 1;
    page.UpdateSortCommand(&date);
    page.UpdateSortCommand(&name);
    EXPECT_EQ(date.m_nCheck, 1);
    EXPECT_EQ(name.m_nCheck, 0);

    // With a selection, also over empty space: the item menu, without marks.
    Select(1);
    owner_.Take();
    seen = PickFromContextMenu(page.GetList(), empty, ID_PAGE_EDIT);
    EXPECT_TRUE(seen.commands.count(ID_PAGE_DELETE));
    EXPECT_FALSE(seen.commands.count(ID_PAGE_SORT_DATE));
    EXPECT_TRUE(seen.marked.empty());
    posted = owner_.Take(WM_GALLERY_EDIT_FILE);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].value, Path("B.hdp"));
}

}  // namespace
