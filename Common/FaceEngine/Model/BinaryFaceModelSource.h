// The bytes a binary face model is read from, and the reading that both the
// memory and the file form share.
#pragma once

#include <cstdint>
#include <cstring>

#include "ByteOrder.h"
#include "FaceModel.h"

// Remaining() is exact, so every count can be checked before it is used.
class BinarySource {
public:
    explicit BinarySource(uint64_t length) : m_remaining(length) {}
    virtual ~BinarySource() = default;

    uint64_t Remaining() const { return m_remaining; }

    bool Read(void* out, uint64_t n) {
        if (n > m_remaining || !ReadBytes(out, n)) {
            return false;
        }
        m_remaining -= n;
        return true;
    }

    bool ReadInt(int32_t& value) {
        uint8_t b[4];
        if (!Read(b, 4)) {
            return false;
        }
        value = static_cast<int32_t>(LoadU32(b));
        return true;
    }

    bool ReadFloat(float& value) {
        int32_t bits;
        if (!ReadInt(bits)) {
            return false;
        }
        memcpy(&value, &bits, sizeof value);
        return true;
    }

    // A list count that is not negative, within `cap`, and whose items of
    // itemBytes each are all present.
    bool ReadCount(int32_t& count, int32_t cap, uint64_t itemBytes) {
        return ReadInt(count) && count >= 0 && count <= cap &&
               static_cast<uint64_t>(count) * itemBytes <= m_remaining;
    }

private:
    // The next n bytes, never more than remain.
    virtual bool ReadBytes(void* out, uint64_t n) = 0;

    uint64_t m_remaining;
};

// A whole model from `in`: a new one (owned by the caller) when `model` is
// null, else `model` refilled in place, its counts required to match. Null
// when the data do not read, with `model` untouched.
FaceModel* ReadBinaryModel(BinarySource& in, FaceModel* model);
