/*
 * Converts a key tree to regedit export text and back. Writing walks the tree depth first, one
 * section per key, and picks for each value the readable form if that keeps its bytes exactly,
 * otherwise hex. Reading goes line by line: the header must come first, a section line selects the
 * current key, and value lines fill it, drawing further lines from the same LineReader when hex
 * data is continued. The writer's and the reader's rules for quoting, the final NUL and wrapping
 * mirror each other and must change together.
 */
#include "HiveText.h"

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// Files are written with this header; the older one is accepted on reading only.
constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kOldHeader = "REGEDIT4";

// Takes the sequence length from the lead byte, then requires that many continuation bytes of the
// form 10xxxxxx. For 0xE2, c >> 4 is 0xE, so two must follow. A stray continuation byte or an
// unknown lead gives 4 and fails.
bool IsUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 4;
        // text.size() - i counts the lead byte too, so `extra` must be smaller. This keeps text[i
        // + k] below within the view.
        if (extra == 4 || (extra > 0 && extra >= text.size() - i)) {
            return false;
        }
        for (size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += extra + 1;
    }
    return true;
}

// Control characters would break the line format: a newline inside a name or string would end its
// line. Bytes from 0x80 up pass and are left to IsUtf8.
bool HasControl(std::string_view text) {
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) {
            return true;
        }
    }
    return false;
}

// Escapes just the two characters that TakeQuoted unescapes, so a"b is written as "a\"b".
void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    out += '"';
}

// The reader adds exactly one NUL to quoted text, so only data with one NUL, at its end, may be
// written that way. A REG_SZ without it is written as hex(1) and keeps its length.
bool IsText(const HiveValue& value) {
    const auto& d = value.data;
    if (value.type != 1 || d.empty() || d.back() != 0) {  // REG_SZ with its NUL
        return false;
    }
    std::string_view text(reinterpret_cast<const char*>(d.data()), d.size() - 1);
    return text.find('\0') == std::string_view::npos && !HasControl(text) && IsUtf8(text);
}

void AppendValue(std::string& out, const HiveValue& value) {
    // The default value has an empty name and is written as @, since ParseValue refuses "" as a
    // name.
    if (value.name.empty()) {
        out += '@';
    } else {
        AppendQuoted(out, value.name);
    }
    out += '=';
    if (IsText(value)) {
        AppendQuoted(out, std::string_view(reinterpret_cast<const char*>(value.data.data()),
                                           value.data.size() - 1));
        out += '\n';
        return;
    }
    char buffer[32];
    // A REG_DWORD of any other length falls through to hex(4), because the dword form can only
    // give back four bytes.
    if (value.type == 4 && value.data.size() == 4) {  // REG_DWORD
        const BYTE* b = value.data.data();
        // The bytes are stored lowest first: 2a 00 00 00 prints as dword:0000002a. The top byte is
        // cast before the shift, as shifting it by 24 could reach the sign bit of an int.
        snprintf(buffer, sizeof buffer, "dword:%08x",
                 static_cast<unsigned>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<unsigned>(b[3]) << 24));
        out += buffer;
        out += '\n';
        return;
    }
    if (value.type == 3) {  // REG_BINARY
        out += "hex:";
    } else {
        snprintf(buffer, sizeof buffer, "hex(%x):", static_cast<unsigned>(value.type));
        out += buffer;
    }
    // Long runs are wrapped as regedit does: a trailing backslash, and the
    // next line indented by two blanks.
    size_t lineStart = out.rfind('\n') + 1;
    for (size_t i = 0; i < value.data.size(); ++i) {
        if (i > 0) {
            out += ',';
            // A line is broken only after a comma and with another byte to come, so the backslash
            // is never the end of the value.
            if (out.size() - lineStart >= 76) {
                out += "\\\n  ";
                // The two blanks of the indent belong to the new line and count in its width.
                lineStart = out.size() - 2;
            }
        }
        snprintf(buffer, sizeof buffer, "%02x", value.data[i]);
        out += buffer;
    }
    out += '\n';
}

// A key without values still gets its section, otherwise it would vanish on the next read. The
// recursion goes as deep as the tree, which kMaxKeyDepth bounds.
void AppendKey(std::string& out, const HiveKey& key, const std::string& path) {
    out += '[';
    out += path;
    out += "]\n";
    for (const HiveValue& value : key.values) {
        AppendValue(out, value);
    }
    out += '\n';
    for (const auto& child : key.children) {
        AppendKey(out, *child, path + "\\" + child->name);
    }
}

// Reads the lines of the text one at a time, trailing blanks removed.
class LineReader {
public:
    // Keeps a view, not a copy; the text must outlive the reader and the lines it hands out.
    explicit LineReader(std::string_view text) : text_(text) {}
    bool Next(std::string_view& line) {
        if (pos_ >= text_.size()) {
            return false;
        }
        size_t end = text_.find('\n', pos_);
        // The last line may lack a newline. pos_ then ends one past the size, which the test at
        // the top accepts as the end.
        if (end == std::string_view::npos) {
            end = text_.size();
        }
        line = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        // Dropping '\r' lets files with CRLF line ends parse. Blanks within a quoted string are
        // kept, as its closing quote follows them.
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
            line.remove_suffix(1);
        }
        return true;
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

// A quoted string at the start of `in`, which is advanced past it.
std::optional<std::string> TakeQuoted(std::string_view& in) {
    if (in.empty() || in[0] != '"') {
        return std::nullopt;
    }
    std::string out;
    for (size_t i = 1; i < in.size(); ++i) {
        char c = in[i];
        if (c == '"') {
            // `in` moves only on success; on failure it is left as it was.
            in.remove_prefix(i + 1);
            return out;
        }
        if (c == '\\') {
            if (i + 1 >= in.size() || (in[i + 1] != '\\' && in[i + 1] != '"')) {
                return std::nullopt;
            }
            c = in[++i];
        }
        out += c;
    }
    return std::nullopt;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// 1 to 8 hex digits, the whole of `in`.
std::optional<DWORD> ParseHexNumber(std::string_view in) {
    // Eight digits fill a DWORD; a ninth would push the first one out.
    if (in.empty() || in.size() > 8) {
        return std::nullopt;
    }
    DWORD n = 0;
    for (char c : in) {
        int d = HexDigit(c);
        if (d < 0) {
            return std::nullopt;
        }
        // Each digit shifts the earlier ones up by four bits: "2a" gives 2, then 0x2a, which is
        // 42.
        n = n << 4 | static_cast<DWORD>(d);
    }
    return n;
}

// Comma-separated two-digit hex bytes ("" is no bytes).
bool ParseHexBytes(std::string_view in, std::vector<BYTE>& out) {
    if (in.empty()) {
        return true;
    }
    for (;;) {
        if (in.size() < 2 || HexDigit(in[0]) < 0 || HexDigit(in[1]) < 0) {
            return false;
        }
        out.push_back(static_cast<BYTE>(HexDigit(in[0]) << 4 | HexDigit(in[1])));
        in.remove_prefix(2);
        if (in.empty()) {
            return true;
        }
        // A comma must be followed by another byte, so "01," is refused.
        if (in[0] != ',' || in.size() == 1) {
            return false;
        }
        in.remove_prefix(1);
    }
}

// One value line (with its continuation lines for hex data) into `key`.
bool ParseValue(std::string_view line, LineReader& lines, HiveKey& key) {
    std::string name;
    if (!line.empty() && line[0] == '@') {
        line.remove_prefix(1);
    } else {
        std::optional<std::string> quoted = TakeQuoted(line);
        // An empty quoted name is refused; the default value has @ as its only spelling.
        if (!quoted || quoted->empty()) {
            return false;
        }
        name = std::move(*quoted);
    }
    if (line.empty() || line[0] != '=') {
        return false;
    }
    line.remove_prefix(1);
    if (!line.empty() && line[0] == '"') {
        std::optional<std::string> text = TakeQuoted(line);
        // TakeQuoted has moved past the closing quote, so anything left over is an error.
        if (!text || !line.empty()) {
            return false;
        }
        std::vector<BYTE> data(text->begin(), text->end());
        // Puts back the NUL that AppendValue left out.
        data.push_back(0);
        key.SetValue(name, 1, std::move(data));
        return true;
    }
    if (line.substr(0, 6) == "dword:") {
        std::optional<DWORD> n = ParseHexNumber(line.substr(6));
        if (!n) {
            return false;
        }
        // Lowest byte first, the order in which AppendValue puts the number together.
        std::vector<BYTE> data = {static_cast<BYTE>(*n), static_cast<BYTE>(*n >> 8),
                                  static_cast<BYTE>(*n >> 16), static_cast<BYTE>(*n >> 24)};
        key.SetValue(name, 4, std::move(data));
        return true;
    }
    DWORD type = 3;
    if (line.substr(0, 4) == "hex:") {
        line.remove_prefix(4);
    } else if (line.substr(0, 4) == "hex(") {
        size_t close = line.find("):");
        // For "hex(7):61,00" `close` is 5: the one character at 4 is the type, and removing 7
        // characters leaves "61,00".
        std::optional<DWORD> n =
            close == std::string_view::npos ? std::nullopt : ParseHexNumber(line.substr(4, close - 4));
        if (!n) {
            return false;
        }
        type = *n;
        line.remove_prefix(close + 2);
    } else {
        return false;
    }
    std::string digits(line);
    // A trailing backslash joins the next line without its indent: "01,\" and "  02" become
    // "01,02". A file that ends after the backslash is refused.
    while (!digits.empty() && digits.back() == '\\') {
        digits.pop_back();
        std::string_view more;
        if (!lines.Next(more)) {
            return false;
        }
        while (!more.empty() && (more[0] == ' ' || more[0] == '\t')) {
            more.remove_prefix(1);
        }
        digits += more;
    }
    std::vector<BYTE> data;
    if (!ParseHexBytes(digits, data)) {
        return false;
    }
    key.SetValue(name, type, std::move(data));
    return true;
}

// "[root\a\b]" into the key it names (made when new), or null.
HiveKey* ParseSection(std::string_view line, std::string_view rootName, HiveKey& root) {
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') {
        return nullptr;
    }
    std::string_view path = line.substr(1, line.size() - 2);
    size_t slash = path.find('\\');
    // Without a backslash `slash` is npos and the whole path is compared. The root's name is
    // matched without regard to ASCII case.
    if (!NamesEqual(path.substr(0, slash), rootName)) {
        return nullptr;
    }
    HiveKey* key = &root;
    size_t depth = 0;
    // Takes one name per round: HKEY_CURRENT_USER\Software\Key makes or finds "Software", then
    // "Key" below it. A doubled or trailing backslash gives an empty name and is refused.
    while (slash != std::string_view::npos) {
        path.remove_prefix(slash + 1);
        slash = path.find('\\');
        std::string_view name = path.substr(0, slash);
        // The depth limit protects the recursive walks, such as AppendKey, from a file with
        // endlessly nested paths.
        if (!IsStorableName(name, true) || ++depth > kMaxKeyDepth) {
            return nullptr;
        }
        key = &key->AddChild(name);
    }
    return key;
}

}  // namespace

bool IsStorableName(std::string_view name, bool keyName) {
    // A backslash separates key names in a path, so it cannot be part of one. Value names may
    // contain it, since they are quoted, and may be empty.
    if (keyName && (name.empty() || name.find('\\') != std::string_view::npos)) {
        return false;
    }
    return !HasControl(name) && IsUtf8(name);
}

bool ParseHiveText(std::string_view text, std::string_view rootName, HiveKey& root) {
    // Skips a UTF-8 byte order mark, which would otherwise make the header comparison fail.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    LineReader lines(text);
    std::string_view line;
    bool headerSeen = false;
    HiveKey* key = nullptr;
    while (lines.Next(line)) {
        if (line.empty() || line[0] == ';') {
            continue;
        }
        if (!headerSeen) {
            if (line != kHeader && line != kOldHeader) {
                return false;
            }
            headerSeen = true;
        } else if (line[0] == '[') {
            // The pointer stays valid while later sections add keys, because each child is
            // allocated on its own and does not move when its parent's list grows.
            key = ParseSection(line, rootName, root);
            if (key == nullptr) {
                return false;
            }
        } else if (key == nullptr || !ParseValue(line, lines, *key)) {
            return false;
        }
    }
    // A text with nothing but blank lines and comments is not a hive.
    return headerSeen;
}

std::string FormatHiveText(const HiveKey& root, std::string_view rootName) {
    std::string out(kHeader);
    out += "\n\n";
    AppendKey(out, root, std::string(rootName));
    return out;
}
