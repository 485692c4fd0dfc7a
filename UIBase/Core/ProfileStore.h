// Where the application's profile values (section, entry, integer or text)
// live. The application object reads and writes them through this interface;
// MemoryProfileStore keeps them for the run of the program.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

class ProfileStore {
public:
    virtual ~ProfileStore() = default;
    // `key` is the profile's place: "Software\<registry key>\<application name>".
    virtual std::optional<std::string> Read(const std::string& key, const std::string& section,
                                            const std::string& entry) = 0;
    virtual bool Write(const std::string& key, const std::string& section, const std::string& entry,
                       const std::string& value) = 0;

    // Integers. A store that keeps them as text (the memory store) reads and
    // writes their decimal form; the registry keeps double words.
    virtual std::optional<int> ReadInt(const std::string& key, const std::string& section,
                                       const std::string& entry);
    virtual bool WriteInt(const std::string& key, const std::string& section, const std::string& entry,
                          int value);
};

// Names compare without regard to case, as registry names do.
class MemoryProfileStore : public ProfileStore {
public:
    std::optional<std::string> Read(const std::string& key, const std::string& section,
                                    const std::string& entry) override;
    bool Write(const std::string& key, const std::string& section, const std::string& entry,
               const std::string& value) override;

private:
    static std::string Name(const std::string& key, const std::string& section, const std::string& entry);
    std::map<std::string, std::string> values_;
};
