// What the syllable model set can say: consonant-vowel syllables, their
// phones and the HMM shape of each phone.
#pragma once

#include <string>
#include <vector>

inline constexpr const char* kSilence = "SIL";
inline constexpr const char kConsonants[] = "bmptklnsf";
inline constexpr const char kVowels[] = "aeiou";
inline constexpr int kNumConsonants = sizeof kConsonants - 1;
inline constexpr int kNumVowels = sizeof kVowels - 1;
inline constexpr int kNumSyllables = kNumConsonants * kNumVowels;

struct Syllable {
    std::string spelling;  // "ba"
    char consonant = 0;
    char vowel = 0;
};

// In lexicon order: consonant-major, "ba", "be", ... "fu".
std::vector<Syllable> Syllables();

// The first kContextStates states of a vowel depend on the consonant before
// it ("a_b" is the "a" of "ba"), where the consonant's place is heard in the
// vowel's onset; its other states, and every codebook, are the vowel's own.
// 0: every vowel is one phone. 2 rather than 1 once recordings came with
// rooms, band limits and noise: the nasals and voiced stops before a vowel
// are told apart by more of its onset.
inline constexpr int kContextStates = 2;

// The phone that says vowel after consonant.
std::string VowelPhone(char consonant, char vowel);

// "SIL", the consonants and the vowel phones in byte order: a phone's index
// is its recognizer id.
std::vector<std::string> PhoneNames();

// The HMM states of a phone, left to right, by name: phones naming the same
// state share it. The silence model has two: between two syllables the
// search passes through its last state, so at least one frame of silence
// lies between them; with one state, a syllable may follow a word end at
// once, and a long onset was heard as two syllables ("ne nu" for "nu") at
// slow rates. Only the last state moves a syllable's start on, so starts
// come a frame or so early. Stops are short at fast rates; vowels have five
// (with three, phrases read without pauses lost nearly twice as many
// syllables).
std::vector<std::string> StatesOfPhone(const std::string& name);

// The codebook a phone's states weigh: its letter's ("a" for "a_b").
std::string CodebookOfPhone(const std::string& name);

// Gaussians in a codebook, reached by splitting from one a state position:
// silence has to cover digital zero and every kind and level of noise; a
// consonant or vowel both its sound said alone and run into its neighbours
// in phrases (half as many consonant Gaussians: festival's held-out voices
// heard a tenth more syllables wrong; 80 vowel ones: phrases read without
// pauses lost a third more syllables, and a point or two more with noise,
// in a room, through a telephone's band or clipped).
int CodebookSize(const std::string& codebook);

// Index of a phone in PhoneNames(), -1 when it is none of them.
int PhoneIndex(const std::string& name);
