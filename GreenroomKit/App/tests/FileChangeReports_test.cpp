// File-change reports sent to the running program by another program (a
// Python sender writing the record with struct), seen in the gallery's
// database by the sqlite3 tool.
#include <sys/stat.h>
#include <utime.h>

#include "AppTestbed.h"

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

}  // namespace
