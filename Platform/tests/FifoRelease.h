// For tests that give a reader a FIFO in place of a file: a reader that
// waits in open() for a writer is a fault. After a minute such readers are
// let go, so that the fault fails the test instead of hanging it, and it is
// recorded.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class FifoRelease {
public:
    explicit FifoRelease(std::string path)
        : thread_([this, path = std::move(path)] {
              std::unique_lock lock(mutex_);
              auto finished = [this] { return finished_; };
              if (done_.wait_for(lock, std::chrono::seconds(60), finished)) {
                  return;
              }
              // From then on every reader that waits is let go, until the
              // test ends: opening the writing end without waiting succeeds
              // only while some reader has the FIFO open.
              do {
                  const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (fd >= 0) {
                      released_ = true;
                      close(fd);
                  }
              } while (!done_.wait_for(lock, std::chrono::milliseconds(100), finished));
          }) {}

    ~FifoRelease() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        thread_.join();
    }

    // Whether a reader had to be let go.
    bool Released() {
        std::lock_guard lock(mutex_);
        return released_;
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    bool released_ = false;
    std::thread thread_;
};
