// Writers of every file the recognizer's initialisation reads, byte for byte
// in the layouts its loaders take. Text floats carry 9 significant digits, so
// a text file loads to the same bits as its binary twin; the same model gives
// the same bytes.
#pragma once

#include <string>
#include <vector>

#include "Inventory.h"
#include "ModelSet.h"

// The six header forms of genone and state files.
enum class ModelForm { kVersionedText, kVersionedBinary, kWigBinary, kWigText, kWisBinary, kPlainText };

bool FormIsBinary(ModelForm form);
// The layout a form implies; the versioned forms take either (wigVersioned).
bool FormIsWig(ModelForm form, bool wigVersioned);

// WIS: a genone per codebook, each state stream with its own weights over
// its codebook. WIG: a genone per state, a copy of its codebook carrying
// that state's weights, so both layouts give the same scores.
std::string GenoneFileBytes(const ModelSet& model, ModelForm form, bool wigVersioned);
std::string StateFileBytes(const ModelSet& model, ModelForm form, bool wigVersioned);
std::string PhonemeFileBytes(const ModelSet& model, bool binary);
// The context-free triphone "x(*,*)" of every phone.
std::string TriphoneFileBytes(const ModelSet& model, bool binary);

// "ba b-a" lines in syllable order.
std::string LexiconFileBytes(const std::vector<Syllable>& syllables);
// Root (silence), one internal node per consonant, a leaf per syllable.
std::string TreeLexiconFileBytes(const std::vector<Syllable>& syllables);

struct ConfigPaths {
    std::string acousticModel;  // folder
    std::string lexicon;
    std::string treeLexicon;
    std::string noiseComp;  // a noise wave, "MIC" or "NOTHING"
};

inline constexpr int kSampleRate = 16000;
inline constexpr int kBitsPerSample = 16;
inline constexpr int kWindowSize = 400;
inline constexpr int kWindowShift = 160;

// The configuration, CR LF lines.
std::string ConfigFileBytes(const ConfigPaths& paths);

// Replaces path with bytes (temporary file beside it, then renamed).
bool WriteWholeFile(const std::string& path, const std::string& bytes);

// The file's bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);

// Makes the folder unless it exists.
bool MakeFolder(const std::string& path);

// Writes a scratch file of the trainer's own, not synced: the corpus goes
// through thousands of them.
bool WriteScratchFile(const std::string& path, const std::string& bytes);
