// Where the build leaves the generated content: the staged program folder,
// and the work folder that keeps the loose elements that went into the packs.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

inline const std::string kStage = PV_STAGE_DIR;
inline const std::string kWork = PV_CONTENT_DIR;

// The whole file, or nothing when it cannot be read.
inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
