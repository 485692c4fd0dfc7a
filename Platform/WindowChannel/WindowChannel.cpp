#include "WindowChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "ByteOrder.h"

namespace {

// How long a connection may take to deliver its record. Connections wait
// side by side: one that sends nothing holds up no other.
constexpr auto kRecordWait = std::chrono::milliseconds(1000);
// Connections waiting for their record at once; a further one drops the
// oldest.
constexpr size_t kMaxWaitingConnections = 64;
// Connections the kernel queues before they are accepted.
constexpr int kListenBacklog = 128;

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// A real folder (not a link) of this user that nobody else may enter.
bool IsPrivateFolder(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

std::string ChannelName(const std::string& className) {
    return className + "-" + std::to_string(geteuid());
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

using Clock = std::chrono::steady_clock;

// A connection accepted, waiting for its record.
struct Waiting {
    int fd;
    Clock::time_point deadline;
};

bool WaitReadable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    int r;
    do {
        r = poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

// The user's own folder `base` + "/PuppetVoice-<uid>", made 0700 when
// missing; nothing when what stands there is not a private folder of ours.
std::optional<std::string> PrivateFolderIn(const std::string& base) {
    const std::string folder = base + "/PuppetVoice-" + std::to_string(geteuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    if (!IsPrivateFolder(folder)) return std::nullopt;
    return folder;
}

// The user's cache folder, where no other user can make anything.
std::string CacheFolder() {
    std::string cache = Environment("XDG_CACHE_HOME");
    if (!cache.empty() && cache[0] == '/') return cache;
    std::string home = Environment("HOME");
    if (home.empty()) {
        if (const passwd* entry = getpwuid(geteuid())) home = entry->pw_dir;
    }
    return home.empty() ? std::string() : home + "/.cache";
}

}  // namespace

std::optional<std::string> WindowChannelFolder(std::string* refused) {
    if (refused) refused->clear();
    const std::string runtime = Environment("XDG_RUNTIME_DIR");
    if (!runtime.empty() && IsPrivateFolder(runtime)) return runtime;
    std::string base = Environment("TMPDIR");
    if (base.empty()) base = "/tmp";
    if (auto folder = PrivateFolderIn(base)) return folder;
    // Someone else made the shared folder first, or opened it up: the
    // user's cache folder instead, which nobody else can take.
    if (refused) *refused = base + "/PuppetVoice-" + std::to_string(geteuid());
    const std::string cache = CacheFolder();
    if (cache.empty() || (mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST)) return std::nullopt;
    return PrivateFolderIn(cache);
}

WindowChannel::WindowChannel(std::string className) : className_(std::move(className)) {}

WindowChannel::~WindowChannel() {
    Close();
}

WindowChannel::Claim WindowChannel::TakeClaim() {
    if (lockFd_ >= 0) return Claim::Owner;
    const auto folder = WindowChannelFolder(&refusedFolder_);
    if (!folder) return Claim::Failed;
    const std::string base = *folder + "/" + ChannelName(className_);
    socketPath_ = base;
    lockPath_ = base + ".lock";
    const int fd = open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Claim::Failed;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        return error == EWOULDBLOCK ? Claim::Running : Claim::Failed;
    }
    lockFd_ = fd;
    return Claim::Owner;
}

bool WindowChannel::Listen(Handler handler, Check check) {
    if (lockFd_ < 0 || listenFd_ >= 0) return false;
    sockaddr_un address;
    if (!FillAddress(socketPath_, address)) return false;
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    // Holding the lock, any socket under the name is a crashed owner's.
    unlink(socketPath_.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        chmod(socketPath_.c_str(), 0600) != 0 || listen(fd, kListenBacklog) != 0) {
        close(fd);
        return false;
    }
    wakeFd_ = eventfd(0, EFD_CLOEXEC);
    if (wakeFd_ < 0) {
        close(fd);
        unlink(socketPath_.c_str());
        return false;
    }
    listenFd_ = fd;
    handler_ = std::move(handler);
    check_ = std::move(check);
    thread_ = std::thread([this] { Run(); });
    return true;
}

void WindowChannel::Close() {
    if (thread_.joinable()) {
        const uint64_t one = 1;
        while (write(wakeFd_, &one, sizeof one) < 0 && errno == EINTR) {
        }
        thread_.join();
    }
    if (wakeFd_ >= 0) close(wakeFd_);
    wakeFd_ = -1;
    if (listenFd_ >= 0) {
        close(listenFd_);
        unlink(socketPath_.c_str());
    }
    listenFd_ = -1;
    // The lock file stays: removing it could let a waiting opener and a new
    // one each lock a different file of the same name.
    if (lockFd_ >= 0) close(lockFd_);
    lockFd_ = -1;
}

void WindowChannel::Run() {
    std::deque<Waiting> waiting;  // in the order accepted, so by deadline
    auto drop = [&waiting] {
        close(waiting.front().fd);
        waiting.pop_front();
    };
    std::vector<pollfd> fds;
    for (;;) {
        const Clock::time_point now = Clock::now();
        while (!waiting.empty() && waiting.front().deadline <= now) drop();
        int timeoutMs = -1;
        if (!waiting.empty()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(waiting.front().deadline - now);
            timeoutMs = static_cast<int>(left.count());
        }
        fds.assign({{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}});
        for (const Waiting& w : waiting) fds.push_back({w.fd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), timeoutMs) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[1].revents) break;
        // A record, or a connection closed or failed: served, or dropped.
        for (size_t i = fds.size(); i-- > 2;) {
            if (fds[i].revents == 0) continue;
            const auto at = waiting.begin() + static_cast<std::ptrdiff_t>(i - 2);
            Serve(at->fd);
            close(at->fd);
            waiting.erase(at);
        }
        if (!(fds[0].revents & POLLIN)) continue;
        for (;;) {
            const int connection = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (connection < 0) break;
            if (waiting.size() >= kMaxWaitingConnections) drop();
            waiting.push_back({connection, Clock::now() + kRecordWait});
        }
    }
    while (!waiting.empty()) drop();
}

void WindowChannel::Serve(int connection) {
    ucred peer{};
    socklen_t length = sizeof peer;
    const bool known = getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
                       length == sizeof peer;
    std::vector<uint8_t> buffer(kMaxRecordSize);
    // MSG_TRUNC gives the record's whole length even when it is longer. A
    // record of 0 bytes reads as 0, as a connection closed with none does;
    // either is answered as refused (the reply to a closed one goes nowhere).
    const ssize_t size = recv(connection, buffer.data(), buffer.size(), MSG_TRUNC | MSG_DONTWAIT);
    if (size < 0) return;
    WindowChannelRecord record;
    bool taken = false;
    if (size > 0 && known && peer.uid == geteuid() && static_cast<size_t>(size) <= kMaxRecordSize) {
        buffer.resize(static_cast<size_t>(size));
        if (buffer.size() == kActivateRecord.size() &&
            std::memcmp(buffer.data(), kActivateRecord.data(), buffer.size()) == 0) {
            record.activate = true;
        } else {
            record.data = std::move(buffer);
        }
        taken = !check_ || check_(record);
    }
    uint8_t reply[4];
    StoreU32(reply, static_cast<uint32_t>(taken ? kChannelReplyTaken : kChannelReplyRefused));
    send(connection, reply, sizeof reply, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (!taken) return;
    if (handler_) handler_(std::move(record));
}

bool WindowChannel::Send(const std::string& className, std::string_view record, int timeoutMs,
                         int32_t* reply) {
    const auto folder = WindowChannelFolder();
    if (!folder) return false;
    sockaddr_un address;
    if (!FillAddress(*folder + "/" + ChannelName(className), address)) return false;
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool answered = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        send(fd, record.data(), record.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(record.size()) &&
        WaitReadable(fd, timeoutMs)) {
        uint8_t bytes[4];
        if (recv(fd, bytes, sizeof bytes, MSG_DONTWAIT) == sizeof bytes) {
            answered = true;
            if (reply) *reply = static_cast<int32_t>(LoadU32(bytes));
        }
    }
    close(fd);
    return answered;
}
