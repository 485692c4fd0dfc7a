// Syllables spoken by Debian's festival: one festival process per voice and
// duration stretch speaks a batch of utterances, writing each wave and its
// segment times into a scratch folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FestivalVoice {
    const char* name;      // "czech_dita": selected with (voice_czech_dita)
    const char* language;  // "cs" or "fi": how a syllable is spelt for it
};

// A segment of festival's Segment relation: its phone name and end time.
struct FestivalSegment {
    std::string name;
    double end = 0.0;  // seconds
};

struct FestivalSpeech {
    int32_t sampleRate = 0;
    std::vector<int16_t> samples;
    std::vector<FestivalSegment> segments;
};

// The text festival reads for a run of syllable spellings, spelt so that
// the voice's letter-to-sound rules give exactly these phones ("ti" is
// written "ty" for Czech, whose "ti" is palatal), with commas between them
// or blanks only.
std::string FestivalText(const FestivalVoice& voice, const std::vector<std::string>& syllables, bool commas);

// A text, its duration stretch (1 is the voice's own rate, 2 twice as slow)
// and the seed of the random numbers its prosody draws.
struct FestivalLine {
    std::string text;
    double stretch = 1.0;
    unsigned seed = 1;
};

// Speaks every line with the voice in one festival process, its files named
// after name in scratchFolder; out[i] is lines[i]'s speech. False with a
// message in error.
bool SpeakWithFestival(const FestivalVoice& voice, const std::string& name, const std::vector<FestivalLine>& lines,
                       const std::string& scratchFolder, std::vector<FestivalSpeech>& out, std::string& error);
