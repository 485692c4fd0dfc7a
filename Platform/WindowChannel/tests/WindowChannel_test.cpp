/*
 * Runs owners and senders of a window channel against real lock files and sockets in a temporary
 * folder. Owner and sender mostly share the test process, with the channel's own thread receiving
 * and an inbox passing its records to the test thread. Environment variables steer the folder
 * choice, so both sides must see the same values during a test. The tests that need a second user
 * are skipped unless run as root.
 */
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <mutex>

#include "FileChangeNotice.h"
#include "WindowChannel.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kClass = "GreenroomKit Class";

// A private runtime folder of the test's own, as $XDG_RUNTIME_DIR.
class WindowChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp creates the folder with mode 0700, which is what the channel demands of a
        // runtime folder.
        char pattern[] = "/tmp/pvchannelXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
        // The fallback folder lands in the test's folder too, so tests that make the runtime
        // folder unusable stay inside what TearDown removes.
        setenv("TMPDIR", folder_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_RUNTIME_DIR");
        unsetenv("TMPDIR");
        fs::remove_all(folder_);
    }
    // Builds the name separately from the channel's code, so a change to the naming there shows up
    // as a failure here.
    std::string SocketPath() const { return folder_ + "/" + kClass + "-" + std::to_string(geteuid()); }

    std::string folder_;
};

// Collects what the channel hands on.
struct Inbox {
    // Guards records, which the channel's thread appends to while the test thread waits or reads.
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<WindowChannelRecord> records;

    WindowChannel::Handler Handler() {
        return [this](WindowChannelRecord record) {
            std::lock_guard lock(mutex);
            records.push_back(std::move(record));
            arrived.notify_all();
        };
    }
    bool WaitFor(size_t count) {
        std::unique_lock lock(mutex);
        // The condition is checked before waiting, so a record that came earlier is not missed.
        // After 30 seconds without enough records the result is false, and the test fails rather
        // than hangs.
        return arrived.wait_for(lock, std::chrono::seconds(30),
                                [&] { return records.size() >= count; });
    }
};

TEST_F(WindowChannelTest, OneOwnerAtATimeAndTheClaimPassesOnAfterClose) {
    // flock locks belong to the opened file, not to the process, so two channels in one process
    // compete as two programs would.
    WindowChannel first(kClass), second(kClass);
    EXPECT_EQ(first.TakeClaim(), WindowChannel::Claim::Owner);
    EXPECT_EQ(second.TakeClaim(), WindowChannel::Claim::Running);
    // Closing the descriptor gives up the lock; the lock file itself stays and is opened again by
    // the second claim.
    first.Close();
    EXPECT_EQ(second.TakeClaim(), WindowChannel::Claim::Owner);
}

TEST_F(WindowChannelTest, TwoStartsAtOnceNeverBothOwn) {
    for (int round = 0; round < 20; ++round) {
        // Both channels live until the round ends, so the winner still holds the lock when the
        // loser tries. Their destructors then free it for the next round.
        WindowChannel a(kClass), b(kClass);
        auto claimA = std::async(std::launch::async, [&] { return a.TakeClaim(); });
        auto claimB = std::async(std::launch::async, [&] { return b.TakeClaim(); });
        // Each comparison counts as 0 or 1, so the sum is the number of owners; 0 would be as
        // wrong as 2.
        const int owners = (claimA.get() == WindowChannel::Claim::Owner) +
                           (claimB.get() == WindowChannel::Claim::Owner);
        ASSERT_EQ(owners, 1) << "round " << round;
    }
}

TEST_F(WindowChannelTest, RecordsAreAnsweredAndHandedOnByKind) {
    WindowChannel owner(kClass);
    ASSERT_EQ(owner.TakeClaim(), WindowChannel::Claim::Owner);
    Inbox inbox;
    // The owner's check refuses records of 99 bytes.
    ASSERT_TRUE(owner.Listen(inbox.Handler(), [](const WindowChannelRecord& r) { return r.data.size() != 99; }));
    EXPECT_EQ((fs::status(SocketPath()).permissions() & fs::perms::others_all), fs::perms::none);

    const std::string notice = WriteFileChangeNotice({"/home/a/x.pvp", 0, 1});
    // The first three records are to be handed on and the last three refused. The 99 and 100 byte
    // records differ only in what the check says, and the last is 4097 bytes, one over the limit.
    const struct {
        std::string record;
        bool handedOn;
        bool activate;
    } cases[] = {
        {notice, true, false},
        {std::string(kActivateRecord), true, true},
        {std::string(100, 'x'), true, false},
        {std::string(99, 'x'), false, false},                  // refused by the check
        {std::string(), false, false},                         // refused: empty
        {std::string(kMaxRecordSize + 1, 'x'), false, false},  // refused: too long
    };
    size_t expected = 0;
    for (const auto& c : cases) {
        // Starts as neither reply value, so a reply that was not stored cannot pass for one.
        int32_t reply = -1;
        // Send reports whether an answer came, so it is true for refused records as well.
        EXPECT_TRUE(WindowChannel::Send(kClass, c.record, 2000, &reply)) << c.record.size();
        EXPECT_EQ(reply, c.handedOn ? kChannelReplyTaken : kChannelReplyRefused) << c.record.size();
        if (!c.handedOn) continue;
        // The reply goes out before the handler runs, so the record may not be in the inbox yet
        // when Send returns.
        ASSERT_TRUE(inbox.WaitFor(++expected));
        std::lock_guard lock(inbox.mutex);
        const WindowChannelRecord& got = inbox.records.back();
        EXPECT_EQ(got.activate, c.activate);
        if (!c.activate) {
            EXPECT_EQ(std::string(got.data.begin(), got.data.end()), c.record);
        }
    }
    // Close joins the channel's thread, so no handler can run after it. The count of 3 below
    // therefore also shows that no refused record was handed on late.
    owner.Close();
    EXPECT_EQ(inbox.records.size(), expected);
    EXPECT_FALSE(fs::exists(SocketPath()));
    EXPECT_FALSE(WindowChannel::Send(kClass, notice, 500));
}

TEST_F(WindowChannelTest, TheSenderHasItsReplyBeforeTheWorkIsDone) {
    WindowChannel owner(kClass);
    ASSERT_EQ(owner.TakeClaim(), WindowChannel::Claim::Owner);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> working{false};
    // The handler blocks until the test releases it. If the reply came only after the handler,
    // Send would run out its 2 seconds and return false.
    ASSERT_TRUE(owner.Listen([&](WindowChannelRecord) {
        working = true;
        released.wait();
    }));
    EXPECT_TRUE(WindowChannel::Send(kClass, std::string(kActivateRecord), 2000));
    // Must come before Close, which joins the thread this handler is holding.
    release.set_value();
    owner.Close();
    EXPECT_TRUE(working);
}

TEST_F(WindowChannelTest, ConnectionsThatSendNothingHoldUpNoOther) {
    WindowChannel owner(kClass);
    ASSERT_EQ(owner.TakeClaim(), WindowChannel::Claim::Owner);
    Inbox inbox;
    ASSERT_TRUE(owner.Listen(inbox.Handler()));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path is at most 50 characters (20 for the folder, 1 slash, 18 for the class, 1 dash, 10
    // for the uid), well within sun_path.
    std::strcpy(address.sun_path, SocketPath().c_str());
    std::vector<int> idle;
    // 30 stays under the 64 connections that may wait at once, so none is dropped to make room.
    // Served one after another at a second each, they would take 30 seconds, past the 10 that Send
    // waits below.
    for (int i = 0; i < 30; ++i) {
        // Non-blocking, so a full listen queue would fail the connect at once instead of stalling
        // the test.
        const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK, 0);
        ASSERT_GE(fd, 0);
        idle.push_back(fd);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << i << ": " << strerror(errno);
    }
    // A second start's activation is answered while they all say nothing;
    // a bound that only a fault reaches, as each idle one alone may take a second.
    int32_t reply = -1;
    EXPECT_TRUE(WindowChannel::Send(kClass, std::string(kActivateRecord), 10000, &reply));
    EXPECT_EQ(reply, kChannelReplyTaken);
    EXPECT_TRUE(inbox.WaitFor(1));
    for (int fd : idle) close(fd);
}

TEST_F(WindowChannelTest, ACrashedOwnersSocketIsReplaced) {
    // What a crash leaves: the socket file, bound by nobody.
    {
        const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, SocketPath().c_str());
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // Closing a bound socket does not remove its file, which is the state the test needs.
        close(fd);
    }
    ASSERT_TRUE(fs::is_socket(SocketPath()));
    // With nobody listening the connect itself is refused, so this does not wait for the timeout.
    EXPECT_FALSE(WindowChannel::Send(kClass, std::string(kActivateRecord), 500));
    WindowChannel owner(kClass);
    ASSERT_EQ(owner.TakeClaim(), WindowChannel::Claim::Owner);
    Inbox inbox;
    // Binding to an existing name fails, so this succeeds only because Listen removes the old file
    // first.
    ASSERT_TRUE(owner.Listen(inbox.Handler()));
    EXPECT_TRUE(WindowChannel::Send(kClass, std::string(kActivateRecord), 2000));
    EXPECT_TRUE(inbox.WaitFor(1));
}

TEST_F(WindowChannelTest, AnotherUsersRecordIsAnsweredAndDropped) {
    if (geteuid() != 0) GTEST_SKIP() << "needs to act as another user";
    WindowChannel owner(kClass);
    ASSERT_EQ(owner.TakeClaim(), WindowChannel::Claim::Owner);
    Inbox inbox;
    ASSERT_TRUE(owner.Listen(inbox.Handler()));
    // Taken before the fork because the name contains the effective uid, which the child is about
    // to change.
    const std::string path = SocketPath();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit on each path, so it runs neither the rest of the test nor the
    // destructors of its copies of the owner and the fixture. The codes 2, 3 and 4 tell which step
    // failed.
    if (child == 0) {
        // Another user to the socket's peer check, still the owner to the
        // folder: the effective id is nobody's, the file-system id root's.
        if (setresuid(65534, 65534, 0) != 0) _exit(2);
        setfsuid(0);
        const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path.c_str());
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(3);
        const std::string record = WriteFileChangeNotice({"/a.hap", 2, 0});
        if (send(fd, record.data(), record.size(), 0) != static_cast<ssize_t>(record.size())) _exit(4);
        // Prefilled with ones so that the last byte turns 0 only if a reply was received: refused
        // is 1, sent as the bytes 1, 0, 0, 0.
        uint8_t reply[4] = {1, 1, 1, 1};
        _exit(recv(fd, reply, 4, 0) == 4 && reply[0] == kChannelReplyRefused && reply[3] == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The owner's own record still arrives, and alone.
    EXPECT_TRUE(WindowChannel::Send(kClass, std::string(kActivateRecord), 2000));
    ASSERT_TRUE(inbox.WaitFor(1));
    // Joining the thread first makes the count final, so a record of the other user handed on late
    // would be seen.
    owner.Close();
    ASSERT_EQ(inbox.records.size(), 1u);
    EXPECT_TRUE(inbox.records[0].activate);
}

TEST_F(WindowChannelTest, OnlyAPrivateFolderOfTheUserIsUsed) {
    const std::string uid = std::to_string(geteuid());
    const std::string ours = folder_ + "/PuppetVoice-" + uid;
    const std::string cache = folder_ + "/cache";
    const std::string cached = cache + "/PuppetVoice-" + uid;
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    // A runtime folder that others may enter is passed over for our own.
    const std::string open = folder_ + "/open";
    ASSERT_EQ(mkdir(open.c_str(), 0755), 0);
    // mkdir's mode is reduced by the umask, and under 077 the folder would come out private; chmod
    // sets the mode exactly.
    chmod(open.c_str(), 0755);
    setenv("XDG_RUNTIME_DIR", open.c_str(), 1);
    // Not empty, so the next check shows that the call clears it.
    std::string refused = "x";
    EXPECT_EQ(WindowChannelFolder(&refused), ours);
    EXPECT_EQ(refused, "");
    EXPECT_EQ(fs::status(ours).permissions() & fs::perms::all, fs::perms::owner_all);
    // Ours opened up, or replaced by a link, is passed over, and said to be,
    // for a folder in the user's cache folder.
    chmod(ours.c_str(), 0755);
    EXPECT_EQ(WindowChannelFolder(&refused), cached);
    EXPECT_EQ(refused, ours);
    EXPECT_EQ(fs::status(cached).permissions() & fs::perms::all, fs::perms::owner_all);
    fs::remove(ours);
    // The folder check uses lstat, which sees the link itself, so a link is refused whatever it
    // points to.
    fs::create_directory_symlink(open, ours);
    EXPECT_EQ(WindowChannelFolder(&refused), cached);
    EXPECT_EQ(refused, ours);
    // With that one not private either, there is none.
    chmod(cached.c_str(), 0755);
    EXPECT_EQ(WindowChannelFolder(), std::nullopt);
    unsetenv("XDG_RUNTIME_DIR");
    // TMPDIR still leads to the link and the cache folder is still open to others, so the claim
    // finds no folder for its lock.
    EXPECT_EQ(WindowChannel(kClass).TakeClaim(), WindowChannel::Claim::Failed);
    // TearDown does not reset this variable, so the test does it.
    unsetenv("XDG_CACHE_HOME");
}

// Without a runtime folder, another user who made the shared folder first
// keeps no instance from its lock and its socket: they move to the user's
// cache folder, where the next start finds them.
TEST_F(WindowChannelTest, ASharedFolderTakenByAnotherUserMovesTheChannel) {
    if (geteuid() != 0) GTEST_SKIP() << "needs to make a folder of another user";
    const std::string taken = folder_ + "/PuppetVoice-" + std::to_string(geteuid());
    ASSERT_EQ(mkdir(taken.c_str(), 0700), 0);
    // The mode stays 0700, so the owner is the only thing that makes this folder unacceptable.
    ASSERT_EQ(chown(taken.c_str(), 65534, 65534), 0);
    unsetenv("XDG_RUNTIME_DIR");
    const std::string cache = folder_ + "/cache";
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);

    WindowChannel first(kClass), second(kClass);
    ASSERT_EQ(first.TakeClaim(), WindowChannel::Claim::Owner);
    EXPECT_EQ(first.RefusedFolder(), taken);
    // A search limited to position 0 gives 0 only when the path begins with the cache folder.
    EXPECT_EQ(first.SocketPath().rfind(cache + "/", 0), 0u) << first.SocketPath();
    Inbox inbox;
    ASSERT_TRUE(first.Listen(inbox.Handler()));
    // The second channel works out the folder for itself and must reach the same lock file; in
    // another folder it would become an owner too.
    EXPECT_EQ(second.TakeClaim(), WindowChannel::Claim::Running);
    EXPECT_TRUE(WindowChannel::Send(kClass, std::string(kActivateRecord), 2000));
    EXPECT_TRUE(inbox.WaitFor(1));
    // Neither the lock file nor the socket was put in the other user's folder.
    EXPECT_TRUE(fs::is_empty(taken));
    first.Close();
    unsetenv("XDG_CACHE_HOME");
}

}  // namespace
