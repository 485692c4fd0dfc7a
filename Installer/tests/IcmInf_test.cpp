/*
 * Checks how the line reader, the parser and the name check for icm.inf behave on text held in the
 * tests themselves. Each text goes into a temporary file, because the functions under test read
 * from a stdio stream. AllLines drains such a file through ReadLine, while Parse runs ReadIcmInf
 * on it and hands back the filled record. The name check then works on that record, so a text must
 * parse before its names can be judged.
 */
#include "IcmInf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A file holding `text`, read from its start.
struct MemoryFile {
    explicit MemoryFile(const std::string& text) : file(tmpfile()) {
        // Written by size, so the text needs no terminating NUL. The rewind is required between
        // writing and reading one stream, and without it the first read would start at the end.
        fwrite(text.data(), 1, text.size(), file);
        rewind(file);
    }
    ~MemoryFile() { fclose(file); }
    FILE* file;
};

std::vector<std::string> AllLines(const std::string& text) {
    MemoryFile in(text);
    std::vector<std::string> lines;
    char buffer[kIcmLineSize];
    // A null return ends the loop, while an empty line is still a line and is kept.
    while (ReadLine(buffer, sizeof buffer, in.file) != nullptr) {
        lines.push_back(buffer);
    }
    return lines;
}

TEST(ReadLine, SplitsAndTrims) {
    // Longer than one buffer: the 300 characters come back as 259 and then 41, so an overlong line
    // is split and nothing is dropped.
    const std::string long300(300, 'x');
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } const cases[] = {
        {"fourcc\nPV10\n", {"fourcc", "PV10"}},
        {"fourcc\r\nPV10\r\n", {"fourcc", "PV10"}},  // Windows line ends
        {"last line without newline", {"last line without newline"}},
        {"a\rb\n\n", {"a\rb", ""}},                  // a CR inside a line stays
        {long300 + "\n", {std::string(259, 'x'), std::string(41, 'x')}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AllLines(c.text), c.lines) << c.text;
    }
}

// Starts from a fresh record on each call, so no key carries over from an earlier text. The
// message is not cleared here.
IcmInf Parse(const std::string& text, std::string& message, int& result) {
    MemoryFile in(text);
    IcmInf inf;
    result = ReadIcmInf(in.file, inf, message);
    return inf;
}

TEST(ReadIcmInf, KeysAreCaseSensitiveAndTheLaterExtensionWins) {
    std::string message;
    int result = 0;
    IcmInf inf = Parse(
        "fourcc\nPV10\ndriver\npvicm32.so\ndescription\nThe decoder\nextension\nasf2\n"
        "ext-mplayer2\npvf\next-description\nA show\ncopydll\nhelper.so\n",
        message, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(inf.fourcc, "PV10");
    EXPECT_EQ(inf.driver, "pvicm32.so");
    EXPECT_EQ(inf.description, "The decoder");
    EXPECT_EQ(inf.extension, "pvf");
    EXPECT_TRUE(inf.mplayer2);
    EXPECT_EQ(inf.extDescription, "A show");
    EXPECT_TRUE(inf.hasCopyDll);
    EXPECT_EQ(inf.copyDll, "helper.so");

    // Same two keys in the reverse order: the later value replaces the extension, but the flag set
    // by the earlier key stays.
    inf = Parse("ext-mplayer2\npvf\nextension\nshow\n", message, result);
    EXPECT_EQ(inf.extension, "show");
    EXPECT_TRUE(inf.mplayer2);  // the association is still asked for

    // Differs from a known key only in its capital letter, and that alone fails the parse.
    inf = Parse("fourcc\nPV10\nFourcc\nPV11\n", message, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(message, "Unknown Name: Fourcc");
}

// Every name is checked before anything is installed; the message names the
// key at fault.
TEST(CheckIcmNames, RefusesWhatIsNotAPlainName) {
    // Lacks an extension on purpose: each case appends its own, and the text alone must be refused
    // for want of one. A missing copydll passes, but one with an empty value does not.
    const std::string good = "fourcc\nPV10\ndriver\npvicm32.so\ndescription\nd\n";
    struct Case {
        std::string text;
        const char* message;  // "" when the names pass
    } const cases[] = {
        {good + "ext-mplayer2\npvf\n", ""},
        {good + "extension\nP_v-f9\ncopydll\nhelper.so\n", ""},
        {good + "extension\n..\\evil\n", "Invalid extension in icm.inf"},
        {good + "ext-mplayer2\npvf.x\n", "Invalid ext-mplayer2 in icm.inf"},
        {good + "extension\na/b\n", "Invalid extension in icm.inf"},
        {good + "extension\n\n", "Invalid extension in icm.inf"},
        {good, "Invalid extension in icm.inf"},
        {"driver\npvicm32.so\nextension\npvf\n", "Invalid fourcc in icm.inf"},
        {"fourcc\nPV1\ndriver\npvicm32.so\nextension\npvf\n", "Invalid fourcc in icm.inf"},
        {"fourcc\nPV10\ndriver\n../pvicm32.so\nextension\npvf\n", "Invalid driver in icm.inf"},
        {"fourcc\nPV10\ndriver\nsub\\pvicm32.so\nextension\npvf\n", "Invalid driver in icm.inf"},
        {"fourcc\nPV10\ndriver\n..\nextension\npvf\n", "Invalid driver in icm.inf"},
        {good + "extension\npvf\ncopydll\n/etc/passwd\n", "Invalid copydll in icm.inf"},
        {good + "extension\npvf\ncopydll\n\n", "Invalid copydll in icm.inf"},
    };
    for (const Case& c : cases) {
        std::string message;
        int result = 0;
        IcmInf inf = Parse(c.text, message, result);
        ASSERT_EQ(result, 1) << c.text;
        // Cleared so that the comparison below sees only what the name check wrote.
        message.clear();
        EXPECT_EQ(CheckIcmNames(inf, message), c.message[0] == '\0' ? 1 : 0) << c.text;
        EXPECT_EQ(message, c.message) << c.text;
    }
}

}  // namespace
