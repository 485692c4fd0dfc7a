// What the library's tests share as clients: the tone set and its waves made
// by make_tone_set, and the stored records read back as text.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "Phonalyze.h"
#include "ScratchDir.h"

namespace toneclient {

// Frames as the search counts them, plus the one the wait for speech skipped.
constexpr int kSkip = 1;

// a in search frames 10 .. 19, b in 20 .. 29.
inline constexpr char kPattern[] = "10-10A10B10-";

inline std::string Expected() {
    return "0 " + std::to_string(10 + kSkip) + " " + std::to_string(19 + kSkip) + "\n1 " +
           std::to_string(20 + kSkip) + " " + std::to_string(29 + kSkip) + "\n";
}

inline std::string Tool(const ScratchDir& dir, const std::string& args) {
    bool ok = false;
    RunTool(std::string(MAKE_TONE_SET) + " " + dir.Path() + " " + args, &ok);
    EXPECT_TRUE(ok) << args;
    return dir.File("config");
}

inline std::string ToneSet(const ScratchDir& dir, const std::string& variant = "good") {
    return Tool(dir, "set " + variant);
}

inline std::string ToneWave(const ScratchDir& dir, const std::string& name, const std::string& pattern,
                            int repeat = 1) {
    Tool(dir, "wave " + name + " " + pattern + " " + std::to_string(repeat));
    return dir.File(name);
}

inline std::vector<SyllableResult> Results() {
    std::vector<SyllableResult> r(std::max(VREGetNumResult(), 0) + 1);
    r.resize(VREGetResult(r.data(), int(r.size())));
    return r;
}

inline std::string Text(const std::vector<SyllableResult>& records) {
    std::ostringstream out;
    for (const SyllableResult& r : records) {
        out << r.syllableId << " " << r.startFrame << " " << r.endFrame << "\n";
    }
    return out.str();
}

}  // namespace toneclient
