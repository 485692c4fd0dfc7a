// The compiled resource table: a header, a directory of (kind, id, offset,
// size) entries and the resources' bytes, all little-endian. The resource
// compiler writes it; the program reads it from the resource library and
// trusts none of it until every entry has been checked against the bytes.
//
//   0  "PVRT"           4  version (1)
//   8  total size      12  entry count
//  16  entries, 16 bytes each: u16 kind, u16 0, u32 id, u32 offset, u32 size
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

// Resource kinds, numbered as the Windows resource types are.
enum class ResourceKind : uint16_t {
    Cursor = 1,
    Bitmap = 2,
    Icon = 3,
    Menu = 4,
    Dialog = 5,
    String = 6,
    Accelerator = 9,
    Version = 16,
    Animation = 240,  // a GIF animation
    ToolBar = 241,
};

inline constexpr uint32_t kResourceTableVersion = 1;
inline constexpr size_t kResourceTableHeaderSize = 16;
inline constexpr size_t kResourceEntrySize = 16;

class ResourceTable {
public:
    // Checks the table in `bytes` (magic, version, total size equal to the
    // bytes given, every entry inside them, no kind and id twice). False
    // leaves the table empty.
    bool Parse(std::span<const uint8_t> bytes);

    // The bytes of one resource; empty when there is none.
    std::span<const uint8_t> Find(ResourceKind kind, uint32_t id) const;
    bool Contains(ResourceKind kind, uint32_t id) const;
    // The ids of one kind, in increasing order.
    std::vector<uint32_t> Ids(ResourceKind kind) const;

private:
    std::map<std::pair<uint16_t, uint32_t>, std::span<const uint8_t>> entries_;
};

// Builds a table from resources added in any order.
class ResourceTableWriter {
public:
    // False when that kind and id are already there.
    bool Add(ResourceKind kind, uint32_t id, std::vector<uint8_t> bytes);
    std::vector<uint8_t> Build() const;

private:
    std::map<std::pair<uint16_t, uint32_t>, std::vector<uint8_t>> entries_;
};
