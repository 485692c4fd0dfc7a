/*
 * Parses icm.inf into an IcmInf, then checks the names in it. ReadIcmInf takes the lines in pairs:
 * a key, matched exactly and with its case, then a value stored unchecked. CheckIcmNames therefore
 * has to run on the filled struct before the names go into paths and registry keys.
 */
#include "IcmInf.h"

#include <cstring>

char* ReadLine(char* buffer, int size, FILE* file) {
    if (fgets(buffer, size, file) == nullptr) {
        return nullptr;
    }
    size_t length = strlen(buffer);
    // No newline means the line was cut at size - 1 characters or is the file's last; nothing is
    // stripped then.
    if (length > 0 && buffer[length - 1] == '\n') {
        buffer[--length] = '\0';
        // Files written on Windows end their lines with CR LF.
        if (length > 0 && buffer[length - 1] == '\r') {
            buffer[--length] = '\0';
        }
    }
    return buffer;
}

namespace {

// A missing value line leaves the value as it was.
void ReadValue(FILE* file, std::string& value) {
    char line[kIcmLineSize];
    // The line is taken whatever it holds, so a key left without its value swallows the next key
    // as the value.
    if (ReadLine(line, sizeof line, file) != nullptr) {
        value = line;
    }
}

bool IsPlainName(const std::string& name) {
    if (name.empty()) {
        return false;
    }
    for (char c : name) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '_' && c != '-') {
            return false;
        }
    }
    return true;
}

// A file in the current folder, copied under the same name: no folder part.
bool IsBareFileName(const std::string& name) {
    // Both separators count, so "..\evil" is refused as well as "../evil".
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

}  // namespace

int ReadIcmInf(FILE* file, IcmInf& inf, std::string& message) {
    char key[kIcmLineSize];
    // A blank line in a key's place is an unknown key too and ends the reading with 0.
    while (ReadLine(key, sizeof key, file) != nullptr) {
        if (strcmp(key, "fourcc") == 0) {
            ReadValue(file, inf.fourcc);
            inf.hasFourcc = true;
        } else if (strcmp(key, "driver") == 0) {
            ReadValue(file, inf.driver);
        } else if (strcmp(key, "description") == 0) {
            ReadValue(file, inf.description);
        } else if (strcmp(key, "extension") == 0) {
            ReadValue(file, inf.extension);
            inf.hasExtension = true;
            inf.extensionKey = "extension";
        } else if (strcmp(key, "ext-mplayer2") == 0) {
            ReadValue(file, inf.extension);
            inf.hasExtension = true;
            // A later "extension" key replaces the name but leaves this set.
            inf.mplayer2 = true;
            inf.extensionKey = "ext-mplayer2";
        } else if (strcmp(key, "ext-description") == 0) {
            ReadValue(file, inf.extDescription);
        } else if (strcmp(key, "copydll") == 0) {
            ReadValue(file, inf.copyDll);
            inf.hasCopyDll = true;
        } else {
            message = std::string("Unknown Name: ") + key;
            return 0;
        }
    }
    return 1;
}

int CheckIcmNames(const IcmInf& inf, std::string& message) {
    const char* bad = nullptr;
    // "PV1" fails with 3 characters; a longer value passes, and RunCodecSetup uses its first four.
    if (!inf.hasFourcc || inf.fourcc.size() < 4) {
        bad = "fourcc";
    } else if (!IsBareFileName(inf.driver)) {
        bad = "driver";
    } else if (!inf.hasExtension || !IsPlainName(inf.extension)) {
        // With neither extension key given, this is still the default "extension".
        bad = inf.extensionKey;
    } else if (inf.hasCopyDll && !IsBareFileName(inf.copyDll)) {
        bad = "copydll";
    }
    if (bad == nullptr) {
        return 1;
    }
    message = std::string("Invalid ") + bad + " in icm.inf";
    return 0;
}
