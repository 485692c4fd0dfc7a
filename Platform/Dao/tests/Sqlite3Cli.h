// The sqlite3 tool as a second opinion on a database file: it knows nothing
// of our connection set-up. Run without a shell.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

// What `sqlite3 <options> <db> <sql>` prints; a text saying so when the tool
// cannot be started.
inline std::string Sqlite3Cli(const std::string& db, const std::string& sql,
                              std::vector<std::string> options = {"-batch"}) {
    int out[2];
    if (pipe(out) != 0) return "pipe failed";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args = {"sqlite3"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(db);
    args.push_back(sql);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid;
    const int rc = posix_spawnp(&pid, "sqlite3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    if (rc != 0) return "sqlite3 could not be started";
    int status = 0;
    waitpid(pid, &status, 0);
    return text;
}
