/*
 * Loads a regular file into memory and reads it through one cursor, pos_, which the binary and
 * text readers share. Open fills data_ and rewinds the cursor; the readers then check what is left
 * before they copy. Binary reads, ReadToken and ReadKeywordInt leave the cursor in place on
 * failure, whereas ReadLine moves past a line even if it does not fit. SplitItemLine works on a
 * line already copied out.
 */
#include "ModelFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "ByteOrder.h"
#include "FileIo.h"
#include "RegularFile.h"

namespace {

bool IsSpace(uint8_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

bool ModelFile::Open(const char* path) {
    // Cleared first, so a failed Open leaves no data from an earlier file.
    data_.clear();
    pos_ = 0;
    if (path == nullptr) {
        return false;
    }
    const int fd = OpenRegularFile(path);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    bool ok = fstat(fd, &info) == 0 && info.st_size >= 0 &&
              static_cast<uint64_t>(info.st_size) <= kMaxBytes;
    if (ok) {
        data_.resize(static_cast<size_t>(info.st_size));
        const ssize_t got = ReadFully(fd, data_.data(), data_.size());
        ok = got >= 0;
        if (ok) {
            // The file may have shrunk since fstat; cutting data_ to the bytes received keeps the
            // unfilled tail from being read as content.
            data_.resize(static_cast<size_t>(got));
        }
    }
    close(fd);
    if (!ok) {
        data_.clear();
    }
    return ok;
}

bool ModelFile::Seek(size_t position) {
    // A position equal to the size is accepted and puts the cursor at the end.
    if (position > data_.size()) {
        return false;
    }
    pos_ = position;
    return true;
}

bool ModelFile::ReadBytes(void* out, size_t n) {
    // Compares with the bytes left, because pos_ + n could wrap for a huge n.
    if (n > Remaining()) {
        return false;
    }
    if (n > 0) {
        memcpy(out, data_.data() + pos_, n);
    }
    pos_ += n;
    return true;
}

bool ModelFile::ReadInt32(int32_t* out) {
    uint8_t b[4];
    if (!ReadBytes(b, 4)) {
        return false;
    }
    *out = static_cast<int32_t>(LoadU32(b));
    return true;
}

bool ModelFile::ReadInt16(int16_t* out) {
    uint8_t b[2];
    if (!ReadBytes(b, 2)) {
        return false;
    }
    *out = static_cast<int16_t>(LoadU16(b));
    return true;
}

bool ModelFile::ReadUInt8(uint8_t* out) {
    return ReadBytes(out, 1);
}

bool ModelFile::ReadFloats(float* out, size_t n) {
    // Divides because 4 * n could wrap. With 10 bytes left, 2 floats can be read.
    if (n > Remaining() / 4) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        const uint32_t bits = LoadU32(data_.data() + pos_ + 4 * i);
        // Copies the bit pattern, as a cast would convert the integer's value. NaN patterns pass,
        // so callers have to check for them.
        memcpy(&out[i], &bits, 4);
    }
    pos_ += 4 * n;
    return true;
}

bool ModelFile::ReadInt32s(int32_t* out, size_t n) {
    if (n > Remaining() / 4) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        out[i] = static_cast<int32_t>(LoadU32(data_.data() + pos_ + 4 * i));
    }
    pos_ += 4 * n;
    return true;
}

bool ModelFile::SkipSpace() {
    while (pos_ < data_.size() && IsSpace(data_[pos_])) {
        ++pos_;
    }
    return pos_ < data_.size();
}

bool ModelFile::ReadToken(char* out, size_t size) {
    const size_t start = pos_;
    if (!SkipSpace()) {
        pos_ = start;
        return false;
    }
    size_t end = pos_;
    while (end < data_.size() && !IsSpace(data_[end])) {
        ++end;
    }
    const size_t length = end - pos_;
    // The extra 1 is for the terminator. A token that does not fit is left unread, along with the
    // space before it.
    if (length + 1 > size) {
        pos_ = start;
        return false;
    }
    memcpy(out, data_.data() + pos_, length);
    out[length] = '\0';
    pos_ = end;
    return true;
}

// Matches a whole word and the integer after it: "Dimension 39" gives 39 and leaves the cursor
// just after the 9.
bool ModelFile::ReadKeywordInt(const char* keyword, int* out) {
    const size_t start = pos_;
    const size_t keyLength = strlen(keyword);
    char number[32];
    // The length test must precede memcmp to keep it inside the data. Space or the end has to
    // follow, so "Dim" does not match "DimStart".
    if (!SkipSpace() || Remaining() < keyLength ||
        memcmp(data_.data() + pos_, keyword, keyLength) != 0 ||
        (Remaining() > keyLength && !IsSpace(data_[pos_ + keyLength]))) {
        pos_ = start;
        return false;
    }
    pos_ += keyLength;
    // The number's token, cut at the first character that is no digit.
    if (!SkipSpace()) {
        pos_ = start;
        return false;
    }
    size_t n = 0;
    if (data_[pos_] == '-' || data_[pos_] == '+') {
        number[n++] = static_cast<char>(data_[pos_++]);
    }
    while (pos_ < data_.size() && data_[pos_] >= '0' && data_[pos_] <= '9' && n < sizeof number - 1) {
        number[n++] = static_cast<char>(data_[pos_++]);
    }
    number[n] = '\0';
    // Refuses a missing number, a lone sign, and a number with digits left over once the buffer is
    // full.
    if (n == 0 || number[n - 1] < '0' || number[n - 1] > '9' ||
        (pos_ < data_.size() && data_[pos_] >= '0' && data_[pos_] <= '9')) {
        pos_ = start;
        return false;
    }
    // strtol sets errno on overflow but does not clear it on success.
    errno = 0;
    const long value = strtol(number, nullptr, 10);
    // Where long has 64 bits, 3000000000 gets through strtol and is refused by the range test.
    if (errno != 0 || value < INT_MIN || value > INT_MAX) {
        pos_ = start;
        return false;
    }
    *out = static_cast<int>(value);
    return true;
}

ModelFile::Line ModelFile::ReadLine(char* out, size_t size) {
    if (pos_ >= data_.size()) {
        return Line::kEnd;
    }
    const uint8_t* begin = data_.data() + pos_;
    const void* lf = memchr(begin, '\n', Remaining());
    size_t length = lf != nullptr ? static_cast<const uint8_t*>(lf) - begin : Remaining();
    // Moves on before the length is tested, so the next call starts at the following line even
    // after kTooLong. For "ab\r\n" the cursor advances by 4 and out receives "ab".
    pos_ += lf != nullptr ? length + 1 : length;
    if (lf != nullptr && length > 0 && begin[length - 1] == '\r') {
        --length;
    }
    if (length + 1 > size) {
        return Line::kTooLong;
    }
    memcpy(out, begin, length);
    out[length] = '\0';
    return Line::kRead;
}

ModelFile::Line ModelFile::ReadContentLine(char* out, size_t size) {
    // Skips blank lines and also the leading space of the line returned.
    if (!SkipSpace()) {
        return Line::kEnd;
    }
    return ReadLine(out, size);
}

// Splits "Mean 1 2" into the name "Mean" and a rest of " 1 2". The rest points into line, so it is
// valid only as long as that buffer. On failure neither output is written.
bool SplitItemLine(const char* line, char* name, size_t nameSize, const char** rest) {
    const char* p = line;
    while (*p == ' ' || *p == '\t' || *p == '\n') {
        ++p;
    }
    const char* end = p;
    while (*end != '\0' && *end != ' ' && *end != '\t' && *end != '\n') {
        ++end;
    }
    const size_t length = static_cast<size_t>(end - p);
    if (length == 0 || length + 1 > nameSize) {
        return false;
    }
    memcpy(name, p, length);
    name[length] = '\0';
    *rest = end;
    return true;
}
