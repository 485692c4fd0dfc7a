/*
 * Tests text matching and ordering by Jet's rules, mostly from SQL through the function jet_like
 * and the collation JET on a fresh database. Eval runs one expression on that connection and
 * returns its value as text, so truth values are compared as "0" and "1". The last test calls the
 * C++ functions directly with bytes that are not valid UTF-8.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "DaoDatabase.h"
#include "DaoException.h"
#include "DaoStatement.h"
#include "DaoTestDir.h"
#include "JetText.h"

namespace {

class JetTextTest : public DaoTestDir {
protected:
    void SetUp() override {
        // The base goes first: it makes the folder that Path points into.
        DaoTestDir::SetUp();
        db_.Create(Path("t.db"));
    }

    // The one value an SQL expression gives, as text ("NULL" for NULL).
    std::string Eval(const std::string& expression, const std::vector<DaoValue>& params = {}) {
        DaoStatement stmt(db_.Connection(), "SELECT " + expression);
        for (size_t i = 0; i < params.size(); ++i) {
            // SQLite numbers its parameters from 1.
            stmt.Bind(static_cast<int>(i + 1), params[i]);
        }
        EXPECT_TRUE(stmt.Step());
        // Null for an SQL NULL. The text belongs to the statement, so it is copied into the result
        // before stmt goes away.
        const unsigned char* text = sqlite3_column_text(stmt.get(), 0);
        return text != nullptr ? reinterpret_cast<const char*>(text) : "NULL";
    }

    CDaoDatabase db_;
};

TEST_F(JetTextTest, LikeFollowsJetPatterns) {
    struct Case {
        const char* value;
        const char* pattern;
        const char* expected;
    };
    // The pattern must cover the whole value, so "ab" does not match "abc". Brackets make a
    // special character literal, a '-' at their end stands for itself, and empty brackets match no
    // character at all. In "aXbYbc" the first b is followed by Y, so the second '*' has to stretch
    // as far as "Yb" to reach the c. Case is ignored beyond ASCII too, but accents count.
    const Case cases[] = {
        {"abc", "*.*", "0"},     {"a.b", "*.*", "1"},       {"ABC", "a?c", "1"},
        {"7x", "#x", "1"},       {"ax", "#x", "0"},         {"dog", "[!a-c]*", "1"},
        {"cat", "[!a-c]*", "0"}, {"*", "[*]", "1"},         {"x", "[*]", "0"},
        {"été", "É*", "1"},      {"?", "[?]", "1"},         {"a", "[?]", "0"},
        {"#", "[#]", "1"},       {"5", "[#]", "0"},         {"[a", "[[]a", "1"},
        {"a]", "a]", "1"},       {"B", "[a-c]", "1"},       {"-", "[a-]", "1"},
        {"abc", "ab", "0"},      {"abc", "*c", "1"},        {"aXbYbc", "a*b*c", "1"},
        {"aXbYbd", "a*b*c", "0"}, {"", "*", "1"},           {"", "?", "0"},
        {"ab", "a[]b", "1"},     {"ΣΟΦΊΑ", "σοφία", "1"},   {"ПРИВЕТ", "привет", "1"},
        {"Œuvre", "œ*", "1"},    {"e", "é", "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Eval("jet_like(?, ?)", {std::string(c.value), std::string(c.pattern)}),
                  c.expected)
            << c.value << " Like " << c.pattern;
    }
}

TEST_F(JetTextTest, LikeGivesNullForNullAndRefusesBadPatterns) {
    EXPECT_EQ(Eval("jet_like(NULL, '*')"), "NULL");
    EXPECT_EQ(Eval("jet_like('a', NULL)"), "NULL");
    // Three brackets that are never closed and a range that runs backwards. They must raise an
    // error rather than count as no match.
    for (const char* bad : {"[", "ab[c", "[!", "[z-a]"}) {
        EXPECT_THROW(Eval("jet_like('abc', ?)", {std::string(bad)}), CDaoException) << bad;
    }
}

TEST_F(JetTextTest, CollationFoldsCaseForEqualityAndOrder) {
    // COLLATE after the right operand governs the whole comparison.
    EXPECT_EQ(Eval("'ÉTÉ' = 'été' COLLATE JET"), "1");
    EXPECT_EQ(Eval("'ete' = 'été' COLLATE JET"), "0");
    // Folded, b comes after a; in bytes, 'B' (0x42) comes before 'a' (0x61).
    EXPECT_EQ(Eval("'B' < 'a' COLLATE JET"), "0");
    EXPECT_EQ(Eval("'B' < 'a'"), "1");  // without the collation, binary order
}

TEST_F(JetTextTest, CollationSortsAccentedLettersWithTheirBaseLetters) {
    ExecuteSql(db_.Connection(), "CREATE TABLE t(n TEXT)");
    const char* names[] = {"ana",   "Bob",   "Eve",   "Ofen", "Zoe",   "ärger",  "Émile",  "Öl",
                           "Łukasz", "Lyon",  "ete",   "été",  "etf",   "Æsop",   "Af",     "Strasse",
                           "Straße", "Strast", "ǅemal", "Ÿ",   "Ỳen",   "naïve",  "NAIVE",  "zz"};
    db_.BeginTrans();
    for (const char* name : names) {
        DaoStatement insert(db_.Connection(), "INSERT INTO t VALUES(?)");
        insert.Bind(1, std::string(name));
        insert.Step();
    }
    db_.CommitTrans();
    // Eval puts SELECT before its text, so a whole FROM clause can follow. Accents decide only
    // between texts with equal base letters: "ete" and "été" are neighbours and both precede
    // "etf". Æ sorts as "ae", before "Af", and ß as "ss", before "Strast".
    EXPECT_EQ(Eval("group_concat(n, ' ') FROM (SELECT n FROM t ORDER BY n COLLATE JET)"),
              "Æsop Af ana ärger Bob ǅemal Émile ete été etf Eve Łukasz Lyon NAIVE naïve Ofen Öl Strasse "
              "Straße Strast Ÿ Ỳen Zoe zz");
    // Accents still tell texts apart; case does not.
    EXPECT_EQ(Eval("'Ärger' = 'ärger' COLLATE JET"), "1");
    EXPECT_EQ(Eval("'arger' = 'ärger' COLLATE JET"), "0");
}

TEST(JetTextBytes, InvalidUtf8StandsForItself) {
    // A lone continuation byte, a cut sequence and an overlong form.
    const std::string broken[] = {"\x80", "a\xC3", "\xC0\xAF"};
    for (const std::string& text : broken) {
        EXPECT_EQ(JetLike(text, text), JetLikeResult::Match);
        EXPECT_EQ(JetCompare(text, text), 0);
        // Each stray byte counts as one character, so here the length equals the number of bytes.
        EXPECT_EQ(Utf8Length(text), text.size());
    }
    // Different bad bytes must stay different and not fold into one replacement character.
    EXPECT_NE(JetCompare("\x80", "\x81"), 0);
    EXPECT_EQ(Utf8Length("été"), 3u);
}

}  // namespace
