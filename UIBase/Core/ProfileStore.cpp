#include "ProfileStore.h"

#include <cctype>

std::string MemoryProfileStore::Name(const std::string& key, const std::string& section,
                                     const std::string& entry) {
    std::string name = key + '\\' + section + '\\' + entry;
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
