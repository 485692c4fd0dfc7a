// What a read of a pack or project would extract, measured before anything
// is extracted against the caps of ShowFileLimits.h and for the room its
// files take in the temporary folder: a walk over the chunk headers that
// seeks past the data.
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
// audio clips count, as only they are extracted. `room` gets the bytes the
// elements walked take in the temporary folder, each file in whole blocks of
// `blockSize` bytes.
std::optional<ShowFileBreach> FindPackBreach(PackFile& file, bool headDefinition,
                                             uint64_t blockSize, uint64_t& room);

// The room a project read takes in the temporary folder: the copies of its
// chunks, and beside them the elements of the packs that are read.
struct ProjectRoom {
    uint64_t chunks;          // the last chunk of each tag: a repeated one replaces its copy
    uint64_t headDefinition;  // the elements of the last head definition chunk
    uint64_t headAnimation;   // the elements of the last head animation chunk
};

// The same for a project whose chunks begin at the file's position: each
// chunk against its cap, all of them together, and the elements of every
// head definition and head animation chunk.
std::optional<ShowFileBreach> FindProjectBreach(PackFile& file, uint64_t blockSize,
                                                ProjectRoom& room);
