#include "RegistryKey.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "RegistryFixture.h"

namespace {

constexpr const char* kKey = "Software\\Morvantis\\PuppetVoice\\1.0";

class RegistryKeyTest : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        ASSERT_EQ(RegistryKey::CreateKey(HKEY_LOCAL_MACHINE, kKey, ""), 1);
    }

    // Type and bytes as the store holds them, read past the wrapper.
    static DWORD StoredType(LPCSTR name, std::vector<BYTE>& bytes) {
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
        DWORD type = REG_NONE;
        DWORD size = 0;
        RegQueryValueEx(key, name, nullptr, &type, nullptr, &size);
        bytes.assign(size, 0);
        RegQueryValueEx(key, name, nullptr, &type, bytes.data(), &size);
        RegCloseKey(key);
        return type;
    }
};

TEST_F(RegistryKeyTest, StringsAndDoubleWordsRoundTrip) {
    RegistryKey key;
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, kKey), 1);
    EXPECT_EQ(key.LastError(), static_cast<DWORD>(ERROR_SUCCESS));

    EXPECT_EQ(key.SetString("USERNAME", "Ada Lovelace"), 1);
    EXPECT_EQ(key.SetString("", "default text"), 1);
    EXPECT_EQ(key.SetString("Empty", ""), 1);
    EXPECT_EQ(key.SetDword("Count", 0xDEADBEEF), 1);

    char text[260] = "junk";
    DWORD error = 99;
    EXPECT_EQ(key.QueryString("USERNAME", text, sizeof text, &error), 1);
    EXPECT_STREQ(text, "Ada Lovelace");
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(key.QueryString("", text, sizeof text), 1);
    EXPECT_STREQ(text, "default text");
    EXPECT_EQ(key.QueryString("Empty", text, sizeof text), 1);
    EXPECT_STREQ(text, "");
    DWORD value = 0;
    EXPECT_EQ(key.QueryDword("Count", value), 1);
    EXPECT_EQ(value, 0xDEADBEEFu);

    // Written as the Windows calls would: a string with its NUL counted.
    std::vector<BYTE> bytes;
    EXPECT_EQ(StoredType("USERNAME", bytes), REG_SZ);
    EXPECT_EQ(bytes.size(), strlen("Ada Lovelace") + 1);
    EXPECT_EQ(StoredType("Count", bytes), REG_DWORD);
    EXPECT_EQ(bytes, (std::vector<BYTE>{0xEF, 0xBE, 0xAD, 0xDE}));

    // A second key seen by a second wrapper: the values are in the store.
    RegistryKey other;
    ASSERT_EQ(other.Open(HKEY_LOCAL_MACHINE, kKey), 1);
    EXPECT_EQ(other.QueryString("USERNAME", text, sizeof text), 1);
    EXPECT_STREQ(text, "Ada Lovelace");
}

TEST_F(RegistryKeyTest, WithoutAKeyEveryOperationFails) {
    RegistryKey key;
    char text[16] = "kept";
    DWORD value = 7;
    EXPECT_EQ(key.Close(), 0);
    EXPECT_EQ(key.QueryValue("v", text, sizeof text), 0);
    EXPECT_EQ(key.QueryString("v", text, sizeof text), 0);
    EXPECT_EQ(key.QueryDword("v", value), 0);
    EXPECT_EQ(key.SetValue("v", "x", REG_SZ, 2), 0);
    EXPECT_EQ(key.SetString("v", "x"), 0);
    EXPECT_EQ(key.SetDword("v", 1), 0);
    EXPECT_STREQ(text, "kept");
    EXPECT_EQ(value, 7u);

    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, kKey), 1);
    EXPECT_EQ(key.Close(), 1);
    EXPECT_EQ(key.Close(), 0);
    EXPECT_EQ(key.SetString("v", "x"), 0);
}

// A missing key records ERROR_FILE_NOT_FOUND and leaves no key open, even
// when one was open before.
TEST_F(RegistryKeyTest, OpenOfAMissingKeyRecordsNotFound) {
    RegistryKey key;
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, kKey), 1);
    EXPECT_EQ(key.Open(HKEY_LOCAL_MACHINE, "Software\\Nobody"), 0);
    EXPECT_EQ(key.LastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(key.IsOpen());
    EXPECT_EQ(key.SetString("v", "x"), 0);
}

// Full access is asked, so a key the user may only read does not open. Run
// in a child, which gives up root's rights first (root may write anywhere).
TEST_F(RegistryKeyTest, OpenOfAReadOnlyHiveRecordsAccessDenied) {
    ASSERT_EQ(chmod(machineDir_.c_str(), 0555), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // As another user the hive is read through folders open to all.
        constexpr uid_t kNobody = 65534;
        if (geteuid() == 0 && (chmod(dir_.c_str(), 0755) != 0 || setegid(kNobody) != 0 || seteuid(kNobody) != 0))
            _exit(16);
        int faults = 0;
        HKEY readable = nullptr;
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &readable) != ERROR_SUCCESS) faults |= 8;
        if (readable) RegCloseKey(readable);
        RegistryKey key;
        if (key.Open(HKEY_LOCAL_MACHINE, kKey) != 0) faults |= 1;
        if (key.LastError() != static_cast<DWORD>(ERROR_ACCESS_DENIED)) faults |= 2;
        if (key.IsOpen()) faults |= 4;
        _exit(faults);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "bits: 1 it opened, 2 another error was recorded, 4 a key is held, "
                                         "8 the key could not even be read, 16 the rights could not be dropped";
}

// A value longer than the buffer gives ERROR_MORE_DATA and an empty, still
// terminated text; QueryDword records nothing of its own but reports it.
TEST_F(RegistryKeyTest, ValueLongerThanTheBufferGivesMoreData) {
    RegistryKey key;
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, kKey), 1);
    const std::string longText(299, 'x');  // 300 bytes with the NUL
    ASSERT_EQ(key.SetString("Long", longText.c_str()), 1);

    char buffer[261];
    memset(buffer, 'y', sizeof buffer);
    DWORD error = 0;
    EXPECT_EQ(key.QueryString("Long", buffer, 260, &error), 0);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_EQ(key.LastError(), static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[260], 'y');  // nothing past the size given

    memset(buffer, 'y', sizeof buffer);
    EXPECT_EQ(key.QueryValue("Long", buffer, 260), 0);
    EXPECT_EQ(buffer[0], '\0');

    DWORD value = 5;
    error = 0;
    EXPECT_EQ(key.QueryDword("Missing", value, &error), 0);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_EQ(key.LastError(), static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_EQ(value, 5u);

    // A missing value: not found, and an empty text.
    strcpy(buffer, "old");
    EXPECT_EQ(key.QueryString("Missing", buffer, 260, &error), 0);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_STREQ(buffer, "");
}

// The type is not checked, and data that fills the buffer is still ended
// with a NUL within it.
TEST_F(RegistryKeyTest, QueryValueTakesAnyTypeAndTerminates) {
    RegistryKey key;
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, kKey), 1);
    ASSERT_EQ(key.SetValue("Bytes", "abcd", REG_BINARY, 4), 1);
    ASSERT_EQ(key.SetDword("Number", 0x00434241), 1);

    char buffer[8];
    memset(buffer, 'y', sizeof buffer);
    EXPECT_EQ(key.QueryValue("Bytes", buffer, 5), 1);
    EXPECT_STREQ(buffer, "abcd");
    memset(buffer, 'y', sizeof buffer);
    EXPECT_EQ(key.QueryValue("Bytes", buffer, 4), 1);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(buffer[4], 'y');
    EXPECT_EQ(key.QueryString("Number", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "ABC");
}

TEST_F(RegistryKeyTest, CreateAndDeleteKeys) {
    EXPECT_EQ(RegistryKey::CreateKey(HKEY_CLASSES_ROOT, "pvffile\\Shell\\Open\\Command", ""), 1);
    EXPECT_EQ(RegistryKey::CreateKey(HKEY_CLASSES_ROOT, "pvffile", nullptr), 1);  // exists

    // Only a key without sub keys goes.
    EXPECT_EQ(RegistryKey::DeleteKey(HKEY_CLASSES_ROOT, "pvffile"), 0);
    RegistryKey key;
    EXPECT_EQ(key.Open(HKEY_CLASSES_ROOT, "pvffile\\Shell\\Open\\Command"), 1);
    key.Close();
    EXPECT_EQ(RegistryKey::DeleteKey(HKEY_CLASSES_ROOT, "pvffile\\Shell\\Open\\Command"), 1);
    EXPECT_EQ(RegistryKey::DeleteKey(HKEY_CLASSES_ROOT, "pvffile\\Shell\\Open"), 1);
    EXPECT_EQ(RegistryKey::DeleteKey(HKEY_CLASSES_ROOT, "pvffile\\Shell"), 1);
    EXPECT_EQ(RegistryKey::DeleteKey(HKEY_CLASSES_ROOT, "pvffile"), 1);
    EXPECT_EQ(key.Open(HKEY_CLASSES_ROOT, "pvffile"), 0);
    EXPECT_EQ(RegistryKey::DeleteKey(HKEY_CLASSES_ROOT, "pvffile"), 0);
}

// Two programs that write different values of one key at once keep both.
TEST_F(RegistryKeyTest, TwoProcessesKeepBothValues) {
    pid_t children[2];
    for (int k = 0; k < 2; ++k) {
        children[k] = fork();
        ASSERT_GE(children[k], 0);
        if (children[k] == 0) {
            RegistryKey key;
            int ok = key.Open(HKEY_LOCAL_MACHINE, kKey);
            const std::string name = k == 0 ? "COMPANY" : "USERNAME";
            for (int i = 0; ok && i < 50; ++i) {
                ok = key.SetString(name.c_str(), (name + std::to_string(i)).c_str());
            }
            _exit(ok ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    RegistryKey key;
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, kKey), 1);
    char text[64];
    EXPECT_EQ(key.QueryString("COMPANY", text, sizeof text), 1);
    EXPECT_STREQ(text, "COMPANY49");
    EXPECT_EQ(key.QueryString("USERNAME", text, sizeof text), 1);
    EXPECT_STREQ(text, "USERNAME49");
}

}  // namespace
