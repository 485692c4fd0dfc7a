/*
 * Translates the query text in one pass with a recursive descent parser that looks one token
 * ahead. Advance reads the next token into token_; each grammar method starts on its own first
 * token and leaves token_ on the one after its last. The methods return finished SQL pieces, while
 * values go to params_ in the order in which their question marks are written. Column names are
 * looked up in the table's columns, and the table's spelling is what enters the SQL. Each error
 * leaves through Refuse as an exception, so a caller gets a complete translation or none.
 */
#include "JetWhere.h"

#include <sqlite3.h>
#include <strings.h>

#include <charconv>
#include <cmath>
#include <cstring>

#include "DaoConnection.h"
#include "DaoException.h"
#include "DaoStatement.h"
#include "OleDateTime.h"

namespace {

// `text` is filled only for Column and `value` only for Value; for the other kinds both stay
// empty.
struct Token {
    enum Kind { End, Column, Value, Like, Equal, Less, Greater, And, Or, Not } kind;
    std::string text;  // the column's name as the table spells it
    DaoValue value;
};

// Being noreturn lets functions such as ColumnName end in a call to it without returning a value.
[[noreturn]] void Refuse(const std::string& why) {
    throw CDaoException(SQLITE_ERROR, "Syntax error in query expression: " + why);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "mm/dd/yyyy" (one or two digits for month and day) as the database's
// date text.
std::string DateText(std::string_view text) {
    // Month, day and year, in the order typed. At most four digits go into each part, so the ints
    // cannot overflow.
    int part[3] = {0, 0, 0};
    size_t digits[3] = {0, 0, 0};
    size_t n = 0;
    for (char c : text) {
        if (c == '/' && n < 2) {
            ++n;
        } else if (IsDigit(c) && digits[n] < 4) {
            part[n] = part[n] * 10 + (c - '0');
            ++digits[n];
        } else {
            Refuse("bad date #" + std::string(text) + "#");
        }
    }
    // The constructor takes the year first: "7/15/2021" gives parts 7, 15, 2021 and is passed as
    // 2021, 7, 15. The status then rules out days the calendar lacks, such as 02/29/2021.
    COleDateTime date(part[2], part[0], part[1], 0, 0, 0);
    if (n != 2 || digits[0] == 0 || digits[0] > 2 || digits[1] == 0 || digits[1] > 2 ||
        digits[2] != 4 || date.GetStatus() != COleDateTime::valid) {
        Refuse("bad date #" + std::string(text) + "#");
    }
    return date.ToDbText();
}

class Parser {
public:
    // Loads the first token, which the grammar methods expect to find. The text and the columns
    // are only viewed, so both must outlive the parser.
    Parser(std::string_view text, std::span<const DaoFieldInfo> columns)
        : text_(text), columns_(columns) {
        Advance();
    }

    // To be called once, as it moves the parameters out. An empty text is refused on the way,
    // because Operand finds the end where it needs a column or a value.
    JetWhereSql Run() {
        std::string sql = Or();
        // Reached with a token left over when two comparisons stand side by side without AND or
        // OR.
        if (token_.kind != Token::End) {
            Refuse("unexpected text after the expression");
        }
        return {std::move(sql), std::move(params_)};
    }

private:
    // Precedence comes from the nesting of calls: Or asks And for its parts, And asks Not, and Not
    // asks Comparison. So "a OR b AND c" becomes "(a OR (b AND c))".
    std::string Or() { return Chain(Token::Or, " OR ", &Parser::And); }
    std::string And() { return Chain(Token::And, " AND ", &Parser::Not); }

    // next (kind next)*, as one flat group: AND and OR are associative, and
    // SQLite's parser refuses parentheses nested about a hundred deep.
    std::string Chain(Token::Kind kind, const char* word, std::string (Parser::*next)()) {
        std::string sql = (this->*next)();
        if (token_.kind != kind) {
            return sql;
        }
        sql = "(" + sql;
        while (token_.kind == kind) {
            Advance();
            sql += word;
            sql += (this->*next)();
        }
        return sql + ")";
    }

    // NOT NOT x is x, also for NULL, so only one NOT of a run is kept.
    std::string Not() {
        int count = 0;
        for (; token_.kind == Token::Not; Advance()) {
            ++count;
        }
        std::string sql = Comparison();
        // NOT covers a single comparison: "NOT a AND b" is "((NOT a) AND b)". Three NOTs in a row
        // give count 3, which is odd, so one is written.
        return count % 2 == 1 ? "(NOT " + sql + ")" : sql;
    }

    std::string Comparison() {
        std::string left = Operand();
        Token::Kind op = token_.kind;
        if (op != Token::Like && op != Token::Equal && op != Token::Less && op != Token::Greater) {
            Refuse("a comparison needs Like, =, < or >");
        }
        Advance();
        std::string right = Operand();
        if (op == Token::Like) {
            // jet_like is not built into SQLite; the connection that runs the SQL must have it
            // registered. The pattern is the second argument.
            return "jet_like(" + left + ", " + right + ")";
        }
        const char* symbol = op == Token::Equal ? " = " : op == Token::Less ? " < " : " > ";
        // An explicit COLLATE on the right operand governs the whole comparison in SQLite, even
        // against a column with a collation of its own. It affects text only; numbers compare by
        // value.
        return "(" + left + symbol + right + " COLLATE " + kJetCollation + ")";
    }

    std::string Operand() {
        std::string sql;
        if (token_.kind == Token::Column) {
            sql = QuoteIdentifier(token_.text);
        } else if (token_.kind == Token::Value) {
            // Must happen in the same left to right order in which the question marks are written,
            // since SQLite numbers plain ones by position.
            params_.push_back(token_.value);
            sql = "?";
        } else {
            Refuse("a column or a value was expected");
        }
        Advance();
        return sql;
    }

    // Leaves at_ just behind the token it read. At the end of the text it yields End, and does so
    // again on further calls.
    void Advance() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\r' || text_[at_] == '\n')) {
            ++at_;
        }
        token_ = Token{Token::End, {}, {}};
        if (at_ >= text_.size()) {
            return;
        }
        const char c = text_[at_];
        if (c == '[') {
            size_t close = text_.find(']', at_ + 1);
            if (close == std::string_view::npos) {
                Refuse("unclosed [");
            }
            token_ = Token{Token::Column, ColumnName(text_.substr(at_ + 1, close - at_ - 1)), {}};
            at_ = close + 1;
        } else if (c == '"') {
            std::string value;
            // A doubled quote adds one quote and the loop goes on; a single one closes the text.
            // So "say ""hi""" yields say "hi", its last quote being the closing one.
            for (++at_;; ++at_) {
                if (at_ >= text_.size()) {
                    Refuse("unclosed text");
                }
                if (text_[at_] == '"') {
                    if (at_ + 1 < text_.size() && text_[at_ + 1] == '"') {
                        value += '"';
                        ++at_;
                        continue;
                    }
                    ++at_;
                    break;
                }
                value += text_[at_];
            }
            token_ = Token{Token::Value, {}, std::move(value)};
        } else if (c == '#') {
            size_t close = text_.find('#', at_ + 1);
            if (close == std::string_view::npos) {
                Refuse("unclosed #");
            }
            token_ = Token{Token::Value, {}, DateText(text_.substr(at_ + 1, close - at_ - 1))};
            at_ = close + 1;
        } else if (IsDigit(c) || (c == '-' && at_ + 1 < text_.size() && IsDigit(text_[at_ + 1]))) {
            // A minus sign belongs to the number only when a digit follows at once. In "- 1" it
            // goes to Word, which refuses it.
            Number();
        } else if (c == '=' || c == '<' || c == '>') {
            token_.kind = c == '=' ? Token::Equal : c == '<' ? Token::Less : Token::Greater;
            ++at_;
            // Without this check "<=" would be taken as "<" followed by a stray sign, with a less
            // helpful message.
            if (at_ < text_.size() && (text_[at_] == '=' || text_[at_] == '>')) {
                Refuse("only Like, =, < and > compare");
            }
        } else {
            Word();
        }
    }

    void Number() {
        size_t start = at_;
        if (text_[at_] == '-') {
            ++at_;
        }
        bool point = false;
        // A second point ends the number: "1.2.3" is read as 1.2, and the ".3" left over is
        // refused as the next token.
        while (at_ < text_.size() && (IsDigit(text_[at_]) || (text_[at_] == '.' && !point))) {
            point = point || text_[at_] == '.';
            ++at_;
        }
        std::string number(text_.substr(start, at_ - start));
        if (number.back() == '.') {
            Refuse("bad number " + number);
        }
        // Read alike in every locale (the program takes its own from the
        // environment); a whole number past int64 is read as a double.
        const char* first = number.data();
        const char* last = first + number.size();
        int64_t whole = 0;
        if (!point && std::from_chars(first, last, whole).ec == std::errc()) {
            token_ = Token{Token::Value, {}, whole};
            return;
        }
        double value = 0;
        if (std::from_chars(first, last, value).ec == std::errc::result_out_of_range) {
            // Too large (a digit other than 0 before the point), or too small
            // to be told from 0.
            const bool large = number.find_first_not_of("-0") < number.find('.');
            // Without a point, find gives npos, so a long whole number with a nonzero digit counts
            // as large. In "0.00...01" the first such digit comes after the point, so the value
            // becomes 0.
            value = large ? (number[0] == '-' ? -HUGE_VAL : HUGE_VAL) : 0.0;
        }
        token_ = Token{Token::Value, {}, value};
    }

    // Takes what no other branch of Advance knows. A sign such as "(" or ";" gives an empty word,
    // matches nothing and is refused, which is why the dialect has no parentheses.
    void Word() {
        size_t start = at_;
        while (at_ < text_.size() && ((text_[at_] >= 'a' && text_[at_] <= 'z') ||
                                      (text_[at_] >= 'A' && text_[at_] <= 'Z'))) {
            ++at_;
        }
        std::string word(text_.substr(start, at_ - start));
        static const struct {
            const char* word;
            Token::Kind kind;
        } kWords[] = {{"like", Token::Like}, {"and", Token::And}, {"or", Token::Or},
                      {"not", Token::Not}};
        for (const auto& w : kWords) {
            if (!word.empty() && strcasecmp(word.c_str(), w.word) == 0) {
                token_.kind = w.kind;
                return;
            }
        }
        Refuse("unknown word or sign at \"" + std::string(text_.substr(start, 20)) + "\"");
    }

    // The length is compared first, because `name` is a view without a terminating zero and a mere
    // prefix of a column's name must not match.
    std::string ColumnName(std::string_view name) const {
        for (const DaoFieldInfo& column : columns_) {
            if (name.size() == strlen(column.name) &&
                strncasecmp(column.name, name.data(), name.size()) == 0) {
                return column.name;
            }
        }
        Refuse("no such column [" + std::string(name) + "]");
    }

    std::string_view text_;
    std::span<const DaoFieldInfo> columns_;
    size_t at_ = 0;
    Token token_;
    std::vector<DaoValue> params_;
};

}  // namespace

JetWhereSql TranslateJetWhere(std::string_view where, std::span<const DaoFieldInfo> columns) {
    return Parser(where, columns).Run();
}
