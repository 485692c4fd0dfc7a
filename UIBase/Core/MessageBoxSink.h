// The program's message sink: the engine's messages and file-error reports
// shown as message boxes with the resource library's texts.
#pragma once

#include "AfxTypes.h"
#include "MessageSink.h"

// The texts of the standard file error report, one per cause; "%s" is the path.
inline constexpr UINT AFX_IDP_FILE_OPEN = 0xF180;
inline constexpr UINT AFX_IDP_FILE_READ = 0xF181;
inline constexpr UINT AFX_IDP_FILE_EOF = 0xF182;
inline constexpr UINT AFX_IDP_FILE_WRITE = 0xF183;
inline constexpr UINT AFX_IDP_FILE_BADPATH = 0xF184;

class MessageBoxSink : public MessageSink {
public:
    void ShowMessage(int32_t stringId, const std::vector<std::string>& args) override;
    // Called straight after the failed call: an open, read or write failure
    // also names the system's reason, from errno.
    void ShowFileError(FileErrorCause cause, const std::string& path) override;

    // The text that ShowFileError shows.
    static UINT FileErrorStringId(FileErrorCause cause);
};
