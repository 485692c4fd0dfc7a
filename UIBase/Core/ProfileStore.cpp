/*
 * Keeps profile values in a map under one lower-cased name, and supplies the default integer
 * access, which goes through the virtual Read and Write as decimal text.
 */
#include "ProfileStore.h"

#include <cctype>
#include <cstdlib>

std::string MemoryProfileStore::Name(const std::string& key, const std::string& section,
                                     const std::string& entry) {
    std::string name = key + '\\' + section + '\\' + entry;
    // The cast to unsigned char matters: tolower is undefined for negative values other than EOF,
    // which a plain char may hold.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

std::optional<std::string> MemoryProfileStore::Read(const std::string& key, const std::string& section,
                                                    const std::string& entry) {
    auto it = values_.find(Name(key, section, entry));
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool MemoryProfileStore::Write(const std::string& key, const std::string& section, const std::string& entry,
                               const std::string& value) {
    values_[Name(key, section, entry)] = value;
    return true;
}

std::optional<int> ProfileStore::ReadInt(const std::string& key, const std::string& section,
                                         const std::string& entry) {
    const auto value = Read(key, section, entry);
    // Empty text is refused here because strtoll would stop at its end at once and yield 0.
    if (!value || value->empty()) return std::nullopt;
    char* end = nullptr;
    const long long v = std::strtoll(value->c_str(), &end, 10);
    // The whole text must be a number: "12" gives 12, while "12px" stops at the p and gives
    // nothing.
    if (*end != '\0') return std::nullopt;
    return static_cast<int>(v);
}

bool ProfileStore::WriteInt(const std::string& key, const std::string& section, const std::string& entry,
                            int value) {
    return Write(key, section, entry, std::to_string(value));
}
