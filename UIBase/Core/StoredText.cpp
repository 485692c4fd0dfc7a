/*
 * Converts stored bytes to text and back. Reading tries strict UTF-8 first and falls back to a
 * byte-for-byte Windows-1252 mapping, which has a character for every byte; one table serves both
 * directions of that mapping. Writing tries the encoding asked for and falls back to UTF-8, so a
 * caller can pass back the encoding found on reading when it saves.
 */
#include "StoredText.h"

#include <QStringDecoder>
#include <algorithm>
#include <optional>

namespace {

// Windows-1252 at 0x80..0x9F; the five bytes it leaves undefined keep their
// C1 control characters, as Windows maps them. 0xA0..0xFF are Latin-1.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Characters for 0x80..0x9F are found by their position in the table: U+20AC at index 0 gives
// 0x80, U+0178 at index 31 gives 0x9F.
std::optional<char> ToWindows1252(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<char>(u);
    const char16_t* at = std::find(std::begin(kHighControls), std::end(kHighControls), u);
    if (at == std::end(kHighControls)) return std::nullopt;
    return static_cast<char>(0x80 + (at - std::begin(kHighControls)));
}

std::optional<std::string> EncodeWindows1252(const QString& text, size_t maxBytes) {
    std::string out;
    for (QChar c : text) {
        const std::optional<char> byte = ToWindows1252(c);
        if (!byte) return std::nullopt;
        // A full buffer does not end the loop: a later character without a Windows-1252 byte must
        // still make the whole text fall back to UTF-8.
        if (out.size() < maxBytes) out += *byte;
    }
    return out;
}

std::string EncodeUtf8(const QString& text, size_t maxBytes) {
    const QByteArray bytes = text.toUtf8();
    // For the bytes 61 C3 A9 and maxBytes 2, n starts at 2, bytes[2] is a continuation byte, so n
    // drops to 1 and only 61 is kept.
    size_t n = std::min(static_cast<size_t>(bytes.size()), maxBytes);
    // Back off to the start of a character.
    while (n > 0 && n < static_cast<size_t>(bytes.size()) && (static_cast<uint8_t>(bytes[n]) & 0xC0) == 0x80) --n;
    return std::string(bytes.constData(), n);
}

// The bytes as UTF-8, or nothing when they are not valid UTF-8.
std::optional<QString> DecodeUtf8(std::string_view bytes) {
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (utf8.hasError()) return std::nullopt;
    return text;
}

}  // namespace

StoredTextEncoding StoredTextEncodingOf(std::string_view bytes) {
    return DecodeUtf8(bytes) ? StoredTextEncoding::Utf8 : StoredTextEncoding::Windows1252;
}

QString DecodeStoredText(std::string_view bytes) {
    if (std::optional<QString> text = DecodeUtf8(bytes)) return *text;
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (char b : bytes) {
        const auto byte = static_cast<uint8_t>(b);
        text += QChar(byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : char16_t{byte});
    }
    return text;
}

std::string EncodeStoredText(const QString& text, StoredTextEncoding encoding, size_t maxBytes) {
    if (encoding == StoredTextEncoding::Windows1252) {
        if (std::optional<std::string> bytes = EncodeWindows1252(text, maxBytes)) return *bytes;
    }
    return EncodeUtf8(text, maxBytes);
}
