/*
 * Turns the engine's string ids and file-error causes into formatted resource texts and shows each
 * in a modal warning box, so a call returns only after the box is answered.
 */
#include "MessageBoxSink.h"

#include <cerrno>
#include <cstring>

#include "AfxResources.h"
#include "MessageBox.h"

void MessageBoxSink::ShowMessage(int32_t stringId, const std::vector<std::string>& args) {
    AfxMessageBox(AfxFormatString(static_cast<UINT>(stringId), args), MB_OK | MB_ICONEXCLAMATION);
}

UINT MessageBoxSink::FileErrorStringId(FileErrorCause cause) {
    switch (cause) {
        case FileErrorCause::Open: return AFX_IDP_FILE_OPEN;
        case FileErrorCause::Read: return AFX_IDP_FILE_READ;
        case FileErrorCause::EndOfFile: return AFX_IDP_FILE_EOF;
        case FileErrorCause::Write: return AFX_IDP_FILE_WRITE;
        case FileErrorCause::BadPath: return AFX_IDP_FILE_BADPATH;
    }
    // Reached only by a value outside the enumerators; it gets the open-failure text.
    return AFX_IDP_FILE_OPEN;
}

void MessageBoxSink::ShowFileError(FileErrorCause cause, const std::string& path) {
    // The report follows the failed call at once: errno still holds its reason.
    const int osError = errno;
    // Formatting may itself change errno, which is why it was copied first.
    QString text = AfxFormatString(FileErrorStringId(cause), {path});
    // An end of file or a bad path sets no errno of its own, so a leftover value must not be
    // shown.
    const bool systemCause =
        cause == FileErrorCause::Open || cause == FileErrorCause::Read || cause == FileErrorCause::Write;
    if (systemCause && osError != 0) text += "\n\n" + QString::fromLocal8Bit(std::strerror(osError)) + ".";
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}
