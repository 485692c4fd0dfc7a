// The built driver module installed as "vidc.PV10" into registries and a
// system folder of the test's own, as the installer leaves it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "CodecManager.h"
#include "Pv10Stream.h"
#include "RegistryFixture.h"

class InstalledDriverTest : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        std::string systemDir = dir_ + "/system";
        setenv("PV_SYSTEM_DIR", systemDir.c_str(), 1);
        std::filesystem::create_directories(systemDir);
        std::filesystem::copy_file(PV_DRIVER_MODULE, systemDir + "/pvicm32.so");
        char description[] = "PuppetVoice Decompressor";
        ASSERT_EQ(ICInstall(ICTYPE_VIDEO, kFourCCPv10, reinterpret_cast<LPARAM>("pvicm32.so"),
                            description, ICINSTALL_DRIVER),
                  1);
    }
    void TearDown() override {
        unsetenv("PV_SYSTEM_DIR");
        RegistryFixture::TearDown();
    }
};
