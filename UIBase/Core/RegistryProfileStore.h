// Profile values in the user's registry: the entry is a value of the key
// "<profile key>\<section>" under HKEY_CURRENT_USER. Texts are REG_SZ with
// their NUL counted, integers REG_DWORD, as the other registry writers of
// the suite keep them.
#pragma once

#include "ProfileStore.h"

class RegistryProfileStore : public ProfileStore {
public:
    std::optional<std::string> Read(const std::string& key, const std::string& section,
                                    const std::string& entry) override;
    bool Write(const std::string& key, const std::string& section, const std::string& entry,
               const std::string& value) override;
    std::optional<int> ReadInt(const std::string& key, const std::string& section,
                               const std::string& entry) override;
    bool WriteInt(const std::string& key, const std::string& section, const std::string& entry,
                  int value) override;
};
