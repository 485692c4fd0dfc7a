// Programs for tests that write the arguments they were started with, one a
// line, into a folder's "args" file, then leave a "done" marker there and add
// a line to its "runs" file.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

class RecordingPrograms {
public:
    explicit RecordingPrograms(std::filesystem::path dir) : dir_(std::move(dir)) {}

    // A program `name` in the folder that ends with exitCode.
    std::filesystem::path Make(const std::string& name, int exitCode = 0) const {
        const std::filesystem::path file = dir_ / name;
        std::ofstream(file) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (dir_ / "args").string() << "'\n: > '"
                            << (dir_ / "done").string() << "'\necho >> '" << (dir_ / "runs").string()
                            << "'\nexit " << exitCode << "\n";
        chmod(file.c_str(), 0755);
        return file;
    }

    // The arguments of the program that ran last, once it has written them.
    std::vector<std::string> Arguments() const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!std::filesystem::exists(dir_ / "done") &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!std::filesystem::exists(dir_ / "done"))
            ADD_FAILURE() << "awaited the program started in " << dir_
                          << " for 60 s; it left no \"done\" there";
        std::ifstream in(dir_ / "args");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        std::filesystem::remove(dir_ / "done");
        std::filesystem::remove(dir_ / "args");
        return lines;
    }

    // How many times the folder's programs have run to their end so far.
    int Runs() const {
        std::ifstream in(dir_ / "runs");
        int runs = 0;
        for (std::string line; std::getline(in, line);) ++runs;
        return runs;
    }

private:
    std::filesystem::path dir_;
};
