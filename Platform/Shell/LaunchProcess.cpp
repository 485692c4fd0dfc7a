/*
 * Starts a program with posix_spawn and reports the outcome as 1 or 0. SpawnSetup prepares what
 * the child may inherit, then ReapChild takes over the new process whether or not the caller
 * waits. A wait only watches the future from ReapChild, so the program's own exit code does not
 * change the result.
 */
#include "LaunchProcess.h"

#include <signal.h>
#include <spawn.h>

#include <chrono>
#include <future>

#include "ChildReaper.h"

extern char** environ;

namespace {

// Closes every descriptor above standard error in the child and gives it the
// default signal dispositions and an empty signal mask, as a new process has.
class SpawnSetup {
public:
    SpawnSetup() {
        ok_ = posix_spawn_file_actions_init(&actions_) == 0 && posix_spawnattr_init(&attributes_) == 0;
        if (!ok_) return;
        sigset_t all, none;
        sigfillset(&all);
        sigemptyset(&none);
        // The flags matter as much as the sets: without them posix_spawn ignores the default
        // signals and the mask given here.
        ok_ = posix_spawn_file_actions_addclosefrom_np(&actions_, 3) == 0 &&
              posix_spawnattr_setsigdefault(&attributes_, &all) == 0 &&
              posix_spawnattr_setsigmask(&attributes_, &none) == 0 &&
              posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) == 0;
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
    }
    // Each object destroys its two spawn structures once; a copy would destroy them again.
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    bool ok() const { return ok_; }
    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attributes() const { return &attributes_; }

private:
    bool ok_ = false;
    posix_spawn_file_actions_t actions_{};
    posix_spawnattr_t attributes_{};
};

}  // namespace

int32_t LaunchProcess(const std::vector<std::string>& argv, bool wait, int waitMs) {
    if (argv.empty() || argv[0].empty()) return 0;
    SpawnSetup setup;
    if (!setup.ok()) return 0;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers borrow the strings of argv, which outlive the spawn call.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], setup.actions(), setup.attributes(), args.data(), environ) != 0) return 0;
    std::future<int> status = ReapChild(pid);
    if (!wait) return 1;
    // A negative waitMs counts as 0. Running out of time still gives 1 and leaves the reaper
    // thread waiting; -1 means that waitpid itself failed.
    if (status.wait_for(std::chrono::milliseconds(waitMs < 0 ? 0 : waitMs)) == std::future_status::ready &&
        status.get() == -1)
        return 0;
    return 1;
}
