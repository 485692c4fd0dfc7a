// A private temporary folder per test (ctest runs tests in parallel), removed
// with everything in it at the end; optionally the current folder meanwhile,
// for code that writes its temporary waves there.
#pragma once

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Ties a folder's lifetime to an object: the constructor creates it, and the destructor lists what
// is there, unlinks it and removes the folder, so paths from File and Write are good only while
// the object lives. File merely joins names, Write creates the file, and Read takes a full path
// rather than a name. RunTool stands apart and runs a shell command for its output.
class ScratchDir {
public:
    explicit ScratchDir(bool enter = false) {
        // mkdtemp overwrites the X's in place, so this must be a writable array.
        char pattern[] = "/tmp/srengine_test_XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            path_ = pattern;
        }
        if (enter && !path_.empty()) {
            char old[4096];
            if (getcwd(old, sizeof old) != nullptr && chdir(path_.c_str()) == 0) {
                // Set only once both calls succeeded; non-empty tells the destructor to change
                // back.
                oldCwd_ = old;
            }
        }
    }
    ~ScratchDir() {
        // Leave the folder before deleting it, or the process would stay in a removed directory.
        if (!oldCwd_.empty() && chdir(oldCwd_.c_str()) != 0) {
            perror("chdir");
        }
        for (const std::string& name : Entries()) {
            unlink(File(name).c_str());
        }
        rmdir(path_.c_str());
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        if (DIR* dir = opendir(path_.c_str())) {
            while (dirent* e = readdir(dir)) {
                const std::string name = e->d_name;
                if (name != "." && name != "..") {
                    names.push_back(name);
                }
            }
            closedir(dir);
        }
        return names;
    }

    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string path = File(name);
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string path_;
    std::string oldCwd_;
};

// Runs a command line of an independent tool; its standard output, or
// nothing when it failed.
inline std::string RunTool(const std::string& command, bool* ok = nullptr) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        if (ok) *ok = false;
        return out;
    }
    char buffer[4096];
    size_t n;
    // Reads to end of output before pclose, so the tool never writes into a closed pipe.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, n);
    }
    const int status = pclose(pipe);
    // This is a wait status, not an exit code: exit code 2 arrives as 512 on Linux, and only a
    // plain exit with 0 gives 0.
    if (ok) *ok = status == 0;
    return out;
}
