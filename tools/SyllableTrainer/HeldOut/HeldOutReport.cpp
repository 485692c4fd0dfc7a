/*
 * Measures a model set by letting worker processes recognise each held-out wave and send back the
 * time taken and the syllables heard. This process compares them with the syllables spoken, adds
 * the score to the tallies of the matching rows, and prints the table once all results have been
 * read.
 */
#include "HeldOutReport.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "HeldOutRows.h"
#include "Phonalyze.h"
#include "Workers.h"

bool ReportHeldOut(const std::string& set, const std::string& work) {
    const std::vector<heldout::Recording> all = heldout::LoadAll(work + "/heldout");
    const std::string config = set + "/Phonalyze.cfg";
    // A worker's result: the seconds it took, then the records heard.
    const auto makeWork = [&all, &config]() -> ItemWork {
        // The recognizer starts once for the work function, not per wave. A failed start is kept
        // in ready and reported by the first item, as only items can return an error.
        const bool ready = VREInit(config.c_str()) == 0;
        return [&all, ready](size_t i, std::string& out, std::string& error) {
            if (!ready) {
                error = "the held-out report's recognizer does not start";
                return false;
            }
            // Only Hear is timed, so starting the recognizer and packing the result do not count.
            const auto start = std::chrono::steady_clock::now();
            const std::vector<SyllableResult> heard = heldout::Hear(all[i].wave);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            out.assign(reinterpret_cast<const char*>(&seconds), sizeof seconds);
            // Copied as raw memory, which works only while SyllableResult holds plain values and
            // no pointers or owning members.
            out.append(reinterpret_cast<const char*>(heard.data()), heard.size() * sizeof(SyllableResult));
            return true;
        };
    };
    const std::vector<heldout::Row> rows = heldout::ReportRows(all);
    std::vector<heldout::Tally> tallies(rows.size());
    bool complete = true;
    const auto take = [&](size_t i, const std::string& bytes) {
        double seconds = 0;
        // A result of exactly sizeof seconds bytes is valid and means nothing was heard; a partial
        // record is not.
        if (bytes.size() < sizeof seconds || (bytes.size() - sizeof seconds) % sizeof(SyllableResult) != 0) {
            complete = false;
            return;
        }
        memcpy(&seconds, bytes.data(), sizeof seconds);
        std::vector<SyllableResult> heard((bytes.size() - sizeof seconds) / sizeof(SyllableResult));
        memcpy(heard.data(), bytes.data() + sizeof seconds, heard.size() * sizeof(SyllableResult));
        const heldout::Score s = heldout::Compare(all[i].syllables, heard);
        for (size_t r = 0; r < rows.size(); ++r) {
            // Rows may overlap: a recording counts in every row that holds it.
            if (rows[r].holds(all[i])) tallies[r].Add(s, all[i].seconds, seconds);
        }
    };
    std::string error;
    if (!InWorkerProcesses(all.size(), work, makeWork, take, error) || !complete) {
        // An empty error means the workers succeeded but take met a malformed result.
        fprintf(stderr, "pv_syllable_trainer: %s\n", error.empty() ? "a held-out result does not read back" : error.c_str());
        return false;
    }
    heldout::PrintHeader(stdout);
    for (size_t r = 0; r < rows.size(); ++r) heldout::PrintRow(stdout, rows[r].name, tallies[r]);
    return true;
}
