// The recognizer's text configuration file: sections opened by a line
// "Resource <name>", then lines "<key> <value>". Nothing is kept parsed:
// every lookup reads the file again from its start, and only the first
// section of a name is searched. Keys and section names are case-sensitive.
//
// Lines end with LF, a CR just before it is dropped; a UTF-8 byte-order mark
// before the first line is skipped. A line of more than 511 characters is
// reported and skipped; a value of more than 255 is reported and counts as
// missing. Lookups write nothing when a key is missing: the caller decides
// whether it is required.
#pragma once

#include <cstdio>

inline constexpr int kResourcePathMax = 251;
inline constexpr int kResourceLineMax = 511;
inline constexpr int kResourceValueMax = 255;
// Buffers handed to GetValue and GetString hold this many bytes.
inline constexpr int kResourceValueSize = kResourceValueMax + 1;
// Buffers handed to GetPath and ResolvePath: the configuration's folder, "/"
// and a value.
inline constexpr int kResourcePathValueSize = kResourcePathMax + 1 + kResourceValueSize;

class Resource {
public:
    // Opens the file read-only; when it cannot, or it is no regular file,
    // reports it fatally and every lookup finds nothing.
    explicit Resource(const char* path);
    virtual ~Resource();
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    // 0 with the value in out (kResourceValueSize bytes), or -1.
    int GetValue(const char* section, const char* key, char* out);
    // 0 with the leading decimal integer (none: 0), or -1 with out untouched.
    int GetInt(const char* section, const char* key, int* out);
    int GetFloat(const char* section, const char* key, float* out);
    int GetString(const char* section, const char* key, char* out);
    // GetString for the name of a file or folder, into kResourcePathValueSize
    // bytes: a relative name is taken from the configuration file's folder,
    // so that a program folder works wherever it is copied to.
    int GetPath(const char* section, const char* key, char* out);
    // An absolute name as it is, a relative one after the configuration
    // file's folder.
    void ResolvePath(const char* value, char* out) const;
    // "$<n>" names run-time parameter n; no parameter is ever set, so the
    // value comes back as written after a report. Anything else is copied.
    void ResolveVariable(const char* value, char* out);
    void Close();

    bool IsOpen() const { return file_ != nullptr; }
    const char* Path() const { return path_; }

private:
    enum class Line { kRead, kTooLong, kEnd };
    // The start of the file, past a byte-order mark.
    void SeekToFirstLine();
    Line ReadLine(char* line);
    // Key and value of a line: 1, 0 for a line without tokens, -1 for a
    // syntax error (reported), -2 for an overlong value (reported).
    int DecomposeLine(char* line, const char** key, const char** value);

    char path_[kResourcePathMax + 1] = {};
    FILE* file_ = nullptr;
    int lineNumber_ = 0;
    static constexpr int kMaxParameters = 256;
    const char* parameters_[kMaxParameters] = {};
    int parameterCount_ = 0;
};
