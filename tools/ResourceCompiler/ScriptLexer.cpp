/*
 * Splits script text into tokens in one pass from left to right, appending them to the caller's
 * vector and closing with an End token that the parser relies on to stop. Each round of the main
 * loop starts at an unread character and either skips blanks or a comment, or builds one token.
 * The line counter runs along so that tokens and errors can name their line. On failure the vector
 * keeps the tokens read so far.
 */
#include "ScriptLexer.h"

#include <cctype>
#include <cstdlib>

namespace {

bool NameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

}  // namespace

bool TokenizeScript(const std::string& s, std::vector<ScriptToken>* tokens, std::string* error) {
    int line = 1;
    // True until the first token of a line; blanks and comments leave it set, so an indented '#'
    // still starts a directive. A '#' after a token is an unexpected character.
    bool lineStart = true;
    size_t i = 0;
    // Captures `line` by reference, so the message carries the line reached at the time of the
    // call.
    auto fail = [&](const std::string& what) {
        *error = "line " + std::to_string(line) + ": " + what;
        return false;
    };
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\n') {
            ++line;
            lineStart = true;
            ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        ScriptToken t;
        t.line = line;
        if (c == '#' && lineStart) {
            // Stops before the newline and leaves it to the main loop, which counts it. Comments
            // within the line are not removed.
            const size_t end = s.find('\n', i);
            t.kind = ScriptToken::Directive;
            t.text = s.substr(i, end == std::string::npos ? std::string::npos : end - i);
            i = end == std::string::npos ? s.size() : end;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
            while (i < s.size() && s[i] != '\n') ++i;
            continue;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            const size_t end = s.find("*/", i + 2);
            if (end == std::string::npos) return fail("comment not closed");
            // The jump past the comment skips the main loop's newline count, so the lines are
            // added here.
            for (size_t k = i; k < end; ++k) line += s[k] == '\n';
            i = end + 2;
            continue;
        } else if (c == ',') {
            t.kind = ScriptToken::Comma;
            ++i;
        } else if (c == '|') {
            t.kind = ScriptToken::Bar;
            ++i;
        } else if (c == '"') {
            t.kind = ScriptToken::Text;
            ++i;
            for (;;) {
                if (i >= s.size() || s[i] == '\n') return fail("text not closed");
                if (s[i] == '"') {
                    // Must be tested before the closing quote: "Say ""hi""" gives Say "hi". Two
                    // texts written with no space between them therefore join into one, with a
                    // quote in the middle.
                    if (i + 1 < s.size() && s[i + 1] == '"') {
                        t.text += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (s[i] == '\\' && i + 1 < s.size()) {
                    const char e = s[i + 1];
                    if (e == 'n') t.text += '\n';
                    else if (e == 't') t.text += '\t';
                    else if (e == '\\' || e == '"') t.text += e;
                    else return fail(std::string("unknown escape \\") + e);
                    i += 2;
                    continue;
                }
                t.text += s[i++];
            }
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            size_t end = i;
            while (end < s.size() && NameChar(s[end])) ++end;
            // Takes the whole run of name characters, so that 12ab is one bad number rather than a
            // number and a name.
            const std::string digits = s.substr(i, end - i);
            char* stop = nullptr;
            // Base 0 reads 0x80EE as 33006 and 010 as 8. Values too large for the type come back
            // as its maximum, so the range check catches them as well.
            const unsigned long long v = std::strtoull(digits.c_str(), &stop, 0);
            if (*stop != '\0' || v > 0xFFFFFFFFull) return fail("bad number " + digits);
            t.kind = ScriptToken::Number;
            t.number = static_cast<uint32_t>(v);
            i = end;
        } else if (NameChar(c)) {
            size_t end = i;
            while (end < s.size() && NameChar(s[end])) ++end;
            t.kind = ScriptToken::Name;
            t.text = s.substr(i, end - i);
            i = end;
        } else {
            return fail(std::string("unexpected character '") + c + "'");
        }
        lineStart = false;
        tokens->push_back(std::move(t));
    }
    ScriptToken end;
    // The kind is End by default. After a final newline this line number is one past the last
    // written line.
    end.line = line;
    tokens->push_back(end);
    return true;
}
