/*
 * Serialises a finished head mesh twice, as packed binary and as labelled text. Both encoders walk
 * the mesh in the same order: counts, vertices, triangles, feature points, regions, then the left
 * eyelid, right eyelid and edge pairs. A change to the order or content of one has to be made in
 * the other too. The mesh is only read, and its indices are written without checks.
 */
#include "FaceModelWriter.h"

#include <cstdio>
#include <cstring>

#include "LittleEndianBytes.h"

namespace {

// The count goes first because the pairs have no end marker. List order is kept, which matters for
// eyelids, where the later pairs decide where the lower lid goes.
void PutPairs(LittleEndianBytes& out, const std::vector<VertexPair>& pairs) {
    out.I32(static_cast<int32_t>(pairs.size()));
    for (const VertexPair& p : pairs) {
        out.I32(p.first);
        out.I32(p.second);
    }
}

// Every coordinate of the head is a multiple of 2^-12 below 2^6, so twelve
// decimals hold it exactly; trailing zeros are dropped.
std::string Exact(float value) {
    char text[48];
    std::snprintf(text, sizeof text, "%.12f", static_cast<double>(value));
    size_t n = std::strlen(text);
    // Stripping stops at the decimal point, so zeros of the whole part survive: 20.5 becomes
    // "20.5" and 20 becomes "20.", which then loses its point.
    while (n > 0 && text[n - 1] == '0') {
        --n;
    }
    if (n > 0 && text[n - 1] == '.') {
        --n;
    }
    std::string s(text, n);
    // A negative zero prints with its sign and is stripped to "-0"; it is written as "0", which
    // compares equal.
    return s == "-0" ? "0" : s;
}

void AddLine(std::string& out, std::initializer_list<std::string> words) {
    bool first = true;
    for (const std::string& w : words) {
        if (!first) {
            out += ' ';
        }
        out += w;
        first = false;
    }
    out += '\n';
}

void AddPairs(std::string& out, const char* label, const std::vector<VertexPair>& pairs) {
    AddLine(out, {label, std::to_string(pairs.size())});
    for (size_t k = 0; k < pairs.size(); ++k) {
        AddLine(out, {"Pair", std::to_string(k), std::to_string(pairs[k].first),
                      std::to_string(pairs[k].second)});
    }
}

}  // namespace

std::vector<uint8_t> EncodeBinaryFaceModel(const HeadMesh& mesh) {
    LittleEndianBytes out;
    out.I32(static_cast<int32_t>(mesh.vertices.size()));
    out.I32(static_cast<int32_t>(mesh.triangles.size()));
    for (const HeadVertex& v : mesh.vertices) {
        out.F32(v.x);
        out.F32(v.y);
        out.F32(v.z);
    }
    for (const HeadTriangle& t : mesh.triangles) {
        for (int32_t c : t.corner) {
            out.I32(c);
        }
        out.I32(t.slot);
        // Texture coordinates are interleaved per corner, u then v, which makes a triangle 40
        // bytes: four integers and six floats.
        for (int k = 0; k < 3; ++k) {
            out.F32(t.u[k]);
            out.F32(t.v[k]);
        }
    }
    // No count precedes these, as the number of slots is fixed; a slot left unbound holds -1 and
    // is still written to keep later ones in place.
    for (int32_t vertex : mesh.featurePoints) {
        out.I32(vertex);
    }
    for (const std::vector<int32_t>& region : mesh.regions) {
        out.I32(static_cast<int32_t>(region.size()));
        for (int32_t vertex : region) {
            out.I32(vertex);
        }
    }
    PutPairs(out, mesh.leftEyelids);
    PutPairs(out, mesh.rightEyelids);
    PutPairs(out, mesh.edges);
    return out.Take();
}

std::string EncodeTextFaceModel(const HeadMesh& mesh) {
    std::string out;
    AddLine(out, {"Vertices", std::to_string(mesh.vertices.size()), "Triangles",
                  std::to_string(mesh.triangles.size())});
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const HeadVertex& v = mesh.vertices[i];
        AddLine(out, {"Vertex", std::to_string(i), Exact(v.x), Exact(v.y), Exact(v.z)});
    }
    for (size_t i = 0; i < mesh.triangles.size(); ++i) {
        const HeadTriangle& t = mesh.triangles[i];
        AddLine(out, {"Triangle", std::to_string(i), std::to_string(t.corner[0]),
                      std::to_string(t.corner[1]), std::to_string(t.corner[2]),
                      std::to_string(t.slot), Exact(t.u[0]), Exact(t.v[0]), Exact(t.u[1]),
                      Exact(t.v[1]), Exact(t.u[2]), Exact(t.v[2])});
    }
    AddLine(out, {"FeaturePoints"});
    // Runs on across the groups without restarting, so featurePoints must be laid out group by
    // group, while the printed group and point numbers start at 1.
    size_t slot = 0;
    for (int g = 0; g < FaceModelTables::kGroupCount; ++g) {
        for (int p = 0; p < FaceModelTables::kGroupSizes[g]; ++p) {
            AddLine(out, {"Point", std::to_string(g + 1), std::to_string(p + 1),
                          std::to_string(mesh.featurePoints[slot++])});
        }
    }
    AddLine(out, {"Regions"});
    for (size_t r = 0; r < mesh.regions.size(); ++r) {
        // The region number is joined to the label as one word, "Region0", but stands alone on the
        // member lines.
        AddLine(out, {"Region" + std::to_string(r), std::to_string(mesh.regions[r].size())});
        for (int32_t vertex : mesh.regions[r]) {
            AddLine(out, {"Member", std::to_string(r), std::to_string(vertex)});
        }
    }
    AddPairs(out, "LeftEyelid", mesh.leftEyelids);
    AddPairs(out, "RightEyelid", mesh.rightEyelids);
    AddPairs(out, "Edges", mesh.edges);
    return out;
}
