#include "ShellOpen.h"

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <future>

#include "ChildReaper.h"

extern char** environ;

namespace {

// How long xdg-open is given to say that it cannot open something; a
// desktop's opener hands the target on and ends well within it.
constexpr std::chrono::milliseconds kOpenerAnswerTime{1500};

// posix_spawnp of the vector; 0 and the child's id, or the errno.
int Spawn(const std::vector<std::string>& argv, pid_t* pid) {
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    return posix_spawnp(pid, args[0], nullptr, nullptr, args.data(), environ);
}

// xdg-open's exit codes: 1 bad arguments, 2 no such file, 3 a tool it needs
// is missing, 4 the action failed.
int FromOpenerExit(int status) {
    if (!WIFEXITED(status)) return SE_ERR_NOASSOC;
    switch (WEXITSTATUS(status)) {
        case 0: return kShellSuccess;
        case 1: return ERROR_BAD_FORMAT;
        case 2: return SE_ERR_FNF;
        default: return SE_ERR_NOASSOC;
    }
}

}  // namespace

int ShellOpen(const std::string& target) {
    pid_t pid = 0;
    if (Spawn({"xdg-open", target}, &pid) != 0) return SE_ERR_NOASSOC;
    std::future<int> status = ReapChild(pid);
    if (status.wait_for(kOpenerAnswerTime) != std::future_status::ready) return kShellSuccess;
    return FromOpenerExit(status.get());
}

int StartProgram(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) return ERROR_BAD_FORMAT;
    pid_t pid = 0;
    if (Spawn(argv, &pid) != 0) return SE_ERR_FNF;
    ReapChild(pid);
    return kShellSuccess;
}
