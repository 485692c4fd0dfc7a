/*
 * Tests a reader of sectioned configuration files, in which a line starting with Resource opens a
 * section and the other lines hold a key and its value. Each test writes a small file to a scratch
 * folder, opens it and asks for values by section and key. Lookups return 0 or -1, and the tests
 * preset the output to show that a failed lookup leaves it alone. Malformed lines, missing files,
 * relative paths and the process locale are covered too.
 */
#include "Resource.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "DecimalCommaLocale.h"
#include "ListParse.h"
#include "Report.h"
#include "ScratchDir.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// One text serves several tests: a key before any section, a tab as separator, an empty line,
// inner and trailing blanks, an undefined parameter, and two section names that occur twice. The
// last line has no line end, so the reader must cope with that as well.
const char kConfig[] =
    "Orphan 1\n"
    "Resource WaveAudio\n"
    "SampleRate 16000\n"
    "BitsPerSample\t16\n"
    "\n"
    "Resource SigProc\n"
    "WindowSize 400\n"
    "Ratio 0.25\n"
    "Junk abc\n"
    "Resource Recognizer\n"
    "AcousticModel /models/My   Voice/am \n"
    "Param $3\n"
    "Resource WaveAudio\n"
    "Channels 2\n"
    "Resource SigProc\n"
    "WindowShift 160";  // no line end

// Puts a carriage return before each line feed. The last line of kConfig has no line feed and so
// stays without either.
std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

TEST(ResourceTest, RelativePathsAreTakenFromTheConfigurationsFolder) {
    ScratchDir dir;
    // One value of each kind: a plain name and a path with .. are both joined to the folder, while
    // an absolute path is left alone. The .. is kept as text and not resolved, as the third
    // expected value shows.
    const std::string path = dir.Write("cfg", "Resource Recognizer\nLexicon Syllable.lex\n"
                                              "AcousticModel /models/am\nTreeLexicon ../up/tree\n");
    Resource res(path.c_str());
    const struct {
        const char* key;
        std::string path;
    } cases[] = {
        {"Lexicon", dir.Path() + "/Syllable.lex"},
        {"AcousticModel", "/models/am"},
        {"TreeLexicon", dir.Path() + "/../up/tree"},
    };
    for (const auto& c : cases) {
        char out[kResourcePathValueSize] = "";
        EXPECT_EQ(res.GetPath("Recognizer", c.key, out), 0) << c.key;
        EXPECT_EQ(out, c.path) << c.key;
    }
    // Preset so that the failed lookup can be seen to leave the buffer unchanged.
    char out[kResourcePathValueSize] = "untouched";
    EXPECT_EQ(res.GetPath("Recognizer", "Missing", out), -1);
    EXPECT_STREQ(out, "untouched");
    // A configuration named without a folder: from the current one, as named.
    // Neither file below exists: only their names count.
    CaptureStderr();
    Resource bare("cfg");
    bare.ResolvePath("Syllable.lex", out);
    EXPECT_STREQ(out, "Syllable.lex");
    // The longest folder and value fit.
    const std::string folder = "/" + std::string(kResourcePathMax - 5, 'f');
    Resource deep((folder + "/cfg").c_str());
    const std::string value(kResourceValueMax, 'v');
    deep.ResolvePath(value.c_str(), out);
    // The joined path is folder, slash and the longest value, which kResourcePathValueSize must
    // hold together with the terminating zero.
    EXPECT_EQ(out, folder + "/" + value);
    // Closes the capture; the reports about the two files that do not exist are dropped.
    GetCapturedStderr();
}

TEST(ResourceTest, LfAndCrLfFilesGiveTheSameValues) {
    ScratchDir dir;
    // The second pass writes over the same file name, so nothing but the line ends differs between
    // the two runs.
    for (const std::string& content : {std::string(kConfig), WithCrLf(kConfig)}) {
        Resource res(dir.Write("cfg", content).c_str());
        // No key in the file has this value, so a lookup that returned 0 without writing would
        // show.
        int value = -5;
        EXPECT_EQ(res.GetInt("SigProc", "WindowSize", &value), 0);
        EXPECT_EQ(value, 400);
        EXPECT_EQ(res.GetInt("WaveAudio", "BitsPerSample", &value), 0);
        EXPECT_EQ(value, 16);
        float ratio = 0;
        EXPECT_EQ(res.GetFloat("SigProc", "Ratio", &ratio), 0);
        EXPECT_FLOAT_EQ(ratio, 0.25f);
        char text[kResourceValueSize];
        // Inner blanks kept; the rest of the line as written.
        EXPECT_EQ(res.GetString("Recognizer", "AcousticModel", text), 0);
        // An exact comparison: a carriage return left over from the CRLF file would appear after
        // the trailing blank and fail here.
        EXPECT_STREQ(text, "/models/My   Voice/am ");
        // Lookups are independent: the first key again after a later one.
        EXPECT_EQ(res.GetInt("WaveAudio", "SampleRate", &value), 0);
        EXPECT_EQ(value, 16000);
        res.Close();
    }
}

TEST(ResourceTest, KeysOutsideTheFirstSectionOfTheNameAreNotFound) {
    ScratchDir dir;
    Resource res(dir.Write("cfg", kConfig).c_str());
    // A single preset serves all the failing lookups below; the check of 77 after them shows that
    // none of them wrote to it.
    int value = 77;
    EXPECT_EQ(res.GetInt("WaveAudio", "Channels", &value), -1);  // second "WaveAudio"
    EXPECT_EQ(res.GetInt("SigProc", "WindowShift", &value), -1);
    EXPECT_EQ(res.GetInt("WaveAudio", "Orphan", &value), -1);    // before any section
    EXPECT_EQ(res.GetInt("SigProc", "SampleRate", &value), -1);  // another section's
    EXPECT_EQ(res.GetInt("sigproc", "WindowSize", &value), -1);  // case counts
    EXPECT_EQ(res.GetInt("SigProc", "windowsize", &value), -1);
    EXPECT_EQ(value, 77);
    // A value without digits is no failure: the lookup returns 0 and stores 0. A caller cannot
    // tell this from a written 0 by the return code.
    EXPECT_EQ(res.GetInt("SigProc", "Junk", &value), 0);  // no digits
    EXPECT_EQ(value, 0);
}

TEST(ResourceTest, UndefinedParameterComesBackAsWritten) {
    ScratchDir dir;
    const std::string path = dir.Write("cfg", kConfig);
    Resource res(path.c_str());
    char text[kResourceValueSize];
    CaptureStderr();
    // The lookup succeeds even though the parameter is undefined. Only the report tells of it, so
    // code that checks just the return value goes on with the raw text.
    EXPECT_EQ(res.GetString("Recognizer", "Param", text), 0);
    EXPECT_EQ(GetCapturedStderr(), "Error [Resource::ResolveVariable -1] : Undefined AP parameter [$3] in file [" +
                                       path + "]\n");
    EXPECT_STREQ(text, "$3");
}

TEST(ResourceTest, BadLinesAreReportedAndSkipped) {
    ScratchDir dir;
    // 7 + 510 + 9 = 526 characters. The line is refused as a whole, so the key and value at its
    // end must not be taken for a line of their own.
    const std::string longLine = "Filler " + std::string(510, 'a') + " Hidden 7";
    // The value alone has 256 characters, and it is reported apart from the syntax errors.
    const std::string longValue = "Big " + std::string(256, 'v');
    const std::string path = dir.Write("cfg",
                                       "Resource\n"
                                       "Resource Main\n" +
                                           longLine + "\n" + longValue + "\n" +
                                           "Lonely\n"
                                           "After 5\r\n");
    Resource res(path.c_str());
    int value = -1;
    // Captured from here, after the constructor, because the lookup is what reads and reports the
    // lines. After stands on the last line, so all the bad ones are passed on the way.
    CaptureStderr();
    EXPECT_EQ(res.GetInt("Main", "After", &value), 0);
    const std::string report = GetCapturedStderr();
    EXPECT_EQ(value, 5);
    // The message brings its own line end and the reporter adds another, hence the empty line.
    const std::string syntax = "] in file [" + path + "]\n\n";
    EXPECT_NE(report.find("Error [Resource::DecomposeLine -1] : Syntax error at line [1" + syntax),
              std::string::npos);
    EXPECT_NE(report.find("Syntax error at line [3" + syntax), std::string::npos);
    EXPECT_NE(report.find("Syntax error at line [5" + syntax), std::string::npos);
    // The overlong line before it still counts as one, so the numbers match those an editor shows.
    EXPECT_NE(report.find("at line [4]"), std::string::npos);

    char text[kResourceValueSize];
    CaptureStderr();
    EXPECT_EQ(res.GetInt("Main", "Hidden", &value), -1);  // the overlong line's tail
    // A value that is too long is not delivered cut short; its key counts as missing.
    EXPECT_EQ(res.GetString("Main", "Big", text), -1);
    GetCapturedStderr();
}

TEST(ResourceTest, ReadOnlyFileIsReadAndMissingFileIsFatal) {
    ScratchDir dir;
    const std::string path = dir.Write("cfg", "Resource A\nKey 3\n");
    // Opening must ask for read access only; a request to write would be refused here, unless the
    // tests run as root, for whom the mode is not enforced.
    ASSERT_EQ(chmod(path.c_str(), 0400), 0);
    Resource readOnly(path.c_str());
    int value = 0;
    EXPECT_EQ(readOnly.GetInt("A", "Key", &value), 0);
    EXPECT_EQ(value, 3);

    // Cleared before, so that the flag seen below comes from the missing file, and cleared again
    // after, so that later tests start without it.
    ClearFatalReport();
    const std::string missing = dir.File("absent");
    CaptureStderr();
    Resource none(missing.c_str());
    EXPECT_EQ(GetCapturedStderr(), "FatalError [Resource::Resource -1] : open file [" + missing + "]\n");
    EXPECT_TRUE(FatalReported());
    ClearFatalReport();
    // The object stays usable after the failed open, and its lookups simply fail.
    EXPECT_EQ(none.GetInt("A", "Key", &value), -1);
}

TEST(ResourceTest, NumbersReadAsWrittenUnderADecimalCommaLocale) {
    // A Qt host sets its locale from the environment; under de_DE, atof read
    // "0.25" as 0 and the model readers' lists likewise.
    ScratchDir dir;
    Resource resource(dir.Write("cfg", kConfig).c_str());
    const DecimalCommaLocale locale;
    // Without such a locale the test would prove nothing, so it is shown as skipped rather than
    // passed.
    if (locale.Name().empty()) GTEST_SKIP() << "no locale with a decimal comma on this host";
    float ratio = 0.0f;
    ASSERT_EQ(resource.GetFloat("SigProc", "Ratio", &ratio), 0);
    EXPECT_FLOAT_EQ(ratio, 0.25f);
    float list[3] = {};
    // The text holds three values, not four: the comma in the last one does not separate items.
    EXPECT_EQ(ParseFloatList("0.707 -1.5e-2\n3,5", 3, list), 3);
    EXPECT_FLOAT_EQ(list[0], 0.707f);
    EXPECT_FLOAT_EQ(list[1], -0.015f);
    EXPECT_FLOAT_EQ(list[2], 3.0f);  // a comma ends the number, as in the C locale
}

}  // namespace
