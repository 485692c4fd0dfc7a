// A triphone file, text or binary, over a sound phone set and states: each
// triphone found again by its name and its chain of states scored.
#include <cstdio>

#include "AcousticWalk.h"
#include "PhonemeSet.h"
#include "Triphone.h"

namespace {

std::string Fixed(const char* text, size_t length, const char* name) {
    return FuzzInputFile(reinterpret_cast<const uint8_t*>(text), length, name);
}

}  // namespace

PV_FUZZ_TARGET(data, size) {
    using namespace acousticwalk;
    // Each path string is a temporary that lives until its constructor returns. The order of the
    // declarations matters too: states takes a pointer to genones, and triphones takes pointers to
    // states and phones, so those are built first and destroyed last.
    PhonemeSet phones(Fixed(kPhones, sizeof kPhones - 1, "Phoneme").c_str());
    GenoneMgr genones(Fixed(kGenones, sizeof kGenones - 1, "Genone").c_str());
    StateMgr states(Fixed(kStates, sizeof kStates - 1, "State").c_str(), &genones);
    // Rules out a broken fixture, so that later findings concern the input.
    if (phones.Count() != 3 || states.Count() != 2) {
        FuzzFinding("the fixed model files do not load");
    }
    std::string path = FuzzInputFile(data, size, "Triphone");
    TriphoneMgr triphones(path.c_str(), &states, &phones);
    for (int i = 0; i < triphones.Count(); ++i) {
        Triphone* t = triphones.GetTriphone(i);
        // Bounds numStates before the loop below indexes states with it; a chain of 0 states is
        // accepted.
        if (t == nullptr || t->numStates < 0 || t->numStates > kMaxStatesPerTriphone) {
            FuzzFinding("a triphone without a sound chain of states");
        }
        char centre[kMaxPhonemeName + 1], left[kMaxPhonemeName + 1], right[kMaxPhonemeName + 1];
        if (phones.GetPhoneme(t->centre, centre) == 0 && phones.GetPhoneme(t->left, left) == 0 &&
            phones.GetPhoneme(t->right, right) == 0) {
            // Room for three names, the brackets, the comma and the closing zero. Centre a, left
            // SIL and right b give "a(SIL,b)".
            char name[3 * (kMaxPhonemeName + 1) + 4];
            std::snprintf(name, sizeof name, "%s(%s,%s)", centre, left, right);
            // Any index that is not negative will do, so two triphones with the same name both
            // pass.
            if (triphones.FindTriphone(name) < 0) {
                FuzzFinding("a triphone is not found by its own name");
            }
        }
        for (int k = 0; k < t->numStates; ++k) {
            ScoreState(t->states[k]);
        }
    }
}
