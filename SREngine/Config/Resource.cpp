/*
 * Looks up one value at a time by scanning the file from its first line: GetValue rewinds,
 * ReadLine fetches a line, DecomposeLine splits it in place, and the first match in the section
 * passes through ResolveVariable to the caller. The typed getters convert what GetValue delivers.
 * Lookups share the stream position and lineNumber_, so two must not run at once on one object.
 * After Close a lookup returns -1.
 */
#include "Resource.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "ListParse.h"
#include "RegularFile.h"
#include "Report.h"

namespace {

constexpr char kSectionKey[] = "Resource";
constexpr char kSeparators[] = " \t\n";
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";  // UTF-8's, as Windows editors write it

}  // namespace

Resource::Resource(const char* path) {
    if (path == nullptr || strlen(path) > kResourcePathMax) {
        // Never open a shortened name: it could be some other file.
        snprintf(path_, sizeof path_, "%s", path ? path : "");
        ReportFatalError("Resource::Resource", -1, "open file [%s]", path ? path : "");
        return;
    }
    snprintf(path_, sizeof path_, "%s", path);
    file_ = OpenRegularStream(path_, "r");
    if (file_ == nullptr) {
        ReportFatalError("Resource::Resource", -1, "open file [%s]", path_);
    }
}

Resource::~Resource() { Close(); }

void Resource::Close() {
    if (file_) {
        fclose(file_);
        file_ = nullptr;
    }
}

void Resource::SeekToFirstLine() {
    rewind(file_);
    lineNumber_ = 0;
    char mark[sizeof kByteOrderMark - 1];
    // The three mark bytes are compared without the literal's terminator. A file that is shorter
    // or starts otherwise is rewound again, which also clears the end-of-file state a short read
    // leaves.
    if (fread(mark, 1, sizeof mark, file_) != sizeof mark || memcmp(mark, kByteOrderMark, sizeof mark) != 0) {
        rewind(file_);
    }
}

Resource::Line Resource::ReadLine(char* line) {
    int length = 0;
    bool tooLong = false;
    int c;
    while ((c = getc(file_)) != EOF && c != '\n') {
        // Counting goes on past the buffer so that an overlong line is consumed to its end. One
        // character above the limit is kept because a line of 511 may still carry its CR: 512
        // counted become 511 below.
        if (length < kResourceLineMax + 1) {
            line[length] = static_cast<char>(c);
        }
        ++length;
    }
    // A last line without LF still counts; only end of file with nothing read ends the scan.
    if (c == EOF && length == 0) {
        return Line::kEnd;
    }
    ++lineNumber_;
    if (c == '\n' && length > 0 && length <= kResourceLineMax + 1 && line[length - 1] == '\r') {
        --length;
    }
    tooLong = length > kResourceLineMax;
    line[tooLong ? 0 : length] = '\0';
    return tooLong ? Line::kTooLong : Line::kRead;
}

int Resource::DecomposeLine(char* line, const char** key, const char** value) {
    char* state = nullptr;
    char* first = strtok_r(line, kSeparators, &state);
    if (first == nullptr) {
        return 0;
    }
    char* second = strtok_r(nullptr, kSeparators, &state);
    if (second == nullptr) {
        ReportError("Resource::DecomposeLine", -1, "Syntax error at line [%d] in file [%s]\n",
                    lineNumber_, path_);
        return -1;
    }
    // Whatever follows the second token belongs to the value as written, so a
    // folder with blanks in its name comes back whole.
    char* rest = strtok_r(nullptr, "\n", &state);
    // strtok_r put a NUL after the second token; a blank in its place joins the rest again, so
    // "dir My Files" gives the key dir and the value "My Files". The length limit below applies to
    // the joined value.
    if (rest != nullptr) {
        rest[-1] = ' ';
    }
    *key = first;
    if (strlen(second) > kResourceValueMax) {
        ReportError("Resource::DecomposeLine", -1,
                    "Value of [%s] longer than %d characters at line [%d] in file [%s]", first,
                    kResourceValueMax, lineNumber_, path_);
        return -2;
    }
    *value = second;
    return 1;
}

int Resource::GetValue(const char* section, const char* key, char* out) {
    if (file_ == nullptr || section == nullptr || key == nullptr) {
        return -1;
    }
    SeekToFirstLine();
    bool inSection = false;
    char line[kResourceLineMax + 2];
    for (;;) {
        const Line read = ReadLine(line);
        if (read == Line::kEnd) {
            return -1;
        }
        if (read == Line::kTooLong) {
            ReportError("Resource::DecomposeLine", -1, "Syntax error at line [%d] in file [%s]\n",
                        lineNumber_, path_);
            continue;
        }
        const char* lineKey = nullptr;
        const char* lineValue = nullptr;
        const int parts = DecomposeLine(line, &lineKey, &lineValue);
        // DecomposeLine sets the key before it checks the length, so the key can be compared here.
        // An overlong value of the wanted key ends the lookup; a later line with the same key is
        // not used instead.
        if (parts == -2 && inSection && strcmp(lineKey, key) == 0) {
            return -1;
        }
        if (parts != 1) {
            continue;
        }
        const bool sectionLine = strcmp(lineKey, kSectionKey) == 0;
        if (!inSection) {
            inSection = sectionLine && strcmp(lineValue, section) == 0;
        } else if (sectionLine) {
            return -1;
        } else if (strcmp(lineKey, key) == 0) {
            ResolveVariable(lineValue, out);
            return 0;
        }
    }
}

void Resource::ResolveVariable(const char* value, char* out) {
    if (value[0] == '$') {
        // atoi gives 0 when no number follows the "$", and the range test refuses that as it does
        // a number above parameterCount_.
        const int number = atoi(value + 1);
        if (number >= 1 && number <= parameterCount_) {
            snprintf(out, kResourceValueSize, "%s", parameters_[number - 1]);
            return;
        }
        ReportError("Resource::ResolveVariable", -1, "Undefined AP parameter [%s] in file [%s]",
                    value, path_);
    }
    snprintf(out, kResourceValueSize, "%s", value);
}

int Resource::GetInt(const char* section, const char* key, int* out) {
    char value[kResourceValueSize];
    if (GetValue(section, key, value) != 0) {
        return -1;
    }
    *out = atoi(value);
    return 0;
}

int Resource::GetFloat(const char* section, const char* key, float* out) {
    char value[kResourceValueSize];
    if (GetValue(section, key, value) != 0) {
        return -1;
    }
    *out = static_cast<float>(ParseDecimal(value));
    return 0;
}

int Resource::GetString(const char* section, const char* key, char* out) {
    return GetValue(section, key, out);
}

int Resource::GetPath(const char* section, const char* key, char* out) {
    char value[kResourceValueSize];
    if (GetValue(section, key, value) != 0) {
        return -1;
    }
    ResolvePath(value, out);
    return 0;
}

void Resource::ResolvePath(const char* value, char* out) const {
    const char* slash = strrchr(path_, '/');
    if (value[0] == '/' || slash == nullptr) {
        snprintf(out, kResourcePathValueSize, "%s", value);
        return;
    }
    // For /etc/app/a.cfg and models/x the first 8 characters of path_ are kept, giving
    // /etc/app/models/x. Without a slash in path_ the folder is the working directory, where a
    // relative name already points, so the branch above copies it.
    snprintf(out, kResourcePathValueSize, "%.*s/%s", static_cast<int>(slash - path_), path_, value);
}
