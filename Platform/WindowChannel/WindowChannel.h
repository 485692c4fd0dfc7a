// The stand-in for a top-level window found by its class and sent data by
// other programs: one channel per user and window class, a lock file held
// for the life of the instance that owns the class, and a SOCK_SEQPACKET
// socket beside it, both named "<class>-<uid>" in $XDG_RUNTIME_DIR (or, when
// that is unset or not the user's own 0700 folder, in a 0700 folder of ours,
// "PuppetVoice-<uid>", whose owner and mode are checked: under $TMPDIR or
// /tmp, or, when another user has taken that name there, under the user's
// cache folder, $XDG_CACHE_HOME or ~/.cache).
//
// Taking the lock is the instance check and the claim in one step: of two
// starts at once exactly one gets it. The owner then binds the socket,
// replacing one left by a crashed owner.
//
// On the socket, each connection carries one record and gets one 4-byte
// reply as soon as the record has been copied in, before any work is done
// with it, so a sender never waits on the receiver's work: int32 0
// (kChannelReplyTaken) for a record handed on, 1 (kChannelReplyRefused) for
// one dropped. The record "ACTIVATE" (8 bytes) asks the owner to come to the
// front; any other record is the data of a copy-data message. Records from
// another user, empty records, records longer than kMaxRecordSize and records
// the owner's check refuses are answered as refused and dropped. Connections
// wait for their records side by side: one that sends nothing is dropped
// after a second and holds up no other meanwhile.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

inline constexpr std::string_view kActivateRecord{"ACTIVATE", 8};
inline constexpr size_t kMaxRecordSize = 4096;
inline constexpr int32_t kChannelReplyTaken = 0;
inline constexpr int32_t kChannelReplyRefused = 1;

struct WindowChannelRecord {
    bool activate = false;          // the activate record
    std::vector<uint8_t> data;      // otherwise the copy-data bytes
};

// The folder of the channels, made when missing; nothing when no safe folder
// can be had. `refused`, when given, names the shared fallback folder when
// it was passed over as not the user's own (else it is emptied).
std::optional<std::string> WindowChannelFolder(std::string* refused = nullptr);

class WindowChannel {
public:
    enum class Claim { Owner, Running, Failed };
    // Called on the channel's own thread with each record of the user's own
    // processes; it must hand the record on rather than work on it.
    using Handler = std::function<void(WindowChannelRecord)>;
    // Called on the channel's thread before the reply: whether the owner
    // takes the record; it must only look at the bytes.
    using Check = std::function<bool(const WindowChannelRecord&)>;

    explicit WindowChannel(std::string className);
    ~WindowChannel();
    WindowChannel(const WindowChannel&) = delete;
    WindowChannel& operator=(const WindowChannel&) = delete;

    // Takes the class's lock: Owner when this process now holds it, Running
    // when another instance does, Failed when no folder or lock file can be
    // had.
    Claim TakeClaim();
    // The owner binds the socket and starts the thread that receives on it.
    // Without a check every record of the user's own is taken.
    bool Listen(Handler handler, Check check = {});
    // Stops the thread, removes the socket and lets the lock go.
    void Close();

    const std::string& SocketPath() const { return socketPath_; }
    // The shared fallback folder the last claim passed over as not the
    // user's own; empty when none was.
    const std::string& RefusedFolder() const { return refusedFolder_; }

    // A sender's side: sends one record to the class's owner and waits up to
    // timeoutMs for its reply. False when there is no owner or no reply.
    static bool Send(const std::string& className, std::string_view record, int timeoutMs,
                     int32_t* reply = nullptr);

private:
    void Run();
    void Serve(int connection);

    std::string className_;
    std::string socketPath_;
    std::string lockPath_;
    std::string refusedFolder_;
    int lockFd_ = -1;
    int listenFd_ = -1;
    int wakeFd_ = -1;
    Handler handler_;
    Check check_;
    std::thread thread_;
};
