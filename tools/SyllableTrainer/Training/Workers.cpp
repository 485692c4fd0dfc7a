/*
 * Forks the workers, waits for all of them, then merges their results in item order. Each child
 * writes one record per item to a scratch file of its own and reports success only through its
 * exit status. The parent opens the files after every child has ended well, so it never reads a
 * half-written one, and removes them whether or not the run succeeded.
 */
#include "Workers.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>


namespace {

// A result in a worker's file: its item, its size, its bytes.
bool WriteResult(FILE* file, uint64_t item, const std::string& bytes) {
    const uint64_t size = bytes.size();
    return fwrite(&item, sizeof item, 1, file) == 1 && fwrite(&size, sizeof size, 1, file) == 1 &&
           fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

bool ReadResult(FILE* file, uint64_t item, std::string& bytes) {
    uint64_t stored = 0, size = 0;
    // A record for another item means the files and the dealing disagree. The size is checked
    // before the buffer is resized, so a garbled one above 4 GiB asks for no memory.
    if (fread(&stored, sizeof stored, 1, file) != 1 || stored != item || fread(&size, sizeof size, 1, file) != 1 ||
        size > (uint64_t(1) << 32)) {
        return false;
    }
    bytes.resize(size);
    return fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// A worker's share: items first, first + step, ... in order. Its exit
// status says whether all of them were done; it runs no exit handlers of
// the parent's.
[[noreturn]] void RunWorker(size_t first, size_t step, size_t count, const std::string& path,
                            const std::function<ItemWork()>& makeWork) {
    FILE* file = fopen(path.c_str(), "wb");
    bool ok = file != nullptr;
    std::string error;
    if (ok) {
        const ItemWork work = makeWork();
        std::string out;
        for (size_t i = first; ok && i < count; i += step) {
            out.clear();
            ok = work(i, out, error) && WriteResult(file, i, out);
        }
        // The file is closed even after a failed item, and a failed close counts as failure, since
        // buffered bytes may reach the disk only then.
        ok = fclose(file) == 0 && ok;
    }
    if (!error.empty()) fprintf(stderr, "pv_syllable_trainer: %s\n", error.c_str());
    fflush(stderr);
    _exit(ok ? 0 : 1);
}

}  // namespace

bool InWorkerProcesses(size_t count, const std::string& scratchFolder, const std::function<ItemWork()>& makeWork,
                       const std::function<void(size_t item, const std::string& result)>& take, std::string& error) {
    // Never more workers than items: 3 items get 3 workers, and 0 items still get one, which
    // writes an empty file.
    const size_t workers = std::clamp<size_t>(kWorkers, 1, std::max<size_t>(count, 1));
    std::vector<std::string> paths;
    std::vector<pid_t> pids;
    fflush(nullptr);  // nothing buffered is written twice
    for (size_t w = 0; w < workers; ++w) {
        paths.push_back(scratchFolder + "/worker_" + std::to_string(w) + ".bin");
        const pid_t pid = fork();
        if (pid == 0) RunWorker(w, workers, count, paths.back(), makeWork);
        if (pid < 0) {
            error = "cannot start a worker process";
            break;
        }
        pids.push_back(pid);
    }
    bool ok = error.empty();
    // Every started child is waited for, even once one has failed, so none is left running or
    // unreaped.
    for (pid_t pid : pids) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    std::vector<FILE*> files;
    // A null per path after a failure keeps files and paths in step for the cleanup below.
    for (const std::string& path : paths) files.push_back(ok ? fopen(path.c_str(), "rb") : nullptr);
    ok = ok && std::find(files.begin(), files.end(), nullptr) == files.end();
    std::string bytes;
    for (size_t i = 0; ok && i < count; ++i) {
        // Each file holds its items in rising order, so reading on from where it stands is enough:
        // with 8 workers, file 2 gives items 2, 10, 18. If a later record fails, take has already
        // had the earlier ones.
        ok = ReadResult(files[i % workers], i, bytes);
        if (ok) take(i, bytes);
    }
    for (size_t w = 0; w < files.size(); ++w) {
        if (files[w] != nullptr) fclose(files[w]);
        unlink(paths[w].c_str());
    }
    if (!ok && error.empty()) error = "a worker process failed";
    return ok;
}
