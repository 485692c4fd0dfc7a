// One open registry key of the registry store, read and written as string
// and double-word values. Results are 1 on success, 0 otherwise; the calls
// that say so record the store's error code (ERROR_FILE_NOT_FOUND,
// ERROR_ACCESS_DENIED, ERROR_MORE_DATA, ...) as the last error.
#pragma once

#include "Registry.h"

class RegistryKey {
public:
    RegistryKey() = default;
    ~RegistryKey();

    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Closes an open key, then opens `subKey` with full access. Records the
    // error; on failure no key is open.
    int Open(HKEY root, LPCSTR subKey);

    // 0 without a key; otherwise closes it and gives 1 when that succeeded.
    int Close();

    // The value's bytes, whatever its type, into `buffer`, which always ends
    // NUL-terminated: a value that does not fit gives 0, ERROR_MORE_DATA and
    // an empty buffer. Records the error; 0 without a key.
    int QueryValue(LPCSTR name, char* buffer, DWORD size);

    // A value of at most 4 bytes. Records nothing: `error` receives the last
    // error recorded before. 0 without a key.
    int QueryDword(LPCSTR name, DWORD& value, DWORD* error = nullptr);

    // Empties the buffer, then QueryValue; `error` receives its error.
    int QueryString(LPCSTR name, char* buffer, DWORD size, DWORD* error = nullptr);

    // Writes `size` bytes of `data` as `type`. Records the error; 0 without
    // a key.
    int SetValue(LPCSTR name, const void* data, DWORD type, DWORD size);

    // SetValue as REG_DWORD; `error` receives its error.
    int SetDword(LPCSTR name, DWORD value, DWORD* error = nullptr);

    // SetValue as REG_SZ with the text's NUL; `error` receives its error.
    int SetString(LPCSTR name, LPCSTR text, DWORD* error = nullptr);

    // Creates the key (non-volatile, full access), or opens an existing
    // one, and closes it at once.
    static int CreateKey(HKEY root, LPCSTR subKey, LPCSTR className);

    // Deletes a key that has no sub keys.
    static int DeleteKey(HKEY root, LPCSTR subKey);

    DWORD LastError() const { return lastError_; }
    bool IsOpen() const { return key_ != nullptr; }

private:
    void CopyError(DWORD* error) const {
        if (error != nullptr) {
            *error = lastError_;
        }
    }

    HKEY key_ = nullptr;
    DWORD lastError_ = ERROR_SUCCESS;
};
