// Started children are waited for on a thread of their own, so none is left
// a zombie and nobody has to poll for it.
#pragma once

#include <sys/types.h>

#include <future>

// Waits for the child on a detached thread; the future gives its wait status
// (or -1 when waitpid failed).
std::future<int> ReapChild(pid_t pid);
