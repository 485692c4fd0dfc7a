// The binary face model read from a file, and the calls that take either a
// file or a buffer.
#include <sys/stat.h>

#include <cstdio>

#include "BinaryFaceModelSource.h"
#include "FaceModelFiles.h"
#include "RegularFile.h"

namespace {

// An open file's bytes.
class FileSource : public BinarySource {
public:
    FileSource(FILE* file, uint64_t length) : BinarySource(length), m_file(file) {}

private:
    // With an item size of 1, fread returns a byte count, so a read cut short by the end of the
    // file or an error is a failure.
    bool ReadBytes(void* out, uint64_t n) override { return fread(out, 1, n, m_file) == n; }

    FILE* m_file;
};

FaceModel* ReadFromFile(FaceModel* model, const char* path, int64_t offset) {
    if (path == nullptr || offset < 0) {
        return nullptr;
    }
    FILE* file = OpenRegularStream(path, "rb");
    if (file == nullptr) {
        return nullptr;
    }
    FaceModel* result = nullptr;
    struct stat st;
    // An offset equal to the file size passes this test but leaves 0 bytes, so reading the first
    // count then fails.
    if (fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode) && offset <= st.st_size &&
        fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0) {
        // The source only borrows the stream, which is closed below whether or not a model was
        // read. A 1000-byte file at offset 200 gives it 800 bytes.
        FileSource in(file, static_cast<uint64_t>(st.st_size - offset));
        result = ReadBinaryModel(in, model);
    }
    fclose(file);
    return result;
}

}  // namespace

FaceModel* ReadBinaryFaceModel(FaceModel* model, const void* source, int32_t fromMemory,
                               int64_t offset, int64_t length) {
    // The flag decides whether source is a buffer or a path. A file ignores length and takes its
    // extent from its size.
    if (fromMemory) {
        return ReadBinaryFaceModelFromMemory(model, source, offset, length);
    }
    return ReadFromFile(model, static_cast<const char*>(source), offset);
}

FaceModel* LoadBinaryFaceModel(const void* source, int32_t fromMemory, int64_t offset,
                               int64_t length) {
    return ReadBinaryFaceModel(nullptr, source, fromMemory, offset, length);
}
