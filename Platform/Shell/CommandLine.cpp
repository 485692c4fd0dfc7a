/*
 * Reads the line in one pass, building one argument at a time and storing it at an unquoted blank
 * or at the end of the line.
 */
#include "CommandLine.h"

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> args;
    std::string current;
    // Set by every character but an unquoted blank, so "" gives an empty argument while a run of
    // blanks gives none.
    bool inArgument = false;
    bool quoted = false;
    for (size_t i = 0; i < line.size();) {
        const char c = line[i];
        if (!quoted && (c == ' ' || c == '\t')) {
            if (inArgument) args.push_back(std::move(current));
            current.clear();
            inArgument = false;
            ++i;
            continue;
        }
        inArgument = true;
        if (c == '\\') {
            size_t count = 0;
            while (i < line.size() && line[i] == '\\') ++count, ++i;
            if (i < line.size() && line[i] == '"') {
                current.append(count / 2, '\\');
                // Three backslashes before a quote give one backslash and a literal quote; after
                // two, the quote is left for the next pass, which toggles quoting.
                if (count % 2) {
                    current += '"';
                    ++i;
                }
            } else {
                current.append(count, '\\');
            }
            continue;
        }
        if (c == '"') quoted = !quoted;
        else current += c;
        ++i;
    }
    if (inArgument) args.push_back(std::move(current));
    return args;
}
