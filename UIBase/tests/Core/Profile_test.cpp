// The application's profile functions over their store.
#include <gtest/gtest.h>

#include "WinApp.h"

namespace {

// Records where values go.
class RecordingStore : public ProfileStore {
public:
    // Holds the full key of the latest read or write, each call replacing the one before.
    std::string lastKey;
    std::optional<std::string> Read(const std::string& key, const std::string& section,
                                    const std::string& entry) override {
        // Notes the key, then passes the call on, so absent entries and stored values behave as in
        // the memory store.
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
    // The value comes back unsigned, so the cast is needed to compare it with -2.
    EXPECT_EQ(static_cast<int>(app.GetProfileInt("settings", "MAIN FRAME SHOWCMD", 3)), -2);  // names ignore case

    EXPECT_EQ(app.GetProfileString("Options", "Path", "none"), "none");
    EXPECT_TRUE(app.WriteProfileString("Options", "Path", "C:/Shows"));
    EXPECT_EQ(app.GetProfileString("Options", "Path", "none"), "C:/Shows");
    EXPECT_EQ(app.GetProfileInt("Options", "Path", 9), 9u);  // not a number: the default

    // The registry key is part of the full key, so the path written under the earlier one is no
    // longer found and the default comes back.
    app.SetRegistryKey("Other");
    EXPECT_EQ(app.GetProfileString("Options", "Path", "none"), "none");
}

}  // namespace
