// The binary face model: little-endian int32 and float32, no header.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <exception>

#include "ByteOrder.h"
#include "FaceModelContent.h"
#include "FaceModelFiles.h"

namespace {

constexpr uint64_t kVertexBytes = 12;    // x, y, z
constexpr uint64_t kTriangleBytes = 40;  // three corners, slot, six texture coordinates
constexpr uint64_t kPairBytes = 8;

// The bytes of a model, from a buffer or from an open file. Remaining() is
// exact in both cases, so every count can be checked before it is used.
class BinarySource {
public:
    BinarySource(const uint8_t* data, uint64_t length) : m_data(data), m_remaining(length) {}
    BinarySource(FILE* file, uint64_t length) : m_file(file), m_remaining(length) {}

    uint64_t Remaining() const { return m_remaining; }

    bool Read(void* out, uint64_t n) {
        if (n > m_remaining) {
            return false;
        }
        if (m_file != nullptr) {
            if (fread(out, 1, n, m_file) != n) {
                return false;
            }
        } else {
            memcpy(out, m_data, n);
            m_data += n;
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
    const uint8_t* m_data = nullptr;
    FILE* m_file = nullptr;
    uint64_t m_remaining;
};

bool ReadPairs(BinarySource& in, std::vector<FaceModelContent::Pair>& pairs) {
    int32_t count;
    if (!in.ReadCount(count, kMaxFaceModelListLength, kPairBytes)) {
        return false;
    }
    pairs.resize(count);
    for (FaceModelContent::Pair& pair : pairs) {
        if (!in.ReadInt(pair.first) || !in.ReadInt(pair.second)) {
            return false;
        }
    }
    return true;
}

// The model after its counts, which the caller has read and checked.
bool ReadBody(BinarySource& in, FaceModelContent& c) {
    uint64_t geometryBytes = static_cast<uint64_t>(c.vertexCount) * kVertexBytes +
                             static_cast<uint64_t>(c.triangleCount) * kTriangleBytes;
    if (geometryBytes > in.Remaining()) {
        return false;
    }
    c.vertices.resize(c.vertexCount);
    for (Vec3f& v : c.vertices) {
        if (!in.ReadFloat(v.x) || !in.ReadFloat(v.y) || !in.ReadFloat(v.z)) {
            return false;
        }
    }
    c.triangles.resize(c.triangleCount);
    for (FaceModelContent::Triangle& t : c.triangles) {
        if (!in.ReadInt(t.corner[0]) || !in.ReadInt(t.corner[1]) || !in.ReadInt(t.corner[2]) ||
            !in.ReadInt(t.slot)) {
            return false;
        }
        for (FaceTexCoord& tc : t.texCoord) {
            if (!in.ReadFloat(tc.u) || !in.ReadFloat(tc.v)) {
                return false;
            }
        }
    }
    for (int32_t& vertex : c.featurePoints) {
        if (!in.ReadInt(vertex)) {
            return false;
        }
    }
    for (std::vector<int32_t>& region : c.regions) {
        int32_t count;
        if (!in.ReadCount(count, kMaxFaceModelListLength, 4)) {
            return false;
        }
        region.resize(count);
        for (int32_t& vertex : region) {
            if (!in.ReadInt(vertex)) {
                return false;
            }
        }
    }
    c.hasFeatureData = true;
    return ReadPairs(in, c.leftEyelids) && ReadPairs(in, c.rightEyelids) && ReadPairs(in, c.edges);
}

// Reads a whole model. `target`, when given, fixes the counts the model must have.
bool ReadContent(BinarySource& in, const FaceModel* target, FaceModelContent& c) {
    if (!in.ReadInt(c.vertexCount) || !in.ReadInt(c.triangleCount)) {
        return false;
    }
    if (target != nullptr) {
        if (c.vertexCount != target->GetVertexCount() ||
            c.triangleCount != target->GetTriangleCount()) {
            return false;
        }
    } else if (c.vertexCount < 0 || c.vertexCount > kMaxFaceModelVertices || c.triangleCount < 0 ||
               c.triangleCount > kMaxFaceModelTriangles) {
        return false;
    }
    return ReadBody(in, c);
}

bool ReadFromFile(const char* path, int64_t offset, const FaceModel* target, FaceModelContent& c) {
    if (path == nullptr || offset < 0) {
        return false;
    }
    FILE* file = fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    bool ok = false;
    struct stat st;
    if (fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode) && offset <= st.st_size &&
        fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0) {
        BinarySource in(file, static_cast<uint64_t>(st.st_size - offset));
        ok = ReadContent(in, target, c);
    }
    fclose(file);
    return ok;
}

bool ReadFromMemory(const void* buffer, int64_t offset, int64_t length, const FaceModel* target,
                    FaceModelContent& c) {
    if (buffer == nullptr || offset < 0 || length < 0) {
        return false;
    }
    BinarySource in(static_cast<const uint8_t*>(buffer) + offset, static_cast<uint64_t>(length));
    return ReadContent(in, target, c);
}

}  // namespace

FaceModel* ReadBinaryFaceModel(FaceModel* model, const void* source, int32_t fromMemory,
                               int64_t offset, int64_t length) {
    try {
        FaceModelContent content;
        bool ok = fromMemory
                      ? ReadFromMemory(source, offset, length, model, content)
                      : ReadFromFile(static_cast<const char*>(source), offset, model, content);
        if (!ok) {
            return nullptr;
        }
        if (model == nullptr) {
            return MakeFaceModel(content);
        }
        // A refill replaces the region lists rather than adding to them.
        model->ClearState();
        model->ClearRegions();
        ApplyFaceModelContent(*model, content);
        return model;
    } catch (const std::exception&) {
        return nullptr;
    }
}

FaceModel* LoadBinaryFaceModel(const void* source, int32_t fromMemory, int64_t offset,
                               int64_t length) {
    return ReadBinaryFaceModel(nullptr, source, fromMemory, offset, length);
}
