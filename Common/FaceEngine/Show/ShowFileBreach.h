// What a read of a pack or project would extract, measured against the caps
// of ShowFileLimits.h before anything is extracted: a walk over the chunk
// headers that seeks past the data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class PackFile;

// The first cap a file breaks.
struct ShowFileBreach {
    std::string part;  // "FTXJ element", or a project's "chunk 16"; empty for all of them together
    uint64_t bytes;    // what it claims
    uint64_t cap;
};

// The first cap broken by the pack whose info records begin at the file's
// position and which ends with the file; the file is put back where it was. The
// walk takes the chunks as the reader does and stops, finding nothing, where
// the reader fails (a record or chunk cut short, a tag the kind does not
// take): the reader reports that itself. Only the first 100 backgrounds and
// audio clips count, as only they are extracted.
std::optional<ShowFileBreach> FindPackBreach(PackFile& file, bool headDefinition);

// The same for a project whose chunks begin at the file's position: each
// chunk against its cap, all of them together, and the elements of every
// head definition and head animation chunk.
std::optional<ShowFileBreach> FindProjectBreach(PackFile& file);
