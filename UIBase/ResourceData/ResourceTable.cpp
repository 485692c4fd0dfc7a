/*
 * Reads a resource table into a map sorted by (kind, id) whose values are views of the caller's
 * bytes, and builds the same layout from resources a writer owns. Lookups use the map alone, so
 * they find nothing until Parse has succeeded. Nothing is copied while parsing: the bytes given to
 * Parse must outlive the table and the spans it hands out.
 */
#include "ResourceTable.h"

#include <cstring>

#include "ByteOrder.h"

bool ResourceTable::Parse(std::span<const uint8_t> bytes) {
    // Entries gather in a local map and move here only at the end, so a false return at any point
    // leaves the table empty rather than half filled.
    entries_.clear();
    if (bytes.size() < kResourceTableHeaderSize || std::memcmp(bytes.data(), "PVRT", 4) != 0 ||
        LoadU32(bytes.data() + 4) != kResourceTableVersion || LoadU32(bytes.data() + 8) != bytes.size())
        return false;
    const uint64_t count = LoadU32(bytes.data() + 12);
    // Computed in 64 bits, so a 32-bit count cannot wrap the product; two entries give 16 + 2 * 16
    // = 48.
    const uint64_t directoryEnd = kResourceTableHeaderSize + count * kResourceEntrySize;
    if (directoryEnd > bytes.size()) return false;
    std::map<std::pair<uint16_t, uint32_t>, std::span<const uint8_t>> found;
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* e = bytes.data() + kResourceTableHeaderSize + i * kResourceEntrySize;
        const uint64_t offset = LoadU32(e + 8);
        const uint64_t size = LoadU32(e + 12);
        // Data may not overlap the header or directory. Both fields are 32-bit values widened to
        // 64, so their sum cannot wrap.
        if (offset < directoryEnd || offset + size > bytes.size()) return false;
        const auto key = std::make_pair(LoadU16(e), LoadU32(e + 4));
        if (!found.emplace(key, bytes.subspan(offset, size)).second) return false;
    }
    entries_ = std::move(found);
    return true;
}

std::span<const uint8_t> ResourceTable::Find(ResourceKind kind, uint32_t id) const {
    auto it = entries_.find({static_cast<uint16_t>(kind), id});
    return it == entries_.end() ? std::span<const uint8_t>() : it->second;
}

bool ResourceTable::Contains(ResourceKind kind, uint32_t id) const {
    return entries_.count({static_cast<uint16_t>(kind), id}) != 0;
}

// The map orders by kind and then id, which is why the result needs no sort.
std::vector<uint32_t> ResourceTable::Ids(ResourceKind kind) const {
    std::vector<uint32_t> ids;
    for (const auto& [key, bytes] : entries_) {
        if (key.first == static_cast<uint16_t>(kind)) ids.push_back(key.second);
    }
    return ids;
}

bool ResourceTableWriter::Add(ResourceKind kind, uint32_t id, std::vector<uint8_t> bytes) {
    return entries_.emplace(std::make_pair(static_cast<uint16_t>(kind), id), std::move(bytes)).second;
}

std::vector<uint8_t> ResourceTableWriter::Build() const {
    size_t total = kResourceTableHeaderSize + entries_.size() * kResourceEntrySize;
    for (const auto& [key, bytes] : entries_) total += bytes.size();
    std::vector<uint8_t> out(total);
    std::memcpy(out.data(), "PVRT", 4);
    StoreU32(out.data() + 4, kResourceTableVersion);
    StoreU32(out.data() + 8, static_cast<uint32_t>(total));
    StoreU32(out.data() + 12, static_cast<uint32_t>(entries_.size()));
    // Data starts right after the directory and is packed without padding: two resources of 3 and
    // 5 bytes sit at 48 and 51, in a table of 56 bytes.
    size_t offset = kResourceTableHeaderSize + entries_.size() * kResourceEntrySize;
    uint8_t* e = out.data() + kResourceTableHeaderSize;
    for (const auto& [key, bytes] : entries_) {
        // Bytes 2 and 3 of the entry keep the zero the vector was filled with.
        StoreU16(e, key.first);
        StoreU32(e + 4, key.second);
        StoreU32(e + 8, static_cast<uint32_t>(offset));
        StoreU32(e + 12, static_cast<uint32_t>(bytes.size()));
        if (!bytes.empty()) std::memcpy(out.data() + offset, bytes.data(), bytes.size());
        offset += bytes.size();
        e += kResourceEntrySize;
    }
    return out;
}
