// Where the engine's readers and writers report failures to the user. The
// engine names a message by its string id in the resource library and hands
// over the arguments the text is formatted with; the program's sink shows the
// message box, a test's sink records what it was given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Show file messages (texts in the resource library).
inline constexpr int32_t IDS_PROJECT_BAD_MAGIC = 59424;     // (path)
inline constexpr int32_t IDS_FILE_VERSION_NEWER = 59425;    // (version found, version known)
inline constexpr int32_t IDS_PACK_BAD_CHUNK = 59426;        // ()
inline constexpr int32_t IDS_PACK_BAD_MAGIC = 59427;        // (path)
inline constexpr int32_t IDS_FILE_CHANGED_ON_DISK = 59435;  // (path)
// A file refused before its read for a cap of ShowFileLimits.h it breaks.
inline constexpr int32_t IDS_SHOW_PART_TOO_LARGE = 59436;  // (path, part, bytes claimed, cap)
inline constexpr int32_t IDS_SHOW_FILE_TOO_LARGE = 59437;  // (path, bytes claimed together, cap)
// A file refused before its read because its extracted files would not fit
// in the temporary folder.
inline constexpr int32_t IDS_SHOW_NO_TEMP_ROOM = 59620;  // (path, bytes they take, folder, bytes free)
// A file not written through a link anyone could have planted.
inline constexpr int32_t IDS_LINK_NOT_FOLLOWED = 59610;  // (path, the link)

// The kinds of file failure the platform's standard file error report tells apart.
enum class FileErrorCause {
    Open,       // the file cannot be opened or created
    Read,       // a read failed
    EndOfFile,  // the file ends inside a record or chunk
    Write,      // a write, flush or rename failed
    BadPath,    // the path does not fit its field
};

class MessageSink {
public:
    virtual ~MessageSink() = default;

    // An error message box: string id and the arguments of its text, in order.
    virtual void ShowMessage(int32_t stringId, const std::vector<std::string>& args) = 0;

    // The standard report of a file exception.
    virtual void ShowFileError(FileErrorCause cause, const std::string& path) = 0;
};
