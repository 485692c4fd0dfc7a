// A scratch world for each installer test: the registry's two hives and the
// system folder in fresh temporary folders, named through the environment as
// every program of the suite finds them, and a work folder to install from.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Registry.h"
#include "RegistryFixture.h"

class SetupFixture : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        // Programs and drivers run from here, so not from /dev/shm, which
        // may be mounted without execution.
        char scratch[] = "/tmp/codecsetup_test_XXXXXX";
        ASSERT_NE(mkdtemp(scratch), nullptr);
        scratch_ = scratch;
        systemDir_ = scratch_ + "/system";
        workDir_ = scratch_ + "/work";
        std::filesystem::create_directories(workDir_);
        std::filesystem::create_directories(systemDir_);
        setenv("PV_SYSTEM_DIR", systemDir_.c_str(), 1);
    }

    void TearDown() override {
        unsetenv("PV_SYSTEM_DIR");
        std::error_code ignored;
        std::filesystem::permissions(systemDir_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(scratch_, ignored);
        RegistryFixture::TearDown();
    }

    // The content of a file; "" for none (or a folder).
    static std::string ReadFile(const std::string& path) {
        return std::filesystem::is_regular_file(path) ? RegistryFixture::ReadFile(path) : "";
    }

    void WriteInf(const std::string& text) const { WriteFile(workDir_ + "/icm.inf", text); }
    void WriteWorkFile(const std::string& name, const std::string& text = "stand-in library\n") const {
        WriteFile(workDir_ + "/" + name, text);
    }

    // Runs `args` (the program first) in `folder`, with `env` ("NAME=value")
    // over the test's environment; its exit status (-1 when it did not exit)
    // and its standard error.
    int RunProgram(std::vector<std::string> args, const std::string& folder, std::string& errors,
                   std::vector<std::string> env = {}) const {
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        // The first of two same names is the one a program finds.
        std::vector<char*> envp;
        for (std::string& entry : env) {
            envp.push_back(entry.data());
        }
        for (char** entry = environ; *entry != nullptr; ++entry) {
            envp.push_back(*entry);
        }
        envp.push_back(nullptr);
        const std::string errorsFile = dir_ + "/stderr.txt";
        pid_t child = fork();
        if (child == 0) {
            int fd = open(errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0 || dup2(fd, 2) < 0 || chdir(folder.c_str()) != 0) {
                _exit(126);
            }
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child) {
            return -1;
        }
        errors = ReadFile(errorsFile);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // codecsetup in `folder`, given arguments it must ignore.
    int RunSetupProgram(const std::string& program, const std::string& folder, std::string& errors,
                        std::vector<std::string> env = {}) const {
        return RunProgram({program, "/nonexistent/icm.inf", "-9x"}, folder, errors, std::move(env));
    }

    static bool KeyExists(HKEY root, const std::string& path) {
        HKEY key = nullptr;
        if (RegOpenKeyEx(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
            return false;
        }
        RegCloseKey(key);
        return true;
    }

    // The names of a key's values and of its sub keys; nothing for a missing key.
    static std::vector<std::string> ValueNames(HKEY root, const std::string& path) {
        return Names(root, path, false);
    }
    static std::vector<std::string> SubKeyNames(HKEY root, const std::string& path) {
        return Names(root, path, true);
    }

    // A string value as the installer must write it: REG_SZ with its NUL
    // counted. Nothing when the key or value is missing.
    static std::optional<std::string> Text(HKEY root, const std::string& path,
                                           const std::string& name = "") {
        HKEY key = nullptr;
        if (RegOpenKeyEx(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        DWORD type = REG_NONE;
        DWORD size = 0;
        std::vector<BYTE> data;
        LONG error = RegQueryValueEx(key, name.c_str(), nullptr, &type, nullptr, &size);
        if (error == ERROR_SUCCESS) {
            data.resize(size);
            error = RegQueryValueEx(key, name.c_str(), nullptr, &type, data.data(), &size);
        }
        RegCloseKey(key);
        if (error != ERROR_SUCCESS) {
            return std::nullopt;
        }
        EXPECT_EQ(type, REG_SZ) << path << " " << name;
        EXPECT_TRUE(!data.empty() && data.back() == 0) << path << " " << name;
        std::string text(data.begin(), data.end());
        EXPECT_EQ(text.find('\0'), text.size() - 1) << path << " " << name;
        return text.substr(0, text.find('\0'));
    }

    static void SetText(HKEY root, const std::string& path, const std::string& name,
                        const std::string& text) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueEx(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                      static_cast<DWORD>(text.size() + 1));
        RegCloseKey(key);
    }

    static constexpr const char* kDrivers32 = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Drivers32";
    static constexpr const char* kDriversDesc = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\drivers.desc";
    static constexpr const char* kMediaResources =
        "System\\CurrentControlSet\\control\\MediaResources\\icm\\VIDC.PV10";

    std::string scratch_;
    std::string systemDir_;
    std::string workDir_;

private:
    static std::vector<std::string> Names(HKEY root, const std::string& path, bool subKeys) {
        std::vector<std::string> names;
        HKEY key = nullptr;
        if (RegOpenKeyEx(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
            return names;
        }
        for (DWORD i = 0;; ++i) {
            char name[256];
            DWORD size = sizeof name;
            LONG error = subKeys ? RegEnumKeyEx(key, i, name, &size, nullptr, nullptr, nullptr,
                                                nullptr)
                                 : RegEnumValue(key, i, name, &size, nullptr, nullptr, nullptr,
                                                nullptr);
            if (error != ERROR_SUCCESS) {
                break;
            }
            names.emplace_back(name, size);
        }
        RegCloseKey(key);
        return names;
    }
};
