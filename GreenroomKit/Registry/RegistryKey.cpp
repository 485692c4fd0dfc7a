/*
 * Wraps one store handle, key_, through which the instance methods read and write values. Open
 * must succeed first: without a handle the value calls return 0 before they touch the store,
 * lastError_ or the caller's outputs. Both typed setters go through SetValue and QueryString
 * through QueryValue, so CopyError hands out the code just recorded there.
 */
#include "RegistryKey.h"

#include <cstring>

RegistryKey::~RegistryKey() {
    Close();
}

int RegistryKey::Open(HKEY root, LPCSTR subKey) {
    Close();
    // A local takes the handle, so key_ stays null, as Close left it, when the open fails.
    HKEY key = nullptr;
    LONG error = RegOpenKeyEx(root, subKey, 0, KEY_ALL_ACCESS, &key);
    lastError_ = static_cast<DWORD>(error);
    if (error != ERROR_SUCCESS) {
        return 0;
    }
    key_ = key;
    return 1;
}

int RegistryKey::Close() {
    if (key_ == nullptr) {
        return 0;
    }
    LONG error = RegCloseKey(key_);
    // Cleared even when closing fails, so the destructor or a later Open cannot close the same
    // handle again.
    key_ = nullptr;
    return error == ERROR_SUCCESS ? 1 : 0;
}

int RegistryKey::QueryValue(LPCSTR name, char* buffer, DWORD size) {
    if (key_ == nullptr) {
        return 0;
    }
    if (buffer == nullptr || size == 0) {
        lastError_ = static_cast<DWORD>(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Goes in as the capacity and comes back as the value's length. Four bytes read with size 5
    // put the NUL at index 4; with size 4 it replaces the last byte, at index 3.
    DWORD got = size;
    LONG error = RegQueryValueEx(key_, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer),
                                 &got);
    lastError_ = static_cast<DWORD>(error);
    if (error != ERROR_SUCCESS) {
        buffer[0] = '\0';
        return 0;
    }
    // A string comes back with its NUL; other data may fill the buffer.
    buffer[got < size ? got : size - 1] = '\0';
    return 1;
}

int RegistryKey::QueryDword(LPCSTR name, DWORD& value, DWORD* error) {
    if (key_ == nullptr) {
        return 0;
    }
    DWORD data = 0;
    DWORD size = sizeof data;
    LONG result = RegQueryValueEx(key_, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&data),
                                  &size);
    CopyError(error);
    if (result != ERROR_SUCCESS) {
        return 0;
    }
    // Reached only on success, so a failed read leaves the caller's value unchanged.
    value = data;
    return 1;
}

int RegistryKey::QueryString(LPCSTR name, char* buffer, DWORD size, DWORD* error) {
    if (key_ == nullptr) {
        return 0;
    }
    if (buffer != nullptr && size > 0) {
        buffer[0] = '\0';
    }
    int result = QueryValue(name, buffer, size);
    CopyError(error);
    return result;
}

int RegistryKey::SetValue(LPCSTR name, const void* data, DWORD type, DWORD size) {
    if (key_ == nullptr) {
        return 0;
    }
    LONG error = RegSetValueEx(key_, name, 0, type, static_cast<const BYTE*>(data), size);
    lastError_ = static_cast<DWORD>(error);
    return error == ERROR_SUCCESS ? 1 : 0;
}

int RegistryKey::SetDword(LPCSTR name, DWORD value, DWORD* error) {
    if (key_ == nullptr) {
        return 0;
    }
    int result = SetValue(name, &value, REG_DWORD, sizeof value);
    CopyError(error);
    return result;
}

int RegistryKey::SetString(LPCSTR name, LPCSTR text, DWORD* error) {
    if (key_ == nullptr) {
        return 0;
    }
    // strlen needs a real string, so null is stored as an empty one, a single NUL byte.
    if (text == nullptr) {
        text = "";
    }
    int result = SetValue(name, text, REG_SZ, static_cast<DWORD>(strlen(text) + 1));
    CopyError(error);
    return result;
}

int RegistryKey::CreateKey(HKEY root, LPCSTR subKey, LPCSTR className) {
    HKEY key = nullptr;
    // The store keeps no class name; it is passed as the call takes it.
    LONG error = RegCreateKeyEx(root, subKey, 0, const_cast<LPSTR>(className),
                                REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (error != ERROR_SUCCESS) {
        return 0;
    }
    // Also 0 when only the close fails, although the key exists by then.
    return RegCloseKey(key) == ERROR_SUCCESS ? 1 : 0;
}

int RegistryKey::DeleteKey(HKEY root, LPCSTR subKey) {
    return RegDeleteKey(root, subKey) == ERROR_SUCCESS ? 1 : 0;
}
