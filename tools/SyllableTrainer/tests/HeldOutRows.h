// The rows of the held-out report, shared by the trainer's report, the
// tests' ceilings and the recognition benchmark: each family and style
// recorded cleanly, espeak-ng's breathy and Klatt variants, its connected
// phrases at each rate, and those of a quarter of its voices under each
// recording condition (with their clean figure first).
#pragma once

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "HeldOutScore.h"

namespace heldout {

// A line of the report: its printed name, by which a test also finds it, and the test a recording
// must pass to count in it. The predicates own copies of what they compare with, so rows may
// outlive the recordings they were built from.
struct Row {
    std::string name;
    std::function<bool(const Recording&)> holds;
};

// The variant is what follows the plus sign: "es+f3" gives "f3". Without a plus, npos + 1 wraps to
// 0 and the whole voice name is compared.
inline bool IsBreathyOrKlatt(const Recording& r) {
    const std::string variant = r.voice.substr(r.voice.find('+') + 1);
    return variant == "f3" || variant == "sandro" || variant == "klatt3" || variant == "edward";
}

// The first seven rows are fixed; those for rates and conditions follow from what the recordings
// contain, so a small set gives fewer. Rows overlap: one clean connected recording can count in
// its style's row, its rate's and the breathy one.
inline std::vector<Row> ReportRows(const std::vector<Recording>& all) {
    std::vector<Row> rows;
    for (const char* family : {"espeak-ng", "festival"}) {
        for (const char* style : {"isolated", "commas", "connected"}) {
            const std::string f = family, s = style;
            rows.push_back({f + " " + s, [f, s](const Recording& r) {
                                return r.condition == "clean" && r.family == f && r.style == s;
                            }});
        }
    }
    rows.push_back({"espeak-ng breathy and klatt", [](const Recording& r) {
                        return r.condition == "clean" && r.family == "espeak-ng" && IsBreathyOrKlatt(r);
                    }});
    // Kept as numbers so that 90 comes before 120; as text it would come after.
    std::set<int> rates;
    // In order of first appearance, which is the order of their rows.
    std::vector<std::string> conditions;
    std::set<std::string> conditioned;  // voice and rate of the recordings heard under conditions
    for (const Recording& r : all) {
        if (r.family != "espeak-ng" || r.style != "connected") continue;
        // stoi throws on text that holds no number, so a rate is converted only after the family
        // and style have been checked.
        rates.insert(std::stoi(r.rate));
        if (r.condition == "clean") continue;
        conditioned.insert(r.voice + " " + r.rate);
        bool known = false;
        for (const std::string& c : conditions) known = known || c == r.condition;
        if (!known) conditions.push_back(r.condition);
    }
    for (int rate : rates) {
        // Compared as text again, so a rate must be stored without leading zeros to match its row.
        const std::string text = std::to_string(rate);
        rows.push_back({"espeak-ng connected at " + text, [text](const Recording& r) {
                            return r.condition == "clean" && r.family == "espeak-ng" && r.style == "connected" &&
                                   r.rate == text;
                        }});
    }
    // Clean recordings of just those voice and rate pairs also heard under a condition, so that
    // the condition rows below compare with the same voices.
    rows.push_back({"espeak-ng connected clean*", [conditioned](const Recording& r) {
                        return r.condition == "clean" && r.family == "espeak-ng" && r.style == "connected" &&
                               conditioned.count(r.voice + " " + r.rate) > 0;
                    }});
    for (const std::string& c : conditions) {
        rows.push_back({"espeak-ng connected " + c, [c](const Recording& r) {
                            return r.condition == c && r.family == "espeak-ng" && r.style == "connected";
                        }});
    }
    return rows;
}

// Sums over the recordings of a row. Rates are worked out only when printed, so long recordings
// weigh more than short ones.
struct Tally {
    Score score;
    double seconds = 0, work = 0;  // of speech, of recognition
    void Add(const Score& s, double speechSeconds, double workSeconds) {
        score.Add(s);
        seconds += speechSeconds;
        work += workSeconds;
    }
};

// The column widths must match those in PrintRow; SER takes 8 here for 7 digits and a percent sign
// there.
inline void PrintHeader(FILE* out) {
    fprintf(out, "%-38s %5s %4s %4s %4s %8s %6s %8s %s\n", "held-out recordings", "syl", "S", "D", "I", "SER",
            "bound", "rtf", "exact");
}

// The bound column is the mean distance in frames per compared boundary, and rtf is work over
// speech: 2 s of work on 10 s of speech prints 0.2000. Both print 0 when there is nothing to
// divide by.
inline void PrintRow(FILE* out, const std::string& name, const Tally& t) {
    const Score& s = t.score;
    fprintf(out, "%-38s %5d %4d %4d %4d %7.2f%% %6.2f %8.4f %4d/%d\n", name.c_str(), s.syllables, s.substitutions,
            s.deletions, s.insertions, 100.0 * s.ErrorRate(),
            s.boundaries > 0 ? double(s.boundaryFrames) / s.boundaries : 0.0, t.seconds > 0 ? t.work / t.seconds : 0.0,
            s.exact, s.recordings);
}

}  // namespace heldout
