// The application's profile functions over their store.
#include <gtest/gtest.h>

#include "Registry.h"
#include "RegistryFixture.h"
#include "WinApp.h"

namespace {

// Records where values go.
class RecordingStore : public ProfileStore {
public:
    std::string lastKey;
    std::optional<std::string> Read(const std::string& key, const std::string& section,
                                    const std::string& entry) override {
        lastKey = key;
        return memory.Read(key, section, entry);
    }
    bool Write(const std::string& key, const std::string& section, const std::string& entry,
               const std::string& value) override {
        lastKey = key;
        return memory.Write(key, section, entry, value);
    }
    MemoryProfileStore memory;
};

TEST(Profile, ValuesLiveUnderTheRegistryKeyAndTheApplicationName) {
    CWinApp app("PuppetVoice GreenroomKit");
    RecordingStore store;
    app.SetProfileStore(&store);
    app.SetRegistryKey("Morvantis");

    EXPECT_EQ(app.GetProfileInt("Settings", "Main Frame ShowCmd", 3), 3u);  // absent: the default
    EXPECT_EQ(store.lastKey, "Software\\Morvantis\\PuppetVoice GreenroomKit");
    EXPECT_TRUE(app.WriteProfileInt("Settings", "Main Frame ShowCmd", -2));
    EXPECT_EQ(static_cast<int>(app.GetProfileInt("settings", "MAIN FRAME SHOWCMD", 3)), -2);  // names ignore case

    EXPECT_EQ(app.GetProfileString("Options", "Path", "none"), "none");
    EXPECT_TRUE(app.WriteProfileString("Options", "Path", "C:/Shows"));
    EXPECT_EQ(app.GetProfileString("Options", "Path", "none"), "C:/Shows");
    EXPECT_EQ(app.GetProfileInt("Options", "Path", 9), 9u);  // not a number: the default

    app.SetRegistryKey("Other");
    EXPECT_EQ(app.GetProfileString("Options", "Path", "none"), "none");
}

// Once the registry key is set, the profile is the user's registry: texts as
// REG_SZ with their NUL, integers as double words, kept from one run to the
// next (a second application object reads them back).
class RegistryProfile : public RegistryFixture {};

TEST_F(RegistryProfile, ValuesGoToTheUsersRegistryAndOutliveTheApplication) {
    {
        CWinApp app("PuppetVoice GreenroomKit");
        EXPECT_TRUE(app.WriteProfileInt("Settings", "Before", 1));  // no key yet: memory only
        app.SetRegistryKey("Morvantis");
        EXPECT_TRUE(app.WriteProfileInt("Settings", "Main Frame ShowCmd", -2));
        EXPECT_TRUE(app.WriteProfileString("Options", "Path", "/home/shows"));
    }
    CWinApp app("PuppetVoice GreenroomKit");
    app.SetRegistryKey("Morvantis");
    EXPECT_EQ(static_cast<int>(app.GetProfileInt("settings", "MAIN FRAME SHOWCMD", 3)), -2);
    EXPECT_EQ(app.GetProfileString("Options", "Path", "none"), "/home/shows");
    EXPECT_EQ(app.GetProfileInt("Settings", "Before", 7), 7u);
    EXPECT_EQ(app.GetProfileInt("Options", "Path", 9), 9u);          // a text is no integer
    EXPECT_EQ(app.GetProfileString("Settings", "Main Frame ShowCmd", "none"), "none");

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Morvantis\\PuppetVoice GreenroomKit\\Options", 0,
                           KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD type = 0;
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(key, "Path", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, sizeof("/home/shows"));
    RegCloseKey(key);
}

}  // namespace
