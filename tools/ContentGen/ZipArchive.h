// A PKZIP archive made in memory, its members deflated: the form in which a
// PV10 stream's format carries its head definition.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using ZipMember = std::pair<std::string, std::vector<uint8_t>>;

// The archive of the members (name, bytes), in order; empty when zlib fails.
std::vector<uint8_t> ZipArchive(const std::vector<ZipMember>& members);
