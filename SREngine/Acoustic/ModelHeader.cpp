/*
 * Classifies a model file by its first 16 bytes and leaves the cursor where its data begin.
 * ReadModelHeader compares those bytes with the known tags, derives flags and form from the match,
 * and checks the weighting bits last. HeaderUsable then turns the result into a report, so a
 * loader needs only one yes or no before it parses on.
 */
#include "ModelHeader.h"

#include <cstdio>
#include <cstring>

#include "ByteOrder.h"
#include "ModelFile.h"
#include "Report.h"

// Comparing n + 1 bytes includes the tag's NUL, so a longer word that merely starts with the tag
// does not match. The length test keeps the comparison inside the 16 bytes.
bool HeaderIs(const char (&bytes)[kModelHeaderBytes], const char* tag) {
    const size_t n = strlen(tag);
    return n < kModelHeaderBytes && memcmp(bytes, tag, n + 1) == 0;
}

HeaderResult ReadModelHeader(ModelFile& file, ModelHeader* header) {
    char bytes[kModelHeaderBytes];
    file.Seek(0);
    if (!file.ReadBytes(bytes, sizeof bytes)) {
        return HeaderResult::kShort;
    }
    ModelHeader h;
    if (memcmp(bytes, "VREAMVer", 8) == 0) {
        h.form = HeaderForm::kVersionedText;
        file.Seek(0);
        char line[256];
        unsigned flags = 0;
        // A first line of more than 255 characters comes back as kTooLong and is refused like a
        // missing version.
        if (file.ReadLine(line, sizeof line) != ModelFile::Line::kRead ||
            sscanf(line, "VREAMVer %x", &flags) != 1) {
            return HeaderResult::kBadVersion;
        }
        h.flags = static_cast<int32_t>(flags);
    } else if (memcmp(bytes, "VREVer", 6) == 0) {
        h.form = HeaderForm::kVersionedBinary;
        const int32_t offset = static_cast<int32_t>(LoadU32(reinterpret_cast<uint8_t*>(bytes) + 8));
        h.flags = static_cast<int32_t>(LoadU32(reinterpret_cast<uint8_t*>(bytes) + 12));
        // The offset counts from the start of the file. A negative one is refused before the cast
        // would turn it into a huge position.
        if (offset < 0 || !file.Seek(static_cast<size_t>(offset))) {
            return HeaderResult::kBadVerHeader;
        }
        h.binary = true;
    } else if (HeaderIs(bytes, "WIGBINARY")) {
        h.form = HeaderForm::kWigBinary;
        h.flags = kModelWIG | kModelBinary;
        h.binary = true;
    } else if (memcmp(bytes, "WIGTEXT", 7) == 0) {
        h.form = HeaderForm::kWigText;
        h.flags = kModelWIG;
        file.Seek(0);
        // A one-byte buffer has room only for the NUL, so kTooLong is the normal outcome here; the
        // cursor still moves on to the second line.
        char line[1];
        file.ReadLine(line, sizeof line);  // skipped whole, however long
    } else if (HeaderIs(bytes, kAcousticsTag)) {
        h.form = HeaderForm::kWisBinary;
        h.flags = kModelBinary;
        h.binary = true;
    } else {
        // No tag matched, so the 16 bytes already read belong to the data and must be read again
        // as text.
        file.Seek(0);
    }
    // Flags 0x110 give 0x100, which is WIG; 0x200 is neither kind. The header is copied out before
    // that refusal because HeaderUsable prints the weighting from it.
    const int32_t weighting = h.flags & kModelWeightingMask;
    h.wig = weighting == kModelWIG;
    *header = h;
    if (weighting != 0 && weighting != kModelWIG) {
        return HeaderResult::kUnknownWeighting;
    }
    return HeaderResult::kOk;
}

bool HeaderUsable(HeaderResult result, const ModelHeader& header, const char* tag, bool stateFile) {
    const int32_t weighting = header.flags & kModelWeightingMask;
    switch (result) {
        case HeaderResult::kShort:
            ReportError(tag, -1, stateFile ? "Fail to get header\n" : "Fail to get header");
            return false;
        case HeaderResult::kBadVerHeader:
            ReportError(tag, -1, "Fail to get VerHeader\n");
            return false;
        case HeaderResult::kBadVersion:
            ReportError(tag, -1, "Fail to get version\n");
            return false;
        case HeaderResult::kUnknownWeighting:
            if (stateFile && header.form == HeaderForm::kVersionedBinary) {
                ReportError(tag, -1, "Unknown weighting mode %d\n", weighting);
            } else {
                ReportError(tag, -1, "Unknown weighting mode %#x\n", weighting);
            }
            return false;
        case HeaderResult::kOk:
            break;
    }
    return true;
}
