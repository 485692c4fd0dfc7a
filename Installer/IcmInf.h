// icm.inf, the installer's description of what it installs: line pairs of a
// key and its value.
#pragma once

#include <cstdio>
#include <string>

// Longest line read at once; a longer line goes on as the next line.
constexpr int kIcmLineSize = 260;

// One line of at most size - 1 characters without its trailing newline (and
// the carriage return before it); null at the end of the file.
char* ReadLine(char* buffer, int size, FILE* file);

struct IcmInf {
    std::string fourcc;
    std::string driver;
    std::string description;
    std::string extension;  // "extension" or "ext-mplayer2", the later wins
    std::string extDescription;
    std::string copyDll;
    bool hasFourcc = false;
    bool hasExtension = false;
    bool mplayer2 = false;  // "ext-mplayer2" was given
    bool hasCopyDll = false;
    const char* extensionKey = "extension";  // the key that last set the extension
};

// Reads every key and its value line. 1, or 0 with the message for the
// first key that is not one of the file's keys.
int ReadIcmInf(FILE* file, IcmInf& inf, std::string& message);

// Checks the names before anything is installed: the fourcc has its four
// characters, the extension is a plain name, the file names are bare. 1, or
// 0 with the message naming the first bad key.
int CheckIcmNames(const IcmInf& inf, std::string& message);
