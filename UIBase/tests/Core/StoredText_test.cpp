// Stored texts: UTF-8 where the bytes are UTF-8, Windows-1252 where not, and
// back in the encoding they came in wherever the text fits it.
#include "StoredText.h"

#include <gtest/gtest.h>

namespace {

// Each row is checked three ways: the encoding detected, the text decoded, and the bytes got back
// by encoding that text again. Byte 0x81 has no printable character in Windows-1252 and decodes to
// U+0081, which keeps the way back open. A lone C3 is a UTF-8 lead byte without its follower, so
// the text as a whole falls back to Windows-1252.
TEST(StoredText, BytesThatAreNotUtf8AreWindows1252) {
    struct Case {
        std::string bytes;
        QString text;
        StoredTextEncoding encoding;
    } cases[] = {
        {"Kim", "Kim", StoredTextEncoding::Utf8},
        {"Caf\xC3\xA9", QString::fromUtf8("Café"), StoredTextEncoding::Utf8},
        {"Caf\xE9 Ren\xE9", QString::fromUtf8("Café René"), StoredTextEncoding::Windows1252},
        {"\x80 \x99 \x9F \x81", QString::fromUtf8("€ ™ Ÿ \u0081"), StoredTextEncoding::Windows1252},
        {"\xC3", QString::fromUtf8("Ã"), StoredTextEncoding::Windows1252},  // a cut-off UTF-8 character
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StoredTextEncodingOf(c.bytes), c.encoding) << c.bytes;
        EXPECT_EQ(DecodeStoredText(c.bytes), c.text) << c.bytes;
        EXPECT_EQ(EncodeStoredText(c.text, c.encoding, 255), c.bytes) << c.bytes;
    }
}

TEST(StoredText, EveryWindows1252TextComesBackByteForByte) {
    std::string all;
    // Zero is left out; the bytes 0x80 to 0xFF in plain ascending order do not form valid UTF-8,
    // so the text is taken as Windows-1252.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    ASSERT_EQ(StoredTextEncodingOf(all), StoredTextEncoding::Windows1252);
    EXPECT_EQ(EncodeStoredText(DecodeStoredText(all), StoredTextEncoding::Windows1252, 255), all);
}

TEST(StoredText, ATextWindows1252LacksIsWrittenAsUtf8AndCutsNeverSplitACharacter) {
    const QString tokyo = QString::fromUtf8("Café 東京");
    EXPECT_EQ(EncodeStoredText(tokyo, StoredTextEncoding::Windows1252, 255), tokyo.toUtf8().toStdString());
    // The limit counts bytes, not characters: "Caf" is 3, é is 2 and the blank is 1, so 6 are used
    // and 東 would end at 9, past the limit of 8.
    EXPECT_EQ(EncodeStoredText(tokyo, StoredTextEncoding::Utf8, 8), "Caf\xC3\xA9 ");  // 東 needs 3 more
    EXPECT_EQ(EncodeStoredText(QString::fromUtf8("Café René"), StoredTextEncoding::Windows1252, 4), "Caf\xE9");
}

}  // namespace
