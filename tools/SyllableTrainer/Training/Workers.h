// Work on many items spread over forked worker processes: espeak-ng and the
// recognizer's front end keep process-wide state, so threads of one process
// cannot share them. That state also carries from one item to the next
// (espeak-ng's speech of an utterance depends a little on what it said
// before), so the items are always dealt to kWorkers processes, item i to
// worker i % kWorkers, however many cores there are: the results are those
// of any machine. Each worker writes its results to a scratch file, read
// back by the parent once all have ended.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

inline constexpr size_t kWorkers = 8;

// What one worker runs on its items: appends item's result to out, or
// false with a message in error.
using ItemWork = std::function<bool(size_t item, std::string& out, std::string& error)>;

// Runs the work that makeWork builds (once in each worker, so that it may
// keep state of its own) on every item below count, then hands each result
// to take in item order. False with a message in error when a worker failed.
bool InWorkerProcesses(size_t count, const std::string& scratchFolder, const std::function<ItemWork()>& makeWork,
                       const std::function<void(size_t item, const std::string& result)>& take, std::string& error);
