// Any RIFF file walked chunk by chunk, into every RIFF and LIST chunk, reading
// each plain chunk's data through the file's buffer.
#include <vector>

#include "FuzzSupport.h"
#include "Riff.h"

namespace {

constexpr int kMaxDepth = 8;

void Walk(RiffFile& file, const RiffChunk* parent, int depth) {
    RiffChunk chunk;
    std::vector<uint8_t> bytes(4096);
    while (file.Descend(&chunk, parent, 0) == RIFF_OK) {
        if ((chunk.id == FOURCC_RIFF || chunk.id == FOURCC_LIST) && depth < kMaxDepth) {
            Walk(file, &chunk, depth + 1);
        } else {
            int64_t left = chunk.size;
            while (left > 0) {
                int64_t n = file.Read(bytes.data(), left < 4096 ? left : 4096);
                if (n <= 0) {
                    break;
                }
                left -= n;
            }
        }
        if (file.Ascend(&chunk) != RIFF_OK) {
            return;
        }
    }
}

}  // namespace

PV_FUZZ_TARGET(data, size) {
    std::string path = FuzzInputFile(data, size, "input.riff");
    RiffFile file;
    if (file.Open(path.c_str(), RIFF_OPEN_READ, 512) != RIFF_OK) {
        return;
    }
    Walk(file, nullptr, 0);
}
