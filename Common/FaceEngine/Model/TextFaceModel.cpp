// The text face model: decimal words separated by white space, each item
// preceded by label words whose text is ignored.
#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "FaceModelContent.h"
#include "FaceModelFiles.h"
#include "RegularFile.h"

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Words of a text held in memory; a word is a view into that text.
class WordReader {
public:
    explicit WordReader(std::string_view text) : m_text(text) {}

    bool AtEnd() {
        SkipSpace();
        return m_pos == m_text.size();
    }

    bool Next(std::string_view& word) {
        SkipSpace();
        size_t start = m_pos;
        while (m_pos < m_text.size() && !IsSpace(m_text[m_pos])) {
            ++m_pos;
        }
        word = m_text.substr(start, m_pos - start);
        return !word.empty();
    }

    bool Skip(int32_t count) {
        std::string_view word;
        for (int32_t i = 0; i < count; ++i) {
            if (!Next(word)) {
                return false;
            }
        }
        return true;
    }

    // A whole word that is a decimal integer in the int32 range.
    bool Int(int32_t& value) { return Number(value); }

    // A whole word that is a floating-point number.
    bool Float(float& value) { return Number(value); }

    // Skips `labels` words, then reads a list count within `cap`.
    bool Count(int32_t labels, int32_t& count, int32_t cap) {
        return Skip(labels) && Int(count) && count >= 0 && count <= cap;
    }

private:
    // The next word, whole, as a number of type T (a leading '+' allowed).
    template <typename T>
    bool Number(T& value) {
        std::string_view word;
        if (!Next(word)) {
            return false;
        }
        if (word.size() > 1 && word[0] == '+') {
            word.remove_prefix(1);
        }
        auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        return error == std::errc() && end == word.data() + word.size();
    }

    void SkipSpace() {
        while (m_pos < m_text.size() && IsSpace(m_text[m_pos])) {
            ++m_pos;
        }
    }

    std::string_view m_text;
    size_t m_pos = 0;
};

bool ReadWholeFile(const char* path, std::string& text) {
    FILE* file = OpenRegularStream(path, "rb");
    if (file == nullptr) {
        return false;
    }
    bool ok = false;
    struct stat st;
    if (fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
        st.st_size <= kMaxTextFaceModelBytes) {
        text.resize(static_cast<size_t>(st.st_size));
        ok = fread(text.data(), 1, text.size(), file) == text.size();
    }
    fclose(file);
    return ok;
}

bool ReadPairs(WordReader& in, std::vector<FaceModelContent::Pair>& pairs) {
    int32_t count;
    if (!in.Count(1, count, kMaxFaceModelListLength)) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        FaceModelContent::Pair pair;
        if (!in.Skip(2) || !in.Int(pair.first) || !in.Int(pair.second)) {
            return false;
        }
        pairs.push_back(pair);
    }
    return true;
}

bool ReadFeatureData(WordReader& in, FaceModelContent& c) {
    for (int32_t& vertex : c.featurePoints) {
        if (!in.Skip(3) || !in.Int(vertex)) {
            return false;
        }
    }
    if (!in.Skip(1)) {
        return false;
    }
    for (std::vector<int32_t>& region : c.regions) {
        int32_t count;
        if (!in.Count(1, count, kMaxFaceModelListLength)) {
            return false;
        }
        for (int32_t i = 0; i < count; ++i) {
            int32_t vertex;
            if (!in.Skip(2) || !in.Int(vertex)) {
                return false;
            }
            region.push_back(vertex);
        }
    }
    c.hasFeatureData = true;
    return ReadPairs(in, c.leftEyelids) && ReadPairs(in, c.rightEyelids) && ReadPairs(in, c.edges);
}

// Lists grow only as their values are actually read, so a count larger than
// the text can hold costs nothing before the text runs out.
bool ReadContent(WordReader& in, FaceModelContent& c) {
    if (!in.Skip(1) || !in.Int(c.vertexCount) || !in.Skip(1) || !in.Int(c.triangleCount)) {
        return false;
    }
    if (c.vertexCount <= 0 || c.vertexCount > kMaxFaceModelVertices || c.triangleCount <= 0 ||
        c.triangleCount > kMaxFaceModelTriangles) {
        return false;
    }
    for (int32_t i = 0; i < c.vertexCount; ++i) {
        Vec3f v;
        if (!in.Skip(2) || !in.Float(v.x) || !in.Float(v.y) || !in.Float(v.z)) {
            return false;
        }
        c.vertices.push_back(v);
    }
    for (int32_t i = 0; i < c.triangleCount; ++i) {
        FaceModelContent::Triangle t;
        if (!in.Skip(2) || !in.Int(t.corner[0]) || !in.Int(t.corner[1]) || !in.Int(t.corner[2]) ||
            !in.Int(t.slot)) {
            return false;
        }
        for (FaceTexCoord& tc : t.texCoord) {
            if (!in.Float(tc.u) || !in.Float(tc.v)) {
                return false;
            }
        }
        c.triangles.push_back(t);
    }
    // The label after the triangles; a model may end with it.
    in.Skip(1);
    if (in.AtEnd()) {
        return true;
    }
    return ReadFeatureData(in, c);
}

}  // namespace

FaceModel* LoadTextFaceModel(const char* path) {
    if (path == nullptr) {
        return nullptr;
    }
    try {
        std::string text;
        if (!ReadWholeFile(path, text)) {
            return nullptr;
        }
        WordReader in(text);
        FaceModelContent content;
        if (!ReadContent(in, content)) {
            return nullptr;
        }
        return MakeFaceModel(content);
    } catch (const std::exception&) {
        return nullptr;
    }
}
