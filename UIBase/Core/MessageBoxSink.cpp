#include "MessageBoxSink.h"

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
    return AFX_IDP_FILE_OPEN;
}

void MessageBoxSink::ShowFileError(FileErrorCause cause, const std::string& path) {
    AfxMessageBox(AfxFormatString(FileErrorStringId(cause), {path}), MB_OK | MB_ICONEXCLAMATION);
}
