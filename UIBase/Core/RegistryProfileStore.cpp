/*
 * Stores profile values under HKEY_CURRENT_USER, with key and section joined into the registry
 * path and the entry as the value's name. Reads go through QueryValue, which returns raw bytes and
 * their type, and each reader then accepts only its own type. Writes go through SetValue, which
 * creates the key when needed. Both helpers close the key they open before returning.
 */
#include "RegistryProfileStore.h"

#include <cstring>
#include <vector>

#include "Registry.h"

namespace {

// Profile texts are short; a value past this is not one of ours.
constexpr DWORD kMaxProfileText = 64 * 1024;

std::string SectionKey(const std::string& key, const std::string& section) {
    return key + '\\' + section;
}

// The value's type and bytes, or nothing when the key or value is missing.
std::optional<std::vector<BYTE>> QueryValue(const std::string& key, const std::string& section,
                                            const std::string& entry, DWORD& type) {
    HKEY handle = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, SectionKey(key, section).c_str(), 0, KEY_READ, &handle) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    DWORD size = 0;
    // With no buffer this call reports only the type and the size in bytes, which the second call
    // needs.
    LONG result = RegQueryValueEx(handle, entry.c_str(), nullptr, &type, nullptr, &size);
    std::vector<BYTE> bytes;
    if (result == ERROR_SUCCESS && size <= kMaxProfileText) {
        bytes.resize(size);
        result = RegQueryValueEx(handle, entry.c_str(), nullptr, &type, bytes.data(), &size);
        // The second call sets size to the bytes it delivered, fewer than asked for if the value
        // shrank in between.
        bytes.resize(size);
    }
    RegCloseKey(handle);
    if (result != ERROR_SUCCESS || bytes.size() > kMaxProfileText) return std::nullopt;
    return bytes;
}

bool SetValue(const std::string& key, const std::string& section, const std::string& entry, DWORD type,
              const void* data, DWORD size) {
    HKEY handle = nullptr;
    // Opens the key, or creates it if missing, so the first write to a section needs no
    // preparation; a read never creates one.
    if (RegCreateKeyEx(HKEY_CURRENT_USER, SectionKey(key, section).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                       nullptr, &handle, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const LONG result = RegSetValueEx(handle, entry.c_str(), 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(handle);
    return result == ERROR_SUCCESS;
}

}  // namespace

std::optional<std::string> RegistryProfileStore::Read(const std::string& key, const std::string& section,
                                                      const std::string& entry) {
    DWORD type = 0;
    const auto bytes = QueryValue(key, section, entry, type);
    // A value of another type counts as absent, so a number stored by WriteInt is not readable as
    // text.
    if (!bytes || type != REG_SZ) return std::nullopt;
    std::string text(bytes->begin(), bytes->end());
    text.resize(std::strlen(text.c_str()));  // the stored NUL and anything after it
    return text;
}

bool RegistryProfileStore::Write(const std::string& key, const std::string& section, const std::string& entry,
                                 const std::string& value) {
    // The size of a REG_SZ value includes its terminating NUL, hence the + 1: "abc" is stored as 4
    // bytes.
    return SetValue(key, section, entry, REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1));
}

std::optional<int> RegistryProfileStore::ReadInt(const std::string& key, const std::string& section,
                                                 const std::string& entry) {
    DWORD type = 0;
    const auto bytes = QueryValue(key, section, entry, type);
    // The size is checked as well as the type, because the copy below reads exactly sizeof(DWORD)
    // bytes.
    if (!bytes || type != REG_DWORD || bytes->size() != sizeof(DWORD)) return std::nullopt;
    DWORD value = 0;
    std::memcpy(&value, bytes->data(), sizeof value);
    return static_cast<int>(value);
}

bool RegistryProfileStore::WriteInt(const std::string& key, const std::string& section, const std::string& entry,
                                    int value) {
    // Negative numbers survive the round trip: -1 is stored as 0xFFFFFFFF, and ReadInt casts it
    // back to -1.
    const DWORD word = static_cast<DWORD>(value);
    return SetValue(key, section, entry, REG_DWORD, &word, sizeof word);
}
