// The binary face model: little-endian int32 and float32, no header. The
// reading itself and the memory form; the file form is apart.
#include <cstring>
#include <exception>

#include "BinaryFaceModelSource.h"
#include "FaceModelContent.h"
#include "FaceModelFiles.h"

namespace {

constexpr uint64_t kVertexBytes = 12;    // x, y, z
constexpr uint64_t kTriangleBytes = 40;  // three corners, slot, six texture coordinates
constexpr uint64_t kPairBytes = 8;

// A buffer's bytes.
class MemorySource : public BinarySource {
public:
    MemorySource(const uint8_t* data, uint64_t length) : BinarySource(length), m_data(data) {}

private:
    bool ReadBytes(void* out, uint64_t n) override {
        // No bounds test is needed here: Read() has already refused an n beyond Remaining(), so
        // the pointer stays within the length given to the constructor.
        memcpy(out, m_data, n);
        m_data += n;
        return true;
    }

    const uint8_t* m_data;
};

bool ReadPairs(BinarySource& in, std::vector<FaceModelContent::Pair>& pairs) {
    int32_t count;
    // The count is held against the bytes left before the resize, so a short input cannot ask for
    // a long list; 3 pairs need 24 bytes.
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
    // Both counts are known to be non-negative here, and widening to 64 bits keeps the products
    // from overflowing. 100 vertices and 50 triangles need 1200 + 2000 = 3200 bytes; with fewer
    // left, the function returns before either list is allocated.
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
    // No count precedes these entries, as their number is fixed. The indices are kept as read,
    // with no range check at this stage.
    for (int32_t& vertex : c.featurePoints) {
        if (!in.ReadInt(vertex)) {
            return false;
        }
    }
    // Each region is its own count followed by that many 4-byte vertex indices; an empty region is
    // just a zero count.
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
    // The calls follow the order of the lists in the data, and && stops at the first that fails.
    // Bytes left over after the edges are not an error.
    return ReadPairs(in, c.leftEyelids) && ReadPairs(in, c.rightEyelids) && ReadPairs(in, c.edges);
}

// Reads a whole model. `target`, when given, fixes the counts the model must have.
bool ReadContent(BinarySource& in, const FaceModel* target, FaceModelContent& c) {
    if (!in.ReadInt(c.vertexCount) || !in.ReadInt(c.triangleCount)) {
        return false;
    }
    if (target != nullptr) {
        // A refill keeps the model's vertex and triangle storage, so the data must fit it exactly;
        // the general limits apply only to a new model.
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

}  // namespace

FaceModel* ReadBinaryModel(BinarySource& in, FaceModel* model) {
    try {
        FaceModelContent content;
        // Everything is parsed into a local content first, so bad data are found before the model
        // is cleared.
        if (!ReadContent(in, model, content)) {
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

FaceModel* ReadBinaryFaceModelFromMemory(FaceModel* model, const void* data, int64_t offset,
                                         int64_t length) {
    if (data == nullptr || offset < 0 || length < 0) {
        return nullptr;
    }
    // The length counts from the offset, not from data: offset 16 with length 100 covers bytes 16
    // to 115.
    MemorySource in(static_cast<const uint8_t*>(data) + offset, static_cast<uint64_t>(length));
    return ReadBinaryModel(in, model);
}
