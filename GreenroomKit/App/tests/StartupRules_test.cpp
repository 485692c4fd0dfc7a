// The rules the program applies before any window exists: the processor
// path from the command line, and the text of a command's tool tip.
#include <gtest/gtest.h>

#include "CommandToolTip.h"
#include "CpuSwitches.h"
#include "ResourceIds.h"

namespace {

int Yes() { return 1; }
int No() { return 0; }

TEST(CpuSwitches, FirstSwitchOfTheOrderWinsAnywhereInTheLine) {
    const CpuProbes sse2{Yes, Yes, Yes, Yes};
    const CpuProbes plain{No, No, No, No};
    // A switch on the line beats the probes, and -p3 beats -gen even when it comes second. With no
    // switch, four Yes probes give P4, a No in the first gives P3, and a No in the last as well
    // gives the generic path.
    const struct {
        const char* line;
        // A reference can hold the temporaries in the last rows, since brace initialisation keeps
        // them alive as long as the array.
        const CpuProbes& probes;
        CpuPath path;
    } cases[] = {
        {"-p3 -p4", plain, CPU_PATH_P4},
        {"-gen -p3", sse2, CPU_PATH_P3},
        {"-gen", sse2, CPU_PATH_GENERIC},
        {"x-p3y", sse2, CPU_PATH_P3},          // inside a longer word
        {"-general", sse2, CPU_PATH_GENERIC},
        {"-P4 -GEN", plain, CPU_PATH_GENERIC},  // case matters: detection
        {"", sse2, CPU_PATH_P4},
        {"", CpuProbes{No, Yes, Yes, Yes}, CPU_PATH_P3},
        {"", CpuProbes{No, Yes, Yes, No}, CPU_PATH_GENERIC},
    };
    for (const auto& c : cases) EXPECT_EQ(ChooseCpuPath(c.line, c.probes), c.path) << '"' << c.line << '"';
}

TEST(CommandToolTip, TheNewFileTipFollowsTheViewAndOtherIdsNameTheirOwn) {
    EXPECT_EQ(ToolTipStringId(0, 0), 0u);
    EXPECT_EQ(ToolTipStringId(ID_PLAY, 2), static_cast<UINT>(ID_PLAY));
    // The id is 34000 plus the view number for views 0 to 2. View 3 has no tip and gives 0.
    EXPECT_EQ(ToolTipStringId(ID_NEW_CURRENT_FILE, 0), 34000u);
    EXPECT_EQ(ToolTipStringId(ID_NEW_CURRENT_FILE, 1), 34001u);
    EXPECT_EQ(ToolTipStringId(ID_NEW_CURRENT_FILE, 2), 34002u);
    EXPECT_EQ(ToolTipStringId(ID_NEW_CURRENT_FILE, 3), 0u);
}

TEST(CommandToolTip, TextAfterTheFirstLineFeedCutToTheBuffer) {
    const QString eighty(80, QLatin1Char('t'));
    // 78 letters and one surrogate pair make 80 units. A cut at 79 would leave half the pair, so
    // the expected tip stops at 78.
    QString pair = QString(78, QLatin1Char('a'));
    pair += QString::fromUcs4(U"\U0001F600");  // units 79 and 80
    const struct {
        QString string;
        QString tip;
    } cases[] = {
        {"The link could not be opened.", "The link could not be opened."},
        {"Play the show\nPlay", "Play"},
        {"a\nb\nc", "b\nc"},
        {"prompt\n", ""},
        {"prompt\n" + eighty, eighty.left(79)},
        {pair, pair.left(78)},
    };
    for (const auto& c : cases) EXPECT_EQ(ToolTipFromString(c.string), c.tip) << c.string.toStdString();
}

}  // namespace
