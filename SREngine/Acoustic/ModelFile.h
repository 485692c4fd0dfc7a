// A model file read whole into memory, with a cursor for binary fields and
// for the text forms. Every read is bounded by the bytes present, so a short
// or corrupted file ends in a failed read, never in a read past its end.
//
// Text follows the files' Windows text mode: a CR before LF is dropped, and
// keyword reads ("NumState %d") skip any white space as fscanf does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ModelFile {
public:
    // Files beyond this are refused as unreadable.
    static constexpr size_t kMaxBytes = size_t{1} << 30;

    // False when the file cannot be opened or read whole, or is no regular file.
    bool Open(const char* path);

    size_t Size() const { return data_.size(); }
    size_t Position() const { return pos_; }
    size_t Remaining() const { return data_.size() - pos_; }
    // False (position kept) beyond the end.
    bool Seek(size_t position);
    const uint8_t* Data() const { return data_.data(); }

    // Binary fields, little-endian; false (position kept) when too few bytes remain.
    bool ReadBytes(void* out, size_t n);
    bool ReadInt32(int32_t* out);
    bool ReadInt16(int16_t* out);
    bool ReadUInt8(uint8_t* out);
    bool ReadFloats(float* out, size_t n);
    bool ReadInt32s(int32_t* out, size_t n);

    // Text. Skips blanks, tabs, CR and LF; false at the end.
    bool SkipSpace();
    // fscanf(" <keyword> %d"): the keyword as a whole token, then a decimal
    // integer (in int range) after any white space.
    bool ReadKeywordInt(const char* keyword, int* out);
    // fscanf(" %s") into size bytes; false when none is left or it does not fit.
    bool ReadToken(char* out, size_t size);

    enum class Line { kRead, kEnd, kTooLong };
    // The rest of the current line without its LF (and a CR before it). A
    // line that does not fit into size - 1 characters is skipped whole.
    Line ReadLine(char* out, size_t size);
    // ReadLine from the next character that is not white space.
    Line ReadContentLine(char* out, size_t size);

private:
    std::vector<uint8_t> data_;
    size_t pos_ = 0;
};

// The first token of a line (split at blanks, tabs and LF) into name, and the
// rest of the line after it; false for a line without tokens.
bool SplitItemLine(const char* line, char* name, size_t nameSize, const char** rest);
