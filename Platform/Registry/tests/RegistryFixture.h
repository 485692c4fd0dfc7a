// A registry of its own for each test: both hive folders in a fresh
// temporary folder, named through the environment as every program of the
// suite finds them.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class RegistryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // In memory where there is such a folder: every change syncs its file.
        char shm[] = "/dev/shm/registry_test_XXXXXX";
        char tmp[] = "/tmp/registry_test_XXXXXX";
        const char* made = mkdtemp(shm);
        made = made != nullptr ? made : mkdtemp(tmp);
        ASSERT_NE(made, nullptr);
        dir_ = made;
        userDir_ = dir_ + "/user";
        machineDir_ = dir_ + "/machine";
        setenv("PV_REGISTRY_USER_DIR", userDir_.c_str(), 1);
        setenv("PV_REGISTRY_MACHINE_DIR", machineDir_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("PV_REGISTRY_USER_DIR");
        unsetenv("PV_REGISTRY_MACHINE_DIR");
        std::error_code ignored;
        std::filesystem::permissions(machineDir_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(dir_, ignored);
    }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void WriteFile(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }

    std::string dir_;
    std::string userDir_;
    std::string machineDir_;
};
