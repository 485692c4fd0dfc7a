// The gallery database as the sqlite3 tool sees it: that tool has none of
// our connection set-up, so whatever it reads needs nothing of ours.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "DaoException.h"
#include "GalleryTestSupport.h"

// POSIX has programs declare this variable themselves. It is handed to the child so that it runs
// in the same environment as the test.
extern char** environ;

namespace {

// The output of `sqlite3 -batch -readonly -nullvalue NULL <db> <sql>`, run
// without a shell.
std::string Sqlite3(const std::string& db, const std::string& sql) {
    int out[2];
    if (pipe(out) != 0) {
        return "pipe failed";
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end, and its copy of the read end is
    // closed, since only the parent reads.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args = {"sqlite3", "-batch", "-readonly", "-nullvalue", "NULL", db, sql};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change or go away before the spawn.
    // The list has to end with a null pointer.
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawnp(&pid, "sqlite3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed before reading: while it is open, read never reports
    // the end of the output and the loop below would hang.
    close(out[1]);
    std::string text;
    char buffer[4096];
    // All output is read before waitpid. A child with more output than the pipe holds would block
    // on writing, and waiting for it first would never end.
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    if (rc != 0) {
        return "sqlite3 could not be started";
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return text;
}

TEST_F(GalleryTest, FreshDatabaseHoldsThreeTablesAndNothingElse) {
    // Closed first, so the tool reads a file that this process no longer holds open.
    db_.Close();
    EXPECT_EQ(Sqlite3(dbPath_, "SELECT type, name FROM sqlite_schema ORDER BY name;"),
              "table|HAP\ntable|HDP\ntable|PVP\n");
    const std::string pack =
        "filename|TEXT(255)\nfilefolder|TEXT(255)\nsize|REAL\ndate|TEXT\ncdate|TEXT\n"
        "tpfilepath|TEXT(255)\ntpdate|TEXT\nkeyword|TEXT(128)\ncomment|TEXT(255)\n"
        "author|TEXT(255)\ntitle|TEXT(255)\ncompany|TEXT(255)\ncategory|TEXT(255)\n"
        "categoryid|SMALLINT\n";
    std::string project = pack + "hdpname|TEXT(255)\nhapname|TEXT(255)\n";
    // Each prefix adds seven columns, so the project table has 14 + 2 + 7 + 7 = 30, the count
    // checked below. The prefixed keywords are 255 long, unlike the 128 of the table's own
    // keyword.
    for (const char* prefix : {"hdp", "hap"}) {
        for (const char* field : {"keyword", "comment", "author", "title", "company", "category"}) {
            project += std::string(prefix) + field + "|TEXT(255)\n";
        }
        project += std::string(prefix) + "categoryid|SMALLINT\n";
    }
    // Sorting by cid gives the columns in declared order, so the comparison pins their order as
    // well as their types.
    const char* info = "SELECT name, type FROM pragma_table_info('%s') ORDER BY cid;";
    auto columns = [&](const char* table) {
        char sql[128];
        snprintf(sql, sizeof sql, info, table);
        return Sqlite3(dbPath_, sql);
    };
    EXPECT_EQ(columns("HDP"), pack);
    EXPECT_EQ(columns("HAP"), pack);
    EXPECT_EQ(columns("PVP"), project);
    EXPECT_EQ(Sqlite3(dbPath_, "SELECT count(*) FROM pragma_table_info('PVP');"), "30\n");
    // In "delete" mode SQLite uses a rollback journal that goes away after each transaction.
    // Write-ahead logging would be recorded in the file and make readers depend on extra files
    // beside it.
    EXPECT_EQ(Sqlite3(dbPath_, "PRAGMA journal_mode;"), "delete\n");
}

TEST_F(GalleryTest, RowWrittenThroughTheRecordClassReadsBackInTheTool) {
    HDPRecord rec(&db_);
    rec.Open(GalleryQuery::WholeTable(FILETYPE_HDP));
    rec.AddNew();
    rec.filename = "Ärger \"1\".hdp";
    rec.filefolder = "/home/u";
    rec.size = 2048;
    rec.date = COleDateTime(2024, 2, 29, 7, 8, 9);
    rec.cdate = COleDateTime(2023, 12, 1, 0, 0, 0);
    // title is set to null outright, while tpfilepath and tpdate are never assigned; all three
    // must show as NULL.
    rec.SetFieldNull(&rec.title);
    rec.author = "Zoë";
    rec.categoryid = static_cast<short>(70000);
    rec.Update();
    rec.Close();
    db_.Close();
    // size is a REAL column, so the whole number 2048 prints as 2048.0.
    EXPECT_EQ(Sqlite3(dbPath_,
                      "SELECT filename, filefolder, size, date, cdate, tpfilepath, tpdate, "
                      "title, author, categoryid FROM HDP;"),
              "Ärger \"1\".hdp|/home/u|2048.0|2024-02-29 07:08:09|2023-12-01 00:00:00|NULL|NULL|"
              "NULL|Zoë|4464\n");
}

TEST_F(GalleryTest, RefusedWhereTextsLeaveTheTableForTheTool) {
    AddHdp("/f", "one.hdp");
    AddHdp("/f", "two.hdp");
    // A statement after a valid condition, a statement with no condition, and a column that only
    // the project table has. Where itself must throw, before a selection exists that could be
    // opened.
    for (const char* where : {"[filename] Like \"*\"; DROP TABLE HDP", "; DROP TABLE HDP",
                              "[hapname] Like \"*\""}) {
        EXPECT_THROW(GalleryQuery::Where(FILETYPE_HDP, where), CDaoException) << where;
    }
    // A name made to look like SQL is one more value.
    AddHdp("/f", "x\"; DROP TABLE HDP; --");
    EXPECT_EQ(Names(GalleryQuery::SingleFile(FILETYPE_HDP, "/f", "x\"; DROP TABLE HDP; --")),
              std::vector<std::string>{"x\"; DROP TABLE HDP; --"});
    db_.Close();
    // The rows come in the order they were added, and all three being there shows that the table
    // survived the name.
    EXPECT_EQ(Sqlite3(dbPath_, "SELECT filename FROM HDP ORDER BY rowid;"),
              "one.hdp\ntwo.hdp\nx\"; DROP TABLE HDP; --\n");
}

}  // namespace
