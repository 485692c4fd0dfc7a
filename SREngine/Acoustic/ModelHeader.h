// The 16-byte header that decides the layout of genone and state files.
#pragma once

#include <cstdint>

class ModelFile;

// Model flags.
inline constexpr int32_t kModelBinary = 0x10;
inline constexpr int32_t kModelWeightingMask = 0x0F00;
inline constexpr int32_t kModelWIG = 0x100;  // weighting bits of WIG; 0 is WIS
inline constexpr int32_t kModelSampleRateMask = 0xF000;

inline constexpr int kModelHeaderBytes = 16;
// The tag of binary phone, triphone and unversioned WIS files.
inline constexpr char kAcousticsTag[] = "VREACOUSTICS";

enum class HeaderForm {
    kVersionedText,    // "VREAMVer %x" first line
    kVersionedBinary,  // "VREVer": {tag[8]; int32 data offset; int32 flags}
    kWigBinary,        // "WIGBINARY"
    kWigText,          // "WIGTEXT", first line skipped
    kWisBinary,        // "VREACOUSTICS"
    kPlainText,        // anything else: WIS text from the first line
};

enum class HeaderResult {
    kOk,
    kShort,             // fewer than 16 bytes
    kBadVerHeader,      // data offset outside the file
    kBadVersion,        // no "VREAMVer %x"
    kUnknownWeighting,  // weighting bits neither WIS nor WIG
};

struct ModelHeader {
    HeaderForm form = HeaderForm::kPlainText;
    int32_t flags = 0;
    bool binary = false;
    bool wig = false;
};

// Reads the header and leaves the file at the first data byte (text forms: the
// line the data start on).
HeaderResult ReadModelHeader(ModelFile& file, ModelHeader* header);

// Reports a header problem under tag in the wording of genone files or of
// state files; true when there was none.
bool HeaderUsable(HeaderResult result, const ModelHeader& header, const char* tag, bool stateFile);

// True when the first 16 bytes hold the NUL-terminated tag.
bool HeaderIs(const char (&bytes)[kModelHeaderBytes], const char* tag);
