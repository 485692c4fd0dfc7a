// The keys and values of one hive in memory. Names compare without regard to
// ASCII case and keep the case they were made with.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "WinTypes.h"

bool NamesEqual(std::string_view a, std::string_view b);
int CompareNames(std::string_view a, std::string_view b);

struct HiveValue {
    std::string name;  // empty: the key's default value
    DWORD type = 0;
    std::vector<BYTE> data;
};

struct HiveKey {
    std::string name;
    std::vector<HiveValue> values;  // in the order made; changed only through SetValue, RemoveValue
    std::vector<std::unique_ptr<HiveKey>> children;  // in name order

    HiveKey* Child(std::string_view childName) const;
    // The child of that name, made when missing; `created` tells which.
    HiveKey& AddChild(std::string_view childName, bool* created = nullptr);
    bool RemoveChild(std::string_view childName);

    const HiveValue* Value(std::string_view valueName) const;
    void SetValue(std::string_view valueName, DWORD type, std::vector<BYTE> data);
    bool RemoveValue(std::string_view valueName);

private:
    // Folded value name -> index into values, so that a key of many values
    // reads in linear time.
    std::unordered_map<std::string, size_t> valueIndex_;
};

using KeyPath = std::vector<std::string>;

// A key lies at most this many levels below its root, as in Windows. Deeper
// paths are refused by the hive reader and by the registry calls, so the
// walks over a hive, which recurse, stay shallow.
inline constexpr size_t kMaxKeyDepth = 512;

// The key at `path` below `root`, or null.
HiveKey* FindKey(HiveKey& root, const KeyPath& path);
// The key at `path`, made with the keys above it where missing.
HiveKey& MakeKey(HiveKey& root, const KeyPath& path, bool* created = nullptr);
