/*
 * Moves the blocking waitpid onto a detached thread and returns its outcome through a promise,
 * whose future, unlike one from std::async, can be dropped without blocking.
 */
#include "ChildReaper.h"

#include <sys/wait.h>

#include <cerrno>
#include <thread>

std::future<int> ReapChild(pid_t pid) {
    std::promise<int> status;
    std::future<int> result = status.get_future();
    std::thread([pid, status = std::move(status)]() mutable {
        int value = 0;
        pid_t done;
        // A signal can interrupt the wait, so EINTR starts it again.
        while ((done = waitpid(pid, &value, 0)) < 0 && errno == EINTR) {
        }
        status.set_value(done < 0 ? -1 : value);
    }).detach();
    return result;
}
