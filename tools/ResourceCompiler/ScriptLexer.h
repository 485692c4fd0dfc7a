// Tokens of the resource script: names, numbers, quoted texts (with \n, \t,
// \\ and \" escapes, "" for a quote), commas and '|'. Comments are // and
// /* */; lines starting with '#' are handed over whole as directives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScriptToken {
    enum Kind { Name, Number, Text, Comma, Bar, Directive, End };
    Kind kind = End;
    std::string text;  // names, texts and directives
    uint32_t number = 0;
    int line = 0;
};

// False with a message "line N: ..." when the script cannot be read.
bool TokenizeScript(const std::string& source, std::vector<ScriptToken>* tokens, std::string* error);
