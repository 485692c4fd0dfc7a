// File-change reports sent to the running program by another program (a
// Python sender writing the record with struct), seen in the gallery's
// database by the sqlite3 tool.
#include <sys/stat.h>
#include <utime.h>

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "AppTestbed.h"
#include "FilePropertiesDialog.h"
#include "ProjectWindowBar.h"
#include "ShowPackage.h"

namespace {

// Sends one record: the notice for (path, type, refresh) or, with `size`,
// that many bytes; prints the receiver's reply.
std::string Send(const fs::path& path, int type, int refresh, int size = 0) {
    const std::string script =
        "import os, socket, struct, sys\n"
        "name = os.path.join(os.environ['XDG_RUNTIME_DIR'], 'GreenroomKit Class-%d' % os.geteuid())\n"
        "s = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)\n"
        "s.connect(name)\n"
        "size = int(sys.argv[4])\n"
        "record = struct.pack('<260sii', sys.argv[1].encode(), int(sys.argv[2]), int(sys.argv[3]))\n"
        "s.send(record if size == 0 else b'x' * size)\n"
        "s.settimeout(60)\n"
        "print(struct.unpack('<i', s.recv(4))[0])\n";
    const fs::path file = path.parent_path() / "send.py";
    std::ofstream(file) << script;
    return Output("python3 '" + file.string() + "' '" + path.string() + "' " + std::to_string(type) + " " +
                  std::to_string(refresh) + " " + std::to_string(size));
}

// Sends one adding record for each file, one right after the other, as
// another program's burst; prints the replies.
std::string SendEach(const std::vector<fs::path>& paths, int type) {
    const std::string script =
        "import os, socket, struct, sys\n"
        "name = os.path.join(os.environ['XDG_RUNTIME_DIR'], 'GreenroomKit Class-%d' % os.geteuid())\n"
        "for path in sys.argv[2:]:\n"
        "    s = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)\n"
        "    s.connect(name)\n"
        "    s.send(struct.pack('<260sii', path.encode(), int(sys.argv[1]), 0))\n"
        "    s.settimeout(60)\n"
        "    print(struct.unpack('<i', s.recv(4))[0], end='')\n";
    const fs::path file = paths.front().parent_path() / "send_each.py";
    std::ofstream(file) << script;
    std::string command = "python3 '" + file.string() + "' " + std::to_string(type);
    for (const fs::path& path : paths) command += " '" + path.string() + "'";
    return Output(command);
}

// The page of `type` has selected `path`, and the messages its selection
// posted have been handled.
bool SelectedAndTold(CGreenroomKitFrame* frame, int type, const fs::path& path) {
    std::string selected;
    if (!frame->GetGalleryView()->GetSelectedPath(type, &selected) || selected != path.string()) return false;
    bool handled = false;
    QTimer::singleShot(0, [&] { handled = true; });
    return QTest::qWaitFor([&] { return handled; }, 30000);
}

bool Shows(CGreenroomKitFrame* frame, const fs::path& path) {
    return frame->GetWidget()->windowTitle().contains(QString::fromStdString(path.filename().string()));
}

// A person at the screen, every 20 ms while `timer` lives: a message box's
// text is noted in `boxes` and the box accepted; an open properties dialog
// goes to `act`.
void ActAsPerson(QTimer& timer, std::vector<std::string>& boxes,
                 std::function<void(CFilePropertiesDialog*)> act) {
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&boxes, act = std::move(act)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes.push_back(box->text().toStdString());
            box->accept();
            return;
        }
        if (auto* dialog = dynamic_cast<CFilePropertiesDialog*>(CWnd::FromWidget(modal))) act(dialog);
    });
    timer.start();
}

// The fields unlocked and `author` typed into the author's.
void TypeAuthor(CFilePropertiesDialog* dialog, const char* author) {
    qobject_cast<QPushButton*>(dialog->GetDlgItemWidget(3))->click();  // unlock
    qobject_cast<QLineEdit*>(dialog->GetDlgItemWidget(1178))->setText(author);
}

// The bytes of a pack's chunk, found by Python's struct from the chunk layout
// alone (tag, little-endian length, bytes), as hex.
std::string ChunkOf(const fs::path& pack, const char* tag) {
    const std::string script =
        "import struct,sys\n"
        "d=open(sys.argv[1],'rb').read()\n"
        "i=d.find(sys.argv[2].encode())\n"
        "n=struct.unpack_from('<I',d,i+4)[0]\n"
        "print(d[i+8:i+8+n].hex())\n";
    const fs::path file = pack.parent_path() / "chunk.py";
    std::ofstream(file) << script;
    return Output("python3 '" + file.string() + "' '" + pack.string() + "' " + tag);
}

std::string Hex(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string hex;
    char digits[3];
    for (char c : std::string(std::istreambuf_iterator<char>(in), {})) {
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(c));
        hex += digits;
    }
    return hex;
}

std::string Author(const ShowPackage& package) {
    FileInfoBlock info{};
    package.GetHeadDefinitionFileInfo(&info);
    return info.author;
}

using FileChangeReports = AppTestbed;

TEST_F(FileChangeReports, AddOrRefreshReadOnlyAndRecordsOfAnotherSize) {
    CGreenroomKitFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    const fs::path anna = dir_ / "files" / "Anna.hdp";
    fs::copy_file(kStage / "Default" / "Male.hdx", anna);
    auto rows = [&](const std::string& name) {
        return Output("sqlite3 '" + Database() + "' \"SELECT count(*) FROM HDP WHERE filename='" + name + "'\"");
    };

    // The sender has its answer while the program has not yet looked at
    // the record: this thread handles the program's events, and has not.
    EXPECT_EQ(Send(anna, 1, 0), "0");
    EXPECT_EQ(rows("Anna.hdp"), "0");
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows("Anna.hdp") == "1"; }, 30000))
        << "awaited the row of Anna.hdp; seen " << rows("Anna.hdp") << " rows";

    // Refresh only: a file the gallery does not hold stays out; one it holds
    // is read again.
    const fs::path bob = dir_ / "files" / "Bob.hdp";
    fs::copy_file(anna, bob);
    EXPECT_EQ(Send(bob, 1, 1), "0");
    const std::string before =
        Output("sqlite3 '" + Database() + "' \"SELECT date FROM HDP WHERE filename='Anna.hdp'\"");
    // The file changed after the row was read: a day later.
    struct stat st {};
    ASSERT_EQ(stat(anna.c_str(), &st), 0);
    utimbuf times{st.st_mtime + 86400, st.st_mtime + 86400};
    ASSERT_EQ(utime(anna.c_str(), &times), 0);
    EXPECT_EQ(Send(anna, 1, 1), "0");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return Output("sqlite3 '" + Database() + "' \"SELECT date FROM HDP WHERE filename='Anna.hdp'\"") !=
                   before;
        },
        30000))
        << "awaited a new date in the row of Anna.hdp; it stayed " << before;
    EXPECT_EQ(rows("Bob.hdp"), "0");

    // A record of another size, or of an unknown type, is answered as
    // refused (1) and changes nothing.
    const fs::path carl = dir_ / "files" / "Carl.hdp";
    fs::copy_file(anna, carl);
    EXPECT_EQ(Send(carl, 1, 0, 100), "1");
    EXPECT_EQ(Send(carl, 3, 0), "1");
    // Records are handled in the order they came: once a sound one sent
    // after them has its row, the two were handled.
    const fs::path dora = dir_ / "files" / "Dora.hdp";
    fs::copy_file(anna, dora);
    EXPECT_EQ(Send(dora, 1, 0), "0");
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows("Dora.hdp") == "1"; }, 30000))
        << "awaited the row of Dora.hdp; seen " << rows("Dora.hdp") << " rows";
    EXPECT_EQ(rows("Carl.hdp"), "0");
    EXPECT_EQ(Output("sqlite3 '" + Database() + "' \"SELECT count(*) FROM HDP\""), "2");
}

// Another program saves the head pack the frame shows and reports it: the
// frame opens it again, and properties written then keep that program's
// save (its texture), with the author typed.
TEST_F(FileChangeReports, TheShownFileReportedChangedIsOpenedAgainAndKeptByAPropertiesWrite) {
    CGreenroomKitFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    const fs::path anna = dir_ / "files" / "Anna.hdp";
    QImage picture(256, 256, QImage::Format_RGB32);
    const fs::path texture = dir_ / "files" / "texture.jpg";
    for (int refresh : {1, 0}) {
        SCOPED_TRACE(refresh);
        fs::copy_file(kStage / "Default" / "Male.hdx", anna, fs::copy_options::overwrite_existing);
        ASSERT_EQ(frame->OnGallerySelect(FILETYPE_HDP, anna.c_str()), 0);

        // The other program's save: its own texture, its author, a new file.
        picture.fill(refresh ? qRgb(200, 40, 40) : qRgb(40, 40, 200));
        ASSERT_TRUE(picture.save(QString::fromStdString(texture.string()), "JPG"));
        {
            ShowPackage theirs;
            ASSERT_EQ(theirs.ReadPack(anna.c_str(), 1), 1);
            ASSERT_EQ(theirs.SetElementPath(texture.c_str(), ELEM_FACE_TEXTURE, false), 1);
            FileInfoBlock info{};
            theirs.GetHeadDefinitionFileInfo(&info);
            std::strcpy(info.author, "Bea");
            theirs.SetHeadDefinitionFileInfo(&info);
            ASSERT_EQ(theirs.WritePackAs((dir_ / "files" / "saving.hdp").c_str(), 1), 1);
            fs::rename(dir_ / "files" / "saving.hdp", anna);
        }
        EXPECT_EQ(Send(anna, 1, refresh), "0");
        EXPECT_TRUE(QTest::qWaitFor([&] { return Author(frame->GetPackage()) == "Bea"; }, 30000))
            << "awaited the reported pack opened again; its author is " << Author(frame->GetPackage());
        EXPECT_NE(frame->GetWidget()->windowTitle().indexOf("Anna.hdp"), -1);

        // Edit, an author typed, OK; a box is noted and answered, and the
        // dialog, should it stay, cancelled.
        std::vector<std::string> boxes;
        bool typed = false;
        QTimer person;
        ActAsPerson(person, boxes, [&](CFilePropertiesDialog* dialog) {
            if (typed) {
                dialog->OnCancel();
                return;
            }
            typed = true;
            TypeAuthor(dialog, "Cleo");
            QTimer::singleShot(0, dialog->GetWidget(), [dialog] { dialog->OnOK(); });
        });
        frame->OnFileProperties();
        EXPECT_TRUE(typed);
        EXPECT_EQ(boxes, std::vector<std::string>{});
        EXPECT_EQ(ChunkOf(anna, "FTXJ"), Hex(texture));
        ShowPackage written;
        ASSERT_EQ(written.ReadPack(anna.c_str(), 1), 1);
        EXPECT_EQ(Author(written), "Cleo");
    }
}

// A report of a new head pack while the properties of the shown one are
// open, an author typed: the page adds and selects it (or, in a burst, each
// in turn), the dialog keeps its file, OK writes the author there, and the
// last file reported is shown once the dialog has gone.
TEST_F(FileChangeReports, ReportsWhilePropertiesAreOpenWaitForTheDialog) {
    CGreenroomKitFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    for (const int burst : {1, 200}) {
        SCOPED_TRACE(burst);
        const fs::path bea = dir_ / "files" / ("Bea" + std::to_string(burst) + ".hdp");
        fs::copy_file(kStage / "Default" / "Male.hdx", bea);
        EXPECT_EQ(Send(bea, 1, 0), "0");
        ASSERT_TRUE(QTest::qWaitFor([&] { return Shows(frame, bea); }, 30000));
        std::vector<fs::path> reported;
        for (int i = 0; i < burst; ++i) {
            reported.push_back(dir_ / "files" / ("Cleo" + std::to_string(burst) + "_" + std::to_string(i) + ".hdp"));
            fs::copy_file(kStage / "Default" / "Male.hdx", reported.back());
        }
        std::vector<std::string> boxes;
        bool typed = false, shownMeanwhile = false;
        QTimer person;
        ActAsPerson(person, boxes, [&](CFilePropertiesDialog* dialog) {
            if (typed) return;
            typed = true;
            TypeAuthor(dialog, "Ada");
            EXPECT_EQ(SendEach(reported, 1), std::string(reported.size(), '0'));
            EXPECT_TRUE(QTest::qWaitFor([&] { return SelectedAndTold(frame, FILETYPE_HDP, reported.back()); }, 30000));
            shownMeanwhile = !Shows(frame, bea);
            dialog->OnOK();
        });
        frame->OnFileProperties();
        EXPECT_TRUE(typed);
        EXPECT_FALSE(shownMeanwhile) << "the frame showed another file under the dialog";
        EXPECT_EQ(boxes, std::vector<std::string>{});
        ShowPackage written;
        ASSERT_EQ(written.ReadPack(bea.c_str(), 1), 1);
        EXPECT_EQ(Author(written), "Ada");
        EXPECT_TRUE(Shows(frame, reported.back())) << frame->GetWidget()->windowTitle().toStdString();
        char shown[kMaxPath] = "";
        frame->GetPackage().GetHeadDefinitionPath(shown, sizeof shown);
        EXPECT_EQ(shown, reported.back().string());
    }
}

// A report of a new project while a show plays: the page selects it, the
// show plays on to its end, and then the reported project is shown.
TEST_F(FileChangeReports, AReportDuringAShowLetsItPlayToItsEnd) {
    CGreenroomKitFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    frame->GetGalleryView()->SelectPage(PAGE_PVP);
    const fs::path show = dir_ / "files" / "Show.pvp";
    const fs::path next = dir_ / "files" / "Next.pvp";
    fs::copy_file(kStage / "Samples" / "AnnaGreeting.pvp", show);
    fs::copy_file(kStage / "Samples" / "BrunoSurprise.pvp", next);
    EXPECT_EQ(Send(show, 0, 0), "0");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shows(frame, show); }, 30000));
    frame->GetProjectWindowBar()->Play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->IsModelPlaying() != 0; }, 30000));
    EXPECT_EQ(Send(next, 0, 0), "0");
    ASSERT_TRUE(QTest::qWaitFor([&] { return SelectedAndTold(frame, FILETYPE_PVP, next); }, 30000));
    EXPECT_NE(frame->IsModelPlaying(), 0);
    EXPECT_TRUE(Shows(frame, show));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->IsModelPlaying() == 0; }, 60000)) << "awaited the show's end";
    EXPECT_TRUE(QTest::qWaitFor([&] { return Shows(frame, next); }, 30000))
        << frame->GetWidget()->windowTitle().toStdString();
}

}  // namespace
