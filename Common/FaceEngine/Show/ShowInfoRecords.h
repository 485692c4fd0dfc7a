// The info records a show package keeps in memory, and the info records block
// of the show files they are read from and written to.
#pragma once

#include <cstdint>

#include "MessageSink.h"
#include "ShowFileFormat.h"

class PackFile;

struct ShowInfoRecords {
    // Project: the names of the packs it holds, and its own info.
    char headDefinitionName[kInfoNameSize];
    char headAnimationName[kInfoNameSize];
    FileInfoBlock projectFile;
    // Head definition pack.
    char faceTextureName[kInfoNameSize];
    char faceMaskName[kInfoNameSize];
    int32_t headDefinitionValue;
    FileInfoBlock headDefinitionFile;
    // Head animation pack.
    char speechName[kInfoNameSize];
    int32_t animationFlags[kAnimationFlagCount];
    FileInfoBlock headAnimationFile;
};

// Reads records until one that ends a block, or up to a tag that is none of
// the eight (left unread). A record's data fills its field up to the field's
// size; the rest of a longer record is skipped, a shorter one leaves the rest
// of the field as it was. Every text comes out NUL-terminated. On a record cut
// short or a failed read: false, with the cause.
bool ReadInfoRecords(PackFile& file, ShowInfoRecords& info, FileErrorCause& cause);

// Writes all records of `kind` (InfoKind), in their order.
bool WriteInfoRecords(PackFile& file, const ShowInfoRecords& info, int32_t kind);
