/*
 * Runs the registry calls against real hive files and checks results, sizes, bytes and the files
 * themselves. Small helpers wrap the long calls, and the fixture points both hives at a fresh
 * temporary folder, so each test starts without any hive. Most checks go in and out through the
 * calls; others plant a file, FIFO, folder or link where the hive belongs, or read the hive's
 * text, to see what the calls alone would not show. The two-writer test forks real processes,
 * because the hive file and its lock are what programs share.
 */
#include "Registry.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "HiveStore.h"
#include "HiveTree.h"
#include "RegistryFixture.h"

namespace {

using Bytes = std::vector<BYTE>;

// The bytes of `s`, by default with the NUL that a Windows caller counts into a string's size:
// "abc" gives four bytes, or three with `withNul` false.
Bytes Text(const std::string& s, bool withNul = true) {
    Bytes b(s.begin(), s.end());
    if (withNul) {
        b.push_back(0);
    }
    return b;
}

// The size passed is the vector's own, so a test stores a value of an odd length just by listing
// its bytes.
LONG Set(HKEY key, const char* name, DWORD type, const Bytes& data) {
    return RegSetValueEx(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
}

// Type and bytes of a value, read through a size query and a buffer of
// exactly that size.
LONG Get(HKEY key, const char* name, DWORD& type, Bytes& data) {
    // The first call passes null data and so only learns the size. An error such as a missing
    // value ends here, with `data` untouched.
    DWORD size = 0;
    LONG error = RegQueryValueEx(key, name, nullptr, &type, nullptr, &size);
    if (error != ERROR_SUCCESS) {
        return error;
    }
    // The 0xCC filling makes a byte that the second call reports but does not write show up as a
    // difference from the expected data.
    data.assign(size, 0xCC);
    return RegQueryValueEx(key, name, nullptr, &type, data.data(), &size);
}

// A failure is recorded but does not stop the test, and the handle is then whatever the call left,
// null at first. The caller closes the key.
HKEY Create(HKEY root, const char* path, REGSAM access = KEY_ALL_ACCESS) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                             &key, nullptr),
              ERROR_SUCCESS)
        << path;
    return key;
}

LONG Open(HKEY root, const char* path, REGSAM access, HKEY* key) {
    return RegOpenKeyEx(root, path, 0, access, key);
}

// Any error counts as absent, a corrupt hive as much as a missing key, so false alone does not
// tell which. The handle is closed again, which lets a test use this inside a condition.
bool Exists(HKEY root, const char* path) {
    HKEY key = nullptr;
    if (Open(root, path, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

// Adds the paths of the two hive files. The tests plant and read files under these names directly,
// so they must match the names the store uses inside its hive folders.
class RegistryTest : public RegistryFixture {
protected:
    std::string UserHive() const { return userDir_ + "/user.reg"; }
    std::string MachineHive() const { return machineDir_ + "/machine.reg"; }
};

// Values of every kind come back with their type and exact bytes.
TEST_F(RegistryTest, EachTypeReadsBackExactly) {
    struct Case {
        const char* name;
        DWORD type;
        Bytes stored;
        Bytes read;  // what a query gives, when not the stored bytes
    };
    // 300 bytes that run through every byte value: 7 is odd, so i * 7 cut to a byte repeats only
    // after 256 steps. Index 37, for example, gives 259, stored as 3.
    Bytes big(300);
    for (size_t i = 0; i < big.size(); ++i) {
        big[i] = static_cast<BYTE>(i * 7);
    }
    // An empty `read` means the stored bytes are expected back. Only "no nul" differs: three bytes
    // go in and four come out, since a string query adds the missing NUL. "short dword" keeps its
    // two bytes, so a size that does not suit the type is neither refused nor padded.
    const std::vector<Case> cases = {
        {"plain", REG_SZ, Text("pvicm32.so"), {}},
        {"quotes and \"backslashes\" \\", REG_SZ, Text("C:\\dir\\\"x\" \\"), {}},
        {"unicode", REG_SZ, Text("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"), {}},
        {"empty", REG_SZ, Text(""), {}},
        {"two lines", REG_SZ, Text("a\nb"), {}},
        {"no nul", REG_SZ, Text("abc", false), Text("abc")},
        {"count", REG_DWORD, {0x2A, 0, 0, 0x80}, {}},
        {"short dword", REG_DWORD, {1, 2}, {}},
        {"bytes", REG_BINARY, {0, 1, 0xFF}, {}},
        {"no bytes", REG_BINARY, {}, {}},
        {"long bytes", REG_BINARY, big, {}},
        {"multi", REG_MULTI_SZ, {'a', 0, 'b', 0, 0}, {}},
        {"quad", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}, {}},
        {nullptr, REG_SZ, Text("default"), {}},
    };
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Kinds");
    for (const Case& c : cases) {
        ASSERT_EQ(Set(key, c.name, c.type, c.stored), ERROR_SUCCESS) << c.name;
    }
    RegCloseKey(key);
    // Reading goes through a new handle with read access only, so nothing depends on the handle
    // that wrote the values.
    ASSERT_EQ(Open(HKEY_CURRENT_USER, "Software\\Kinds", KEY_READ, &key), ERROR_SUCCESS);
    for (const Case& c : cases) {
        DWORD type = 0;
        Bytes data;
        // The default value has a null name, so messages show @ in its place.
        ASSERT_EQ(Get(key, c.name, type, data), ERROR_SUCCESS) << (c.name ? c.name : "@");
        EXPECT_EQ(type, c.type) << (c.name ? c.name : "@");
        EXPECT_EQ(data, c.read.empty() ? c.stored : c.read) << (c.name ? c.name : "@");
    }
    RegCloseKey(key);
}

// The store's operations in order, each with the result Windows gives.
TEST_F(RegistryTest, OperationsTable) {
    // The key is made in one case and held open in another, so the steps below also show that
    // paths match without regard to case.
    HKEY acme = Create(HKEY_CURRENT_USER, "Software\\Acme\\Tool");
    ASSERT_EQ(Set(acme, "Name", REG_SZ, Text("x")), ERROR_SUCCESS);
    RegCloseKey(acme);
    HKEY held = nullptr;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, "software\\ACME\\tool", KEY_ALL_ACCESS, &held), ERROR_SUCCESS);

    // These are shared by the steps through capture by reference. Sizes are both input and output,
    // so a step that passes a buffer sets `size` again first.
    char name[64];
    DWORD size = 0;
    DWORD type = 0;
    BYTE buffer[8];
    // levels(3) gives d\d\d, which makes the depth limit testable from both sides.
    auto levels = [](size_t n) {  // a sub key path n levels deep
        std::string path = "d";
        for (size_t i = 1; i < n; ++i) {
            path += "\\d";
        }
        return path;
    };
    // Returns the error instead of expecting success as Create does, because one step needs the
    // creation to fail.
    auto create = [](const std::string& path) {
        HKEY k = nullptr;
        LONG e = RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, &k, nullptr);
        if (e == ERROR_SUCCESS) {
            RegCloseKey(k);
        }
        return e;
    };
    // A step that checks more than the result of one call returns -1 when its check fails. No step
    // expects -1, so that is reported as a failure.
    struct Step {
        const char* what;
        std::function<LONG()> run;
        LONG expected;
    };
    // The order matters, as each step works on what the earlier ones left. The deep keys go before
    // the enumeration, so that Software is the only key at index 0. Its 8 letters and the NUL make
    // the 9 that the short name buffer is told. `held` must stay open past the deletion of its
    // key, to get ERROR_KEY_DELETED, and is closed near the end, where the second close finds the
    // handle invalid.
    const std::vector<Step> steps = {
        {"value in another case", [&] { size = sizeof buffer; return RegQueryValueEx(held, "NAME", nullptr, &type, buffer, &size); }, ERROR_SUCCESS},
        {"missing value", [&] { return RegQueryValueEx(held, "other", nullptr, &type, nullptr, &size); }, ERROR_FILE_NOT_FOUND},
        {"missing key", [&] { HKEY k; return Open(HKEY_CURRENT_USER, "Software\\Nobody", KEY_READ, &k); }, ERROR_FILE_NOT_FOUND},
        {"bad path", [&] { HKEY k; return Open(HKEY_CURRENT_USER, "Software\\\\Acme", KEY_READ, &k); }, ERROR_BAD_PATHNAME},
        {"key as deep as keys go", [&] { return create(levels(kMaxKeyDepth)); }, ERROR_SUCCESS},
        {"it reads back from the hive", [&] { return Exists(HKEY_CURRENT_USER, levels(kMaxKeyDepth).c_str()) ? 0 : -1; }, ERROR_SUCCESS},
        {"one level deeper", [&] { return create(levels(kMaxKeyDepth + 1)); }, ERROR_BAD_PATHNAME},
        {"remove the deep keys", [&] { return SHDeleteKey(HKEY_CURRENT_USER, "d"); }, ERROR_SUCCESS},
        {"key name keeps its case", [&] { size = sizeof name; LONG e = RegEnumKeyEx(HKEY_CURRENT_USER, 0, name, &size, nullptr, nullptr, nullptr, nullptr); return e == ERROR_SUCCESS && std::string(name) == "Software" ? e : -1; }, ERROR_SUCCESS},
        {"value name keeps its case", [&] { size = sizeof name; LONG e = RegEnumValue(held, 0, name, &size, nullptr, nullptr, nullptr, nullptr); return e == ERROR_SUCCESS && std::string(name) == "Name" && size == 4 ? e : -1; }, ERROR_SUCCESS},
        {"enumeration ends", [&] { size = sizeof name; return RegEnumValue(held, 1, name, &size, nullptr, nullptr, nullptr, nullptr); }, ERROR_NO_MORE_ITEMS},
        {"short name buffer", [&] { size = 4; LONG e = RegEnumKeyEx(HKEY_CURRENT_USER, 0, name, &size, nullptr, nullptr, nullptr, nullptr); return e == ERROR_MORE_DATA && size == 9 ? e : -1; }, ERROR_MORE_DATA},
        {"delete key with sub keys", [&] { return RegDeleteKey(HKEY_CURRENT_USER, "Software\\Acme"); }, ERROR_ACCESS_DENIED},
        {"it is still there", [&] { return Exists(HKEY_CURRENT_USER, "Software\\Acme\\Tool") ? 0 : -1; }, ERROR_SUCCESS},
        {"delete missing key", [&] { return RegDeleteKey(HKEY_CURRENT_USER, "Software\\Nobody"); }, ERROR_FILE_NOT_FOUND},
        {"delete value", [&] { return RegDeleteValue(held, "name"); }, ERROR_SUCCESS},
        {"deleted value", [&] { return RegDeleteValue(held, "name"); }, ERROR_FILE_NOT_FOUND},
        {"delete key without sub keys", [&] { return RegDeleteKey(HKEY_CURRENT_USER, "Software\\Acme\\TOOL"); }, ERROR_SUCCESS},
        {"open handle of a deleted key", [&] { return Set(held, "v", REG_DWORD, {1, 0, 0, 0}); }, ERROR_KEY_DELETED},
        {"tree for the tree delete", [&] { RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\Tree\\A\\B")); RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\Tree\\C")); return Set(HKEY_CURRENT_USER, "top", REG_SZ, Text("keep")); }, ERROR_SUCCESS},
        {"tree delete", [&] { return SHDeleteKey(HKEY_CURRENT_USER, "software\\tree"); }, ERROR_SUCCESS},
        {"tree is gone", [&] { return Exists(HKEY_CURRENT_USER, "Software\\Tree\\A") || Exists(HKEY_CURRENT_USER, "Software\\Tree") ? -1 : 0; }, ERROR_SUCCESS},
        {"its neighbours stay", [&] { return RegQueryValueEx(HKEY_CURRENT_USER, "TOP", nullptr, &type, nullptr, &size); }, ERROR_SUCCESS},
        {"a root stays", [&] { return SHDeleteKey(HKEY_CURRENT_USER, ""); }, ERROR_ACCESS_DENIED},
        {"closed handle", [&] { RegCloseKey(held); return RegCloseKey(held); }, ERROR_INVALID_HANDLE},
        {"read-only handle", [&] { HKEY k; Open(HKEY_CURRENT_USER, "Software", KEY_READ, &k); LONG e = Set(k, "v", REG_DWORD, {1, 0, 0, 0}); RegCloseKey(k); return e; }, ERROR_ACCESS_DENIED},
    };
    // EXPECT lets the later steps run after a failure. As they build on each other, the first one
    // reported is the one to look at.
    for (const Step& step : steps) {
        EXPECT_EQ(step.run(), step.expected) << step.what;
    }
}

// A short buffer gets the size needed and is left alone; strings always come
// back terminated within the caller's size.
TEST_F(RegistryTest, ShortBufferAnswersMoreData) {
    // "text" is stored as six bytes and "bare" as five without the NUL, yet both need a buffer of
    // six.
    ASSERT_EQ(Set(HKEY_CURRENT_USER, "text", REG_SZ, Text("hello")), ERROR_SUCCESS);
    ASSERT_EQ(Set(HKEY_CURRENT_USER, "bare", REG_SZ, Text("hello", false)), ERROR_SUCCESS);
    struct Case {
        const char* name;
        DWORD given;
        LONG expected;
        DWORD sizeAfter;
    };
    // "bare" with 5 is the edge: the stored bytes would fit but their NUL would not. "bare" with 0
    // has a real buffer, so it is a short read and not a size query, which takes null data and
    // succeeds.
    for (const Case& c : {Case{"text", 5, ERROR_MORE_DATA, 6}, Case{"text", 6, ERROR_SUCCESS, 6},
                          Case{"bare", 5, ERROR_MORE_DATA, 6}, Case{"bare", 6, ERROR_SUCCESS, 6},
                          Case{"bare", 0, ERROR_MORE_DATA, 6}}) {
        char buffer[16];
        // The filling shows whether a refused read wrote anything. After a successful one it
        // leaves no stray zero, so the comparison with "hello" passes only if the call itself
        // wrote the NUL.
        memset(buffer, 'x', sizeof buffer);
        DWORD size = c.given;
        EXPECT_EQ(RegQueryValueEx(HKEY_CURRENT_USER, c.name, nullptr, nullptr,
                                  reinterpret_cast<BYTE*>(buffer), &size),
                  c.expected)
            << c.name << " " << c.given;
        EXPECT_EQ(size, c.sizeAfter) << c.name << " " << c.given;
        if (c.expected == ERROR_SUCCESS) {
            EXPECT_STREQ(buffer, "hello");
        } else {
            EXPECT_EQ(buffer[0], 'x') << "a refused read wrote into the buffer";
        }
    }
    // The stored bytes stay as given: five without a NUL.
    EXPECT_NE(ReadFile(UserHive()).find("\"bare\"=hex(1):68,65,6c,6c,6f\n"), std::string::npos);
}

// A hive that does not parse is refused by every call and never rewritten.
TEST_F(RegistryTest, MalformedHiveIsRefusedAndKept) {
    // The header, the key and the first value are well formed. One bad dword must be enough to
    // refuse the whole hive, even for calls that never name that value.
    const std::string broken =
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n"
        "\"good\"=dword:00000001\n\"bad\"=dword:xyz\n";
    WriteFile(UserHive(), broken);
    HKEY key = nullptr;
    DWORD size = 0;
    EXPECT_EQ(Open(HKEY_CURRENT_USER, "Software", KEY_READ, &key), ERROR_REGISTRY_CORRUPT);
    // A predefined key needs no opening, so this reaches the hive file through the query itself.
    EXPECT_EQ(RegQueryValueEx(HKEY_CURRENT_USER, "x", nullptr, nullptr, nullptr, &size),
              ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(Set(HKEY_CURRENT_USER, "x", REG_DWORD, {1, 0, 0, 0}), ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                             &key, nullptr),
              ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(SHDeleteKey(HKEY_CURRENT_USER, "Software"), ERROR_REGISTRY_CORRUPT);
    // Compared after the set, the create and the delete, since each of these would have replaced
    // the file had it gone ahead.
    EXPECT_EQ(ReadFile(UserHive()), broken);

    // Other lines that are not of the format.
    for (const char* text : {"", "[HKEY_CURRENT_USER]\n",
                             "Windows Registry Editor Version 5.00\n\"v\"=\"before any key\"\n",
                             "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\X]\n",
                             "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER]\n\"v\"=\"open\n",
                             "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER]\n\"v\"=hex:01,\\\n"}) {
        // Each text breaks one rule: an empty file, a missing header, a value before any key, a
        // key of the other hive, a string without its closing quote, and a hex list whose
        // continued line never comes.
        WriteFile(UserHive(), text);
        EXPECT_EQ(RegQueryValueEx(HKEY_CURRENT_USER, "v", nullptr, nullptr, nullptr, &size),
                  ERROR_REGISTRY_CORRUPT)
            << text;
    }
    // A key deeper than any key may be.
    std::string deep = "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER";
    // The loop runs to kMaxKeyDepth inclusive and so writes one level too many, the same limit
    // that creating a key meets in OperationsTable.
    for (size_t i = 0; i <= kMaxKeyDepth; ++i) {
        deep += "\\d";
    }
    WriteFile(UserHive(), deep + "]\n");
    EXPECT_EQ(RegQueryValueEx(HKEY_CURRENT_USER, "v", nullptr, nullptr, nullptr, &size),
              ERROR_REGISTRY_CORRUPT);
}

// A hive that is no regular file is refused at once: a FIFO as a hive that
// cannot be read (opened, it would wait for a writer for ever), a folder as
// a damaged one. Neither is replaced.
TEST_F(RegistryTest, AHiveThatIsNoRegularFileIsRefusedAtOnce) {
    // The user hive comes twice, as a FIFO and as a folder, because the two give different errors.
    const struct {
        HKEY root;
        std::string file;
        bool fifo;
        LONG expected;
    } cases[] = {
        {HKEY_CURRENT_USER, UserHive(), true, ERROR_REGISTRY_IO_FAILED},
        {HKEY_LOCAL_MACHINE, MachineHive(), true, ERROR_REGISTRY_IO_FAILED},
        {HKEY_CURRENT_USER, UserHive(), false, ERROR_REGISTRY_CORRUPT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + (c.fifo ? " FIFO" : " folder"));
        // Clears what stands at the path, then makes the hive folder, which a fresh fixture does
        // not have yet. Without either, mkfifo or mkdir would fail.
        std::filesystem::remove_all(c.file);
        std::filesystem::create_directories(std::filesystem::path(c.file).parent_path());
        ASSERT_EQ(c.fifo ? mkfifo(c.file.c_str(), 0600) : mkdir(c.file.c_str(), 0700), 0);
        HKEY key = nullptr;
        DWORD size = 0;
        EXPECT_EQ(Open(c.root, "Software", KEY_READ, &key), c.expected);
        EXPECT_EQ(RegQueryValueEx(c.root, "x", nullptr, nullptr, nullptr, &size), c.expected);
        EXPECT_EQ(Set(c.root, "x", REG_DWORD, {1, 0, 0, 0}), c.expected);
        // lstat looks at the entry without opening it; reading the FIFO back here would block the
        // test itself.
        struct stat st {};
        ASSERT_EQ(lstat(c.file.c_str(), &st), 0);
        EXPECT_EQ(c.fifo ? S_ISFIFO(st.st_mode) : S_ISDIR(st.st_mode), true);
        std::filesystem::remove_all(c.file);
    }
}

// A damaged hive is set aside under its back-up name (an earlier back-up
// gives way), and the next change starts a new hive; one that is sound,
// missing or only unreadable stays where it is.
TEST_F(RegistryTest, ADamagedHiveIsSetAsideAndTheNextChangeStartsANewOne) {
    // The back-up lies beside the hive under a fixed name, so there is at most one, and a second
    // damage replaces the first.
    const std::string backup = UserHive() + ".damaged";
    const struct {
        const char* name;
        std::function<void()> make;
        bool damaged;
        const char* reason;
    } cases[] = {
        {"text of another kind", [&] { WriteFile(UserHive(), "[options]\nwidth=3\n"); }, true,
         "it is not a registry file of this program"},
        {"a folder", [&] { std::filesystem::create_directories(UserHive() + "/inside"); }, true,
         "it is a folder"},
        {"sound", [&] { RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\Kept")); }, false, ""},
        {"missing", [] {}, false, ""},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(UserHive().c_str(), 0600), 0); }, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an emptied folder with only an old back-up in it. That file must
        // give way when the hive is damaged and stay unchanged when it is not. For the folder case
        // it has to be cleared first, as a rename cannot put a folder over a file.
        std::filesystem::remove_all(userDir_);
        std::filesystem::create_directories(userDir_);
        WriteFile(backup, "an earlier damage\n");
        c.make();
        // Zeroed, so that in the "missing" case, where lstat fails, both inode numbers stay 0 and
        // still compare equal.
        struct stat before {};
        const bool existed = lstat(UserHive().c_str(), &before) == 0;
        const DamagedHive found = SetAsideDamagedHive(Hive::User);
        EXPECT_EQ(found.damaged, c.damaged);
        EXPECT_EQ(found.reason, c.reason);
        EXPECT_EQ(found.file, UserHive());
        struct stat after {};
        if (!c.damaged) {
            EXPECT_EQ(found.keptAs, "");
            EXPECT_EQ(lstat(UserHive().c_str(), &after) == 0, existed);
            // An equal inode number means the very same file is still there, not a copy written in
            // its place.
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(ReadFile(backup), "an earlier damage\n");
            continue;
        }
        EXPECT_EQ(found.keptAs, backup);
        ASSERT_EQ(lstat(backup.c_str(), &after), 0);
        // The back-up carries the inode of the damaged hive: it was moved as it was, not copied.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_FALSE(std::filesystem::exists(UserHive()));
        // With the damaged hive out of the way, a set succeeds again and creates the file anew.
        EXPECT_EQ(Set(HKEY_CURRENT_USER, "fresh", REG_DWORD, {7, 0, 0, 0}), ERROR_SUCCESS);
        DWORD type = 0;
        Bytes data;
        EXPECT_EQ(Get(HKEY_CURRENT_USER, "fresh", type, data), ERROR_SUCCESS);
        EXPECT_EQ(data, (Bytes{7, 0, 0, 0}));
    }
}

// A hive kept as a link (a dotfile manager's) is written where the link
// points, the link kept: the settings are the user's own file.
TEST_F(RegistryTest, AHiveKeptAsALinkIsWrittenWhereItPoints) {
    const struct {
        HKEY root;
        std::string hive;
    } cases[] = {{HKEY_CURRENT_USER, UserHive()}, {HKEY_LOCAL_MACHINE, MachineHive()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hive);
        const std::string kept = dir_ + "/dotfiles/" + std::filesystem::path(c.hive).filename().string();
        // The hive is first written by the registry itself, so the file moved behind the link is
        // sound and holds a key to look for afterwards.
        RegCloseKey(Create(c.root, "Software\\Before"));
        WriteFile(kept, ReadFile(c.hive));
        std::filesystem::remove(c.hive);
        // The target is relative and counts from the link's own folder: from user/user.reg it
        // leads to dotfiles/user.reg. Resolving it against the working folder would miss it.
        ASSERT_EQ(symlink(("../dotfiles/" + std::filesystem::path(kept).filename().string()).c_str(),
                          c.hive.c_str()),
                  0);

        EXPECT_EQ(Set(c.root, "after", REG_DWORD, {5, 0, 0, 0}), ERROR_SUCCESS);
        // Replacing the file at the hive's own path would turn the link into a plain file and
        // leave the kept one out of date, so both the link and the target's text are checked.
        EXPECT_TRUE(std::filesystem::is_symlink(c.hive));
        EXPECT_NE(ReadFile(kept).find("\"after\"=dword:00000005"), std::string::npos);
        DWORD type = 0;
        Bytes data;
        EXPECT_EQ(Get(c.root, "after", type, data), ERROR_SUCCESS);
        // The key from before the link shows that the change started from the linked content and
        // not from an empty hive.
        EXPECT_TRUE(Exists(c.root, "Software\\Before"));
        for (const auto& entry : std::filesystem::directory_iterator(dir_ + "/dotfiles"))
            EXPECT_NE(entry.path().filename().string()[0], '.');  // no temporary file stays
    }
}

// A new machine hive holds the codec manager's keys; HKEY_CLASSES_ROOT is
// its SOFTWARE\Classes.
TEST_F(RegistryTest, MachineHiveAndClassesRoot) {
    // Nothing has been created yet in this test, so these keys come from the store itself on first
    // use of a missing machine hive.
    EXPECT_TRUE(Exists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Drivers32"));
    EXPECT_TRUE(Exists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\drivers.desc"));
    EXPECT_FALSE(Exists(HKEY_CLASSES_ROOT, ".pvf"));
    RegCloseKey(Create(HKEY_CLASSES_ROOT, ".pvf"));
    // Made through one root and found through the other in another case, which shows that both
    // lead to the same key. The check below makes sure that it did not go to the user hive.
    EXPECT_TRUE(Exists(HKEY_LOCAL_MACHINE, "Software\\Classes\\.PVF"));
    EXPECT_FALSE(Exists(HKEY_CURRENT_USER, "Software\\Classes\\.pvf"));
}

// Two processes of 500 writes each into one key leave all 1000 values.
TEST_F(RegistryTest, TwoWritersLoseNothing) {
    // The key exists before the fork, so both children open the same one and compete only over its
    // values.
    RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\Race"));
    constexpr int kWrites = 500;
    pid_t children[2];
    for (int k = 0; k < 2; ++k) {
        children[k] = fork();
        ASSERT_GE(children[k], 0);
        // The child uses no test assertions, whose results would be lost with its process. It
        // counts failed calls and hands the outcome over as its exit code.
        if (children[k] == 0) {
            HKEY key = nullptr;
            int failures = RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Race", 0, KEY_ALL_ACCESS, &key) != 0;
            for (int i = 0; i < kWrites; ++i) {
                // Names carry the child's number, w0_0 to w1_499, so the two never write the same
                // value and any shortfall is a lost write.
                std::string name = "w" + std::to_string(k) + "_" + std::to_string(i);
                DWORD value = static_cast<DWORD>(i);
                failures += RegSetValueEx(key, name.c_str(), 0, REG_DWORD,
                                          reinterpret_cast<BYTE*>(&value), 4) != ERROR_SUCCESS;
            }
            // _exit ends the child at once. If it ran on, it would go through the rest of the test
            // and TearDown, and remove the folder its sibling and parent still use.
            _exit(failures == 0 ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child killed by a signal has no exit code, so WIFEXITED is asked first.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    HKEY key = nullptr;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, "Software\\Race", KEY_READ, &key), ERROR_SUCCESS);
    std::set<std::string> names;
    char name[32];
    DWORD size = sizeof name;
    for (DWORD i = 0; RegEnumValue(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS; ++i) {
        names.insert(name);
        // The call has put the name's length into `size`. Left at 6 after w0_499, it would be too
        // small for the next name of that length, which needs 7 with its NUL, and the loop would
        // end early.
        size = sizeof name;
    }
    RegCloseKey(key);
    // Distinct names are counted: 2 times 500 makes 1000, and a value listed twice cannot hide a
    // lost one.
    EXPECT_EQ(names.size(), 2u * kWrites);
    EXPECT_TRUE(names.count("w0_499") && names.count("w1_0"));
}

// Full access to a key of a hive the user cannot write is refused; reading
// still works.
TEST_F(RegistryTest, ReadOnlyHiveDeniesFullAccess) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root may write anywhere";
    }
    // Made while the folder can still be written, so the refusals below are about access and not
    // about a missing key or hive.
    RegCloseKey(Create(HKEY_LOCAL_MACHINE, "Software\\Vendor"));
    // Only the folder loses its write right, not the file. A change replaces the file whole, and
    // that needs to create an entry in the folder. TearDown gives the right back before it removes
    // everything.
    ASSERT_EQ(chmod(machineDir_.c_str(), 0555), 0);
    const std::string before = ReadFile(MachineHive());
    HKEY key = nullptr;
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "Software\\Vendor", KEY_ALL_ACCESS, &key), ERROR_ACCESS_DENIED);
    EXPECT_EQ(key, nullptr);
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "Software\\Vendor", KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    // The predefined key was never opened with an access to be checked, so the write itself has to
    // be refused.
    EXPECT_EQ(Set(HKEY_LOCAL_MACHINE, "v", REG_DWORD, {1, 0, 0, 0}), ERROR_ACCESS_DENIED);
    EXPECT_EQ(ReadFile(MachineHive()), before);
}

// An independent reader (Python) finds in the file the values that were set.
TEST_F(RegistryTest, PythonReaderSeesTheValues) {
    struct Case {
        const char* key;
        const char* name;
        DWORD type;
        Bytes data;
    };
    // A hundred bytes of hex are too long for one line of the regedit style, so the reader has to
    // join continued lines.
    Bytes big(100, 0xAB);
    const std::vector<Case> cases = {
        {"Software\\A \"quoted\" key", "path", REG_SZ, Text("C:\\x\\\"y\"")},
        {"Software\\A \"quoted\" key", "", REG_SZ, Text("default")},
        {"Software\\A \"quoted\" key", "back\\slash \"name\"", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
        {"Software\\B", "multi", REG_MULTI_SZ, {'a', 0, 0}},
        {"Software\\B", "quad", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"Software\\B", "wrapped", REG_BINARY, big},
        {"Software\\B", "line", REG_SZ, Text("one\ntwo")},
        {"Software\\B", "\xC3\xA9t\xC3\xA9", REG_SZ, Text("\xE2\x82\xAC")},
    };
    // Sets, because the reader may list the values in another order than they were written.
    std::set<std::string> expected;
    for (const Case& c : cases) {
        HKEY key = Create(HKEY_CURRENT_USER, c.key);
        ASSERT_EQ(Set(key, c.name, c.type, c.data), ERROR_SUCCESS);
        RegCloseKey(key);
        // Data is compared as hex, which keeps the line break inside "line" from splitting the
        // reader's output.
        std::string hex;
        char digits[4];
        for (BYTE b : c.data) {
            snprintf(digits, sizeof digits, "%02x", b);
            hex += digits;
        }
        // One line for each value, as key, name, type number and bytes:
        // HKEY_CURRENT_USER\Software\B|multi|7|610000. The default value leaves its name empty, so
        // two bars meet.
        expected.insert(std::string("HKEY_CURRENT_USER\\") + c.key + "|" + c.name + "|" +
                        std::to_string(c.type) + "|" + hex);
    }
    std::string command = "python3 " PV_TEST_DATA_DIR "/read_hive.py " + UserHive();
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> seen;
    char line[4096];
    while (fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        // fgets keeps the line break, which the expected lines do not have.
        if (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        seen.insert(text);
    }
    // pclose gives the reader's exit status, so a script that fails or cannot start is reported as
    // such before the values are compared.
    ASSERT_EQ(pclose(pipe), 0);
    EXPECT_EQ(seen, expected);
}

}  // namespace
