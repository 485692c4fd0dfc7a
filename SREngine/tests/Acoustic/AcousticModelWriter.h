// Writes a small acoustic model description as genone and state files in any
// of their header forms, for the loaders' tests and benchmarks.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Diagonal Gaussian: mean and var hold one value per dimension and must have equal length. var is
// the plain variance, not its inverse, and it is written to the file as it stands.
struct TestGaussian {
    std::vector<float> mean;
    std::vector<float> var;
};

struct TestGenone {
    int dimStart = 0;
    std::vector<float> weights;  // WIG
    std::vector<TestGaussian> gaussians;
    // The first Gaussian's mean sets the dimension, so the others must have the same length;
    // nothing checks it. A genone without Gaussians reports 0.
    int Dimension() const { return gaussians.empty() ? 0 : int(gaussians[0].mean.size()); }
};

struct TestStream {
    int dimension = 0;
    float weight = 1.0f;
    // Index into TestModel::genones. StateFile looks up the Gaussian count through it without a
    // range check, so a bad reference has to be edited into the finished bytes.
    int genone = 0;
    std::vector<float> weights;  // WIS
};

struct TestState {
    std::vector<TestStream> streams;
    // Derived from the streams so that the written total cannot disagree with them: streams of 2
    // and 1 dimensions give 3.
    int Dimension() const {
        int d = 0;
        for (const TestStream& s : streams) d += s.dimension;
        return d;
    }
};

struct TestModel {
    std::vector<TestGenone> genones;
    std::vector<TestState> states;
};

// The versioned forms carry weighting, encoding and sampling rate code in their flags. The others
// express weighting and encoding by their tag, or by having none, and drop the rate code.
enum class TestForm { kVersionedText, kVersionedBinary, kWigBinary, kWigText, kWisBinary, kPlainText };

inline bool FormIsWig(TestForm f, bool versionedWig) {
    switch (f) {
        case TestForm::kWigBinary:
        case TestForm::kWigText: return true;
        case TestForm::kWisBinary:
        case TestForm::kPlainText: return false;
        default: return versionedWig;
    }
}

inline bool FormIsBinary(TestForm f) {
    return f == TestForm::kVersionedBinary || f == TestForm::kWigBinary || f == TestForm::kWisBinary;
}

class ModelBytes {
public:
    std::string bytes;
    template <typename T>
    void Put(T v) {
        // The field width in the file is the size of T, so callers name the type explicitly where
        // the layout depends on it.
        bytes.append(reinterpret_cast<const char*>(&v), sizeof v);  // little-endian host
    }
    void Floats(const std::vector<float>& v) {
        for (float f : v) Put(f);
    }
    void Text(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        // One call adds at most 65535 characters; vsnprintf cuts off the rest. Item and IntItem
        // therefore format value by value, and a long list never meets this limit.
        char line[65536];
        va_list args;
        va_start(args, format);
        vsnprintf(line, sizeof line, format, args);
        va_end(args);
        bytes += line;
    }
    void Item(const char* name, const std::vector<float>& values) {
        bytes += name;
        // Nine significant digits bring a float back exactly, which lets a model read from text
        // score bit for bit like the binary one. For example, 0.1f is written as 0.100000001.
        for (float v : values) Text(" %.9g", v);
        bytes += "\n";
    }
    void IntItem(const char* name, const std::vector<int>& values) {
        bytes += name;
        for (int v : values) Text(" %d", v);
        bytes += "\n";
    }
};

// The 16-byte header of a form; flags for the versioned ones.
inline void PutHeader(ModelBytes& out, TestForm form, int32_t flags) {
    // Zeroed first, so a shorter tag is padded with NULs to the full 16 bytes: VREACOUSTICS is
    // followed by four.
    char tag[16] = {};
    switch (form) {
        case TestForm::kVersionedText: out.Text("VREAMVer %x\n", flags); return;
        case TestForm::kPlainText: return;
        case TestForm::kWigText: out.Text("WIGTEXT\n"); return;
        case TestForm::kWigBinary: strcpy(tag, "WIGBINARY"); break;
        case TestForm::kWisBinary: strcpy(tag, "VREACOUSTICS"); break;
        case TestForm::kVersionedBinary: {
            memcpy(tag, "VREVer01", 8);
            // Counted from the start of the file: 16 bytes of header plus the 4 of padding, so the
            // genone or state count begins at byte 20. Changing the padding means changing this
            // number too.
            const int32_t offset = 20;  // four bytes of padding after the header
            memcpy(tag + 8, &offset, 4);
            memcpy(tag + 12, &flags, 4);
            out.bytes.append(tag, 16);
            out.bytes.append(4, '\0');
            return;
        }
    }
    out.bytes.append(tag, 16);
}

inline int32_t FormFlags(TestForm form, bool wig, int32_t sampleRateCode = 0) {
    // Bits are combined without overlap: a WIG binary file with rate code 0x1000 gets 0x1110, the
    // same model as text 0x1100.
    return (wig ? 0x100 : 0) | (FormIsBinary(form) ? 0x10 : 0) | sampleRateCode;
}

// The header comes from form but the weights from wig, and nothing compares the two, so the caller
// must pass a pair that agrees. The binary forms ignore eol.
inline std::string GenoneFile(const TestModel& m, TestForm form, bool wig,
                              int32_t sampleRateCode = 0, const char* eol = "\n") {
    ModelBytes out;
    PutHeader(out, form, FormFlags(form, wig, sampleRateCode));
    if (FormIsBinary(form)) {
        // After a 16-byte header the count is at byte 16, the first id at 20, its dimension at 24,
        // start dimension at 25 and Gaussian count at 26. Tests patch these offsets directly, so a
        // change of order or width moves their faults elsewhere.
        out.Put<int32_t>(int32_t(m.genones.size()));
        for (size_t g = 0; g < m.genones.size(); ++g) {
            const TestGenone& genone = m.genones[g];
            out.Put<int32_t>(int32_t(g));
            out.Put<uint8_t>(uint8_t(genone.Dimension()));
            out.Put<uint8_t>(uint8_t(genone.dimStart));
            out.Put<int16_t>(int16_t(genone.gaussians.size()));
            if (wig) out.Floats(genone.weights);
            for (const TestGaussian& gauss : genone.gaussians) {
                out.Floats(gauss.mean);
                out.Floats(gauss.var);
            }
        }
        return out.bytes;
    }
    out.Text("NumGenone %d%s", int(m.genones.size()), eol);
    for (size_t g = 0; g < m.genones.size(); ++g) {
        const TestGenone& genone = m.genones[g];
        out.Text("GenoneID %d%sDimension %d%sDimStart %d%sNumGaussian %d%s", int(g), eol,
                 genone.Dimension(), eol, genone.dimStart, eol, int(genone.gaussians.size()), eol);
        if (wig) out.Item("GaussWeight", genone.weights);
        for (const TestGaussian& gauss : genone.gaussians) {
            out.Item("Mean", gauss.mean);
            out.Item("Var", gauss.var);
        }
    }
    if (strcmp(eol, "\n") != 0) {
        std::string crlf;
        for (char c : out.bytes) {
            if (c == '\n') crlf += eol; else crlf += c;
        }
        return crlf;
    }
    return out.bytes;
}

// The weights of the Gaussians go here only when wig is false; with wig true they belong in the
// genone file. As there, form and wig must agree.
inline std::string StateFile(const TestModel& m, TestForm form, bool wig,
                             int32_t sampleRateCode = 0) {
    ModelBytes out;
    PutHeader(out, form, FormFlags(form, wig, sampleRateCode));
    if (FormIsBinary(form)) {
        out.Put<int32_t>(int32_t(m.states.size()));
        for (size_t s = 0; s < m.states.size(); ++s) {
            const TestState& state = m.states[s];
            out.Put<int32_t>(int32_t(s));
            out.Put<uint8_t>(uint8_t(state.streams.size()));
            out.Put<uint8_t>(uint8_t(state.Dimension()));
            // Fields are grouped by kind, not by stream: all dimensions, then all stream weights,
            // genone ids and Gaussian counts. Two streams thus take 2 + 8 + 8 + 8 bytes before any
            // mixture weights.
            for (const TestStream& st : state.streams) out.Put<uint8_t>(uint8_t(st.dimension));
            for (const TestStream& st : state.streams) out.Put<float>(st.weight);
            for (const TestStream& st : state.streams) out.Put<int32_t>(st.genone);
            // The count is taken from the genone, not from the stream's own weights, so a weight
            // list of another length would shift everything after it.
            for (const TestStream& st : state.streams)
                out.Put<int32_t>(int32_t(m.genones[st.genone].gaussians.size()));
            if (!wig)
                for (const TestStream& st : state.streams) out.Floats(st.weights);
        }
        return out.bytes;
    }
    out.Text("NumState %d\n", int(m.states.size()));
    for (size_t s = 0; s < m.states.size(); ++s) {
        const TestState& state = m.states[s];
        // Text has one line per kind of field, so the streams are first turned into columns; entry
        // i of each list belongs to stream i.
        std::vector<int> dims, genones, counts;
        std::vector<float> weights;
        for (const TestStream& st : state.streams) {
            dims.push_back(st.dimension);
            weights.push_back(st.weight);
            genones.push_back(st.genone);
            counts.push_back(int(m.genones[st.genone].gaussians.size()));
        }
        out.Text("StateID %d\nNumStream %d\nDimension %d\n", int(s), int(state.streams.size()),
                 state.Dimension());
        out.IntItem("DimStream", dims);
        out.Item("StreamWeight", weights);
        out.IntItem("GenoneID", genones);
        out.IntItem("NumGaussian", counts);
        if (!wig)
            for (const TestStream& st : state.streams) out.Item("GaussWeight", st.weights);
    }
    return out.bytes;
}
