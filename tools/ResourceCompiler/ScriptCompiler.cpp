/*
 * Turns one resource script into records in a ResourceTableWriter, in a single pass. CompileScript
 * makes a Compiler for one script; CompileFile tokenizes a file whole, then Statement reads an id
 * and a kind, and the code for that kind gathers the contents and passes the encoded bytes to Add.
 * A header goes through the same CompileFile, which swaps out the current file, tokens and
 * position but shares the symbol table, so its names reach the script. A name must therefore be
 * defined above its first use. The first fault throws a Failure, which ends the run and becomes
 * the error message.
 */
#include "ScriptCompiler.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "ResourceTemplates.h"
#include "ScriptLexer.h"
#include "ScriptSymbols.h"
#include "WindowStyles.h"

namespace {

namespace fs = std::filesystem;

// Longest quoted text in bytes, 65535, the largest length that 16 bits can count.
constexpr size_t kMaxText = 0xFFFF;
// The script itself has depth 0, so headers may nest eight deep below it. The limit also stops a
// header that includes itself.
constexpr int kMaxIncludeDepth = 8;

// Thrown inside this file only. The message is complete when thrown, file name included, because
// the catcher no longer knows where the parser stood.
struct Failure {
    std::string message;
};

// Binary mode keeps pictures byte for byte. An empty file succeeds with an empty string; false
// means that the file did not open or a read failed.
bool ReadWholeFile(const fs::path& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Recursive descent parser over the token vector, with one token of lookahead through Peek. It
// serves one script: after a Failure its file and position are not restored.
class Compiler {
public:
    explicit Compiler(ResourceTableWriter* out) : out_(out), symbols_(PredefinedScriptSymbols()) {}

    // Reads and tokenizes before touching the members, so a failure up to there names `path`
    // directly, while later ones go through Fail and file_. With `header` set only directives are
    // accepted, so resources can come only from the script itself.
    void CompileFile(const fs::path& path, bool header, int depth) {
        std::string source;
        if (!ReadWholeFile(path, &source)) throw Failure{path.string() + ": cannot be read"};
        std::vector<ScriptToken> tokens;
        std::string error;
        if (!TokenizeScript(source, &tokens, &error)) throw Failure{path.string() + ": " + error};
        // An #include lands here again in the middle of the outer file, so that file's place is
        // put aside and restored after the loop. symbols_ is left out on purpose: definitions from
        // a header must outlive it.
        const fs::path savedFile = file_;
        const std::vector<ScriptToken> savedTokens = std::move(tokens_);
        const size_t savedPos = pos_;
        file_ = path;
        tokens_ = std::move(tokens);
        pos_ = 0;
        while (Peek().kind != ScriptToken::End) {
            if (Peek().kind == ScriptToken::Directive) Directive(Next(), depth);
            else if (header) Fail("a header may hold only #define lines");
            else Statement();
        }
        file_ = savedFile;
        tokens_ = savedTokens;
        pos_ = savedPos;
    }

private:
    // Tokens.
    const ScriptToken& Peek() const { return tokens_[pos_]; }
    // Stays on the End token instead of moving past it, so Peek always has a valid element. A
    // script that breaks off early thus fails at the next expected token rather than running off
    // the vector.
    const ScriptToken& Next() {
        const ScriptToken& t = tokens_[pos_];
        if (t.kind != ScriptToken::End) ++pos_;
        return t;
    }
    [[noreturn]] void Fail(const std::string& what) const {
        throw Failure{file_.string() + ": line " + std::to_string(Peek().line) + ": " + what};
    }
    // Keywords are plain Name tokens compared exactly, so they must be in capitals as written
    // here.
    bool PeekName(const char* name) const {
        return Peek().kind == ScriptToken::Name && Peek().text == name;
    }
    void ExpectName(const char* name) {
        if (!PeekName(name)) Fail(std::string("expected ") + name);
        Next();
    }
    void Comma() {
        if (Peek().kind != ScriptToken::Comma) Fail("expected ','");
        Next();
    }
    bool OptionalComma() {
        if (Peek().kind != ScriptToken::Comma) return false;
        Next();
        return true;
    }
    // The size counts bytes after the lexer has resolved escapes, and is checked before Next so
    // that the error points at the text itself.
    std::string Text() {
        if (Peek().kind != ScriptToken::Text) Fail("expected a quoted text");
        if (Peek().text.size() > kMaxText) Fail("text too long");
        return Next().text;
    }
    // A name must already be in symbols_, either predefined or from a #define read earlier. The
    // lexer has no minus sign, so terms are unsigned.
    uint32_t Term() {
        const ScriptToken& t = Peek();
        if (t.kind == ScriptToken::Number) return Next().number;
        if (t.kind == ScriptToken::Name) {
            auto it = symbols_.find(t.text);
            if (it == symbols_.end()) Fail("unknown name " + t.text);
            Next();
            return it->second;
        }
        Fail("expected a number or a name");
    }
    // Joins terms with bitwise OR, so WS_CHILD | WS_VISIBLE gives both bits. A single number is
    // simply a value with one term.
    uint32_t Value() {
        uint32_t v = Term();
        while (Peek().kind == ScriptToken::Bar) {
            Next();
            v |= Term();
        }
        return v;
    }
    // Holds the value to 0..32767 so that the cast to int16_t cannot change it; 40000 would
    // otherwise turn negative.
    int16_t Coordinate() {
        const uint32_t v = Value();
        if (v > 0x7FFF) Fail("coordinate out of range");
        return static_cast<int16_t>(v);
    }
    void Begin() {
        if (PeekName("BEGIN")) Next();
        else if (Peek().kind == ScriptToken::Name && Peek().text == "{") Next();
        else Fail("expected BEGIN");
    }
    // Consumes END when it is there, so it serves as the loop condition of each block. At the end
    // of the file it returns false, and the loop body then fails on the End token.
    bool AtEndWord() {
        if (!PeekName("END")) return false;
        Next();
        return true;
    }

    // `t` refers into tokens_, which CompileFile replaces during an #include, so it is read only
    // before that call. Errors use t.line because the directive is already consumed and Fail would
    // name the following token.
    void Directive(const ScriptToken& t, int depth) {
        std::istringstream line(t.text);
        std::string word;
        line >> word;
        if (word == "#define") {
            std::string name, value;
            line >> name >> value;
            char* stop = nullptr;
            // Base 0 accepts decimal, 0x hexadecimal and octal with a leading 0. The value must be
            // a literal: another defined name stops the conversion at its first letter and is
            // refused. Words after the value are ignored, which allows a trailing comment.
            const unsigned long long v = std::strtoull(value.c_str(), &stop, 0);
            if (name.empty() || value.empty() || *stop != '\0' || v > 0xFFFFFFFFull)
                throw Failure{file_.string() + ": line " + std::to_string(t.line) +
                              ": #define needs a name and a number"};
            // A later definition replaces an earlier one, a predefined name included.
            symbols_[name] = static_cast<uint32_t>(v);
        } else if (word == "#include") {
            std::string rest;
            std::getline(line, rest);
            // Takes what lies between the first and last quote of the line. In ` "ids.h"` they are
            // at 1 and 7, so five characters are cut from position 2. With a single quote both
            // searches find the same place, which the test below refuses.
            const size_t open = rest.find('"'), close = rest.rfind('"');
            if (open == std::string::npos || close <= open)
                throw Failure{file_.string() + ": line " + std::to_string(t.line) +
                              ": #include needs a quoted file name"};
            if (depth >= kMaxIncludeDepth) throw Failure{file_.string() + ": includes nest too deep"};
            // The name is relative to the folder of the including file, which need not be the
            // script's folder when headers include each other.
            CompileFile(file_.parent_path() / rest.substr(open + 1, close - open - 1), true,
                        depth + 1);
        }
        // Other directives (#pragma, include guards) mean nothing to resources.
    }

    // Ids need to be unique only within a kind: a menu and an accelerator table may both be 5. The
    // error line is that of the token after the resource, since its text has been consumed by
    // then.
    void Add(ResourceKind kind, uint32_t id, std::vector<uint8_t> bytes) {
        if (!out_->Add(kind, id, std::move(bytes)))
            Fail("resource " + std::to_string(id) + " of this kind is defined twice");
    }

    // file_ is the script here, because headers cannot hold statements, so pictures are looked up
    // beside the script.
    std::vector<uint8_t> FileBytes(const std::string& name) {
        std::string bytes;
        if (!ReadWholeFile(file_.parent_path() / name, &bytes)) Fail(name + " cannot be read");
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

    // STRINGTABLE is tested first because it has no id in front. Otherwise the id is read before
    // the kind, and it may be a number, a name or an OR of them.
    void Statement() {
        if (PeekName("STRINGTABLE")) {
            Next();
            StringTable();
            return;
        }
        const uint32_t id = Value();
        if (Peek().kind != ScriptToken::Name) Fail("expected a resource kind");
        const std::string kind = Next().text;
        if (kind == "DIALOG" || kind == "DIALOGEX") Dialog(id);
        else if (kind == "MENU") Add(ResourceKind::Menu, id, EncodeMenu(MenuItems()));
        else if (kind == "ACCELERATORS") Accelerators(id);
        else if (kind == "TOOLBAR") ToolBar(id);
        else if (kind == "BITMAP") Add(ResourceKind::Bitmap, id, FileBytes(Text()));
        else if (kind == "ICON") Add(ResourceKind::Icon, id, FileBytes(Text()));
        else if (kind == "ANIMATION") Add(ResourceKind::Animation, id, FileBytes(Text()));
        else if (kind == "CURSOR") Cursor(id);
        else if (kind == "VERSION") Version(id);
        else Fail("unknown resource kind " + kind);
    }

    // Each string becomes its own record under its own id, so an id repeated in a second table
    // fails just as it does within one.
    void StringTable() {
        Begin();
        while (!AtEndWord()) {
            const uint32_t id = Value();
            // Both `7, "text"` and `7 "text"` are accepted.
            OptionalComma();
            Add(ResourceKind::String, id, Bytes(Text()));
        }
    }

    // Only the characters are stored, without a terminating zero; the record's size gives the
    // length.
    static std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

    void Dialog(uint32_t id) {
        DialogTemplate d;
        d.x = Coordinate();
        Comma();
        d.y = Coordinate();
        Comma();
        d.cx = Coordinate();
        Comma();
        d.cy = Coordinate();
        // Applies only when no STYLE line follows: STYLE replaces this value instead of adding to
        // it.
        d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
        // The clauses may come in any order or be absent, and a repeated one overrides the
        // earlier. The first other word leaves the loop and must be BEGIN.
        for (;;) {
            if (PeekName("STYLE")) {
                Next();
                d.style = Value();
            } else if (PeekName("EXSTYLE")) {
                Next();
                d.exStyle = Value();
            } else if (PeekName("CAPTION")) {
                Next();
                d.caption = Text();
            } else if (PeekName("FONT")) {
                Next();
                d.pointSize = static_cast<uint16_t>(Value());
                Comma();
                d.fontFace = Text();
                while (OptionalComma()) Value();  // weight, italic, character set
            } else {
                break;
            }
        }
        Begin();
        while (!AtEndWord()) {
            // Keeps the number of controls within 16 bits, at most 65535.
            if (d.items.size() >= 0xFFFF) Fail("too many controls");
            d.items.push_back(Control());
        }
        Add(ResourceKind::Dialog, id, EncodeDialog(d));
    }

    void Rectangle(DialogItemTemplate* item) {
        item->x = Coordinate();
        Comma();
        item->y = Coordinate();
        Comma();
        item->cx = Coordinate();
        Comma();
        item->cy = Coordinate();
    }

    // The style is added to the control's defaults, so a script can set bits here but not clear
    // them. The extended style is replaced. As the two are told apart by position, an extended
    // style can be given only after a style.
    void Styles(DialogItemTemplate* item) {
        if (OptionalComma()) item->style |= Value();
        if (OptionalComma()) item->exStyle = Value();
    }

    // Reads one control line. The short forms take kind and default styles from the table and
    // share one field order; CONTROL names its window class and has its own order, so it is
    // handled apart.
    DialogItemTemplate Control() {
        struct Shape {
            DialogControlKind kind;
            // False for kinds whose line starts directly with the id, as in EDITTEXT 1001, 3, 4,
            // 5, 6.
            bool hasText;
            uint32_t style;
        };
        constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;
        static const std::map<std::string, Shape> shapes = {
            {"PUSHBUTTON", {DialogControlKind::PushButton, true, kChild | WS_TABSTOP}},
            {"DEFPUSHBUTTON",
             {DialogControlKind::DefPushButton, true, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON}},
            {"CHECKBOX", {DialogControlKind::CheckBox, true, kChild | WS_TABSTOP}},
            {"AUTOCHECKBOX", {DialogControlKind::CheckBox, true, kChild | WS_TABSTOP | BS_AUTOCHECKBOX}},
            {"RADIOBUTTON", {DialogControlKind::RadioButton, true, kChild}},
            {"AUTORADIOBUTTON",
             {DialogControlKind::RadioButton, true, kChild | BS_AUTORADIOBUTTON}},
            {"GROUPBOX", {DialogControlKind::GroupBox, true, kChild | BS_GROUPBOX}},
            {"LTEXT", {DialogControlKind::LeftText, true, kChild | WS_GROUP | SS_LEFT}},
            {"CTEXT", {DialogControlKind::CenterText, true, kChild | WS_GROUP | SS_CENTER}},
            {"RTEXT", {DialogControlKind::RightText, true, kChild | WS_GROUP | SS_RIGHT}},
            {"EDITTEXT", {DialogControlKind::Edit, false, kChild | WS_TABSTOP | WS_BORDER}},
            {"COMBOBOX", {DialogControlKind::ComboBox, false, kChild | WS_TABSTOP}},
            {"LISTBOX", {DialogControlKind::ListBox, false, kChild | WS_TABSTOP | WS_BORDER | LBS_NOTIFY}},
        };
        if (Peek().kind != ScriptToken::Name) Fail("expected a control");
        const std::string word = Next().text;
        DialogItemTemplate item;
        if (word == "CONTROL") {
            item.text = Text();
            Comma();
            item.id = Value();
            Comma();
            item.className = Text();
            Comma();
            // CONTROL gets only the child and visible bits by default; a tab stop or border has to
            // be written in the script.
            item.style = kChild | Value();
            Comma();
            Rectangle(&item);
            if (OptionalComma()) item.exStyle = Value();
            // Must follow the style, since for buttons and static texts the style's low bits
            // decide the kind.
            item.kind = KindOfClass(item.className, item.style);
            return item;
        }
        auto it = shapes.find(word);
        if (it == shapes.end()) Fail("unknown control " + word);
        item.kind = it->second.kind;
        item.style = it->second.style;
        if (it->second.hasText) {
            item.text = Text();
            Comma();
        }
        item.id = Value();
        Comma();
        Rectangle(&item);
        Styles(&item);
        return item;
    }

    // Standard window classes named in CONTROL lines become the kinds the
    // dialog builder knows; every other class stays a custom control.
    static DialogControlKind KindOfClass(const std::string& name, uint32_t style) {
        std::string lower;
        // The cast through unsigned char is needed because std::tolower is undefined for negative
        // values other than EOF.
        for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == "button") {
            // The button type is a number in the low four bits, not a set of flags, so it is
            // masked and compared whole. WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX leaves
            // BS_AUTOCHECKBOX and gives a CheckBox.
            switch (style & 0xF) {
                case BS_DEFPUSHBUTTON: return DialogControlKind::DefPushButton;
                case 2: case BS_AUTOCHECKBOX: case 5: case 6: return DialogControlKind::CheckBox;
                case 4: case BS_AUTORADIOBUTTON: return DialogControlKind::RadioButton;
                case BS_GROUPBOX: return DialogControlKind::GroupBox;
                default: return DialogControlKind::PushButton;
            }
        }
        if (lower == "edit") return DialogControlKind::Edit;
        if (lower == "combobox") return DialogControlKind::ComboBox;
        if (lower == "listbox") return DialogControlKind::ListBox;
        // The type of a static control is in the low five bits. Types above SS_RIGHT are not plain
        // aligned text and fall through to Custom.
        if (lower == "static" && (style & 0x1F) <= SS_RIGHT)
            return (style & 0x1F) == SS_CENTER  ? DialogControlKind::CenterText
                   : (style & 0x1F) == SS_RIGHT ? DialogControlKind::RightText
                                                : DialogControlKind::LeftText;
        return DialogControlKind::Custom;
    }

    // Reads one BEGIN..END level and calls itself for a POPUP. Each level consumes its own END,
    // which keeps nested blocks paired.
    std::vector<MenuItemTemplate> MenuItems() {
        std::vector<MenuItemTemplate> items;
        Begin();
        while (!AtEndWord()) {
            MenuItemTemplate item;
            if (PeekName("POPUP")) {
                Next();
                item.kind = MenuItemTemplate::Popup;
                item.text = Text();
                // Flags of a popup stand between its text and its BEGIN, so they have to be read
                // before the children.
                MenuFlags(&item);
                item.children = MenuItems();
            } else {
                ExpectName("MENUITEM");
                if (PeekName("SEPARATOR")) {
                    Next();
                    item.kind = MenuItemTemplate::Separator;
                } else {
                    item.text = Text();
                    Comma();
                    item.id = Value();
                    MenuFlags(&item);
                }
            }
            items.push_back(std::move(item));
        }
        return items;
    }

    // GRAYED and INACTIVE have the same effect. The word is consumed only after it is recognised,
    // so an error names the line of the unknown flag.
    void MenuFlags(MenuItemTemplate* item) {
        while (OptionalComma()) {
            if (PeekName("GRAYED") || PeekName("INACTIVE")) item->grayed = true;
            else if (PeekName("CHECKED")) item->checked = true;
            else Fail("unknown menu flag");
            Next();
        }
    }

    void Accelerators(uint32_t id) {
        std::vector<AcceleratorTemplate> table;
        Begin();
        while (!AtEndWord()) {
            AcceleratorTemplate a;
            uint32_t key = 0;
            bool character = false;
            if (Peek().kind == ScriptToken::Text) {
                const std::string text = Next().text;
                // Counts bytes, so a character that takes several bytes in the script's encoding
                // is refused.
                if (text.size() != 1) Fail("an accelerator key text is one character");
                // Going through unsigned char keeps bytes from 0x80 up positive, which the range
                // check and std::toupper below rely on.
                key = static_cast<unsigned char>(text[0]);
                character = true;
            } else {
                key = Value();
            }
            Comma();
            a.command = Value();
            // Flags apply in the order written, so of VIRTKEY and ASCII the last one wins.
            // NOINVERT is accepted and has no effect.
            while (OptionalComma()) {
                if (PeekName("VIRTKEY")) a.flags |= FVIRTKEY;
                else if (PeekName("ASCII")) a.flags &= static_cast<uint16_t>(~FVIRTKEY);
                else if (PeekName("CONTROL")) a.flags |= FCONTROL;
                else if (PeekName("SHIFT")) a.flags |= FSHIFT;
                else if (PeekName("ALT")) a.flags |= FALT;
                else if (!PeekName("NOINVERT")) Fail("unknown accelerator flag");
                Next();
            }
            // A virtual key named by a character is that character's capital.
            if (character && (a.flags & FVIRTKEY)) key = static_cast<uint32_t>(std::toupper(static_cast<int>(key)));
            if (key > 0xFFFF) Fail("accelerator key out of range");
            a.key = static_cast<uint16_t>(key);
            table.push_back(a);
        }
        Add(ResourceKind::Accelerator, id, EncodeAccelerators(table));
    }

    // Builds the button list in script order, with 0 standing for a separator.
    void ToolBar(uint32_t id) {
        ToolBarTemplate t;
        t.width = static_cast<uint16_t>(Value());
        Comma();
        t.height = static_cast<uint16_t>(Value());
        if (t.width == 0 || t.height == 0) Fail("toolbar buttons need a size");
        Begin();
        while (!AtEndWord()) {
            if (PeekName("SEPARATOR")) {
                Next();
                t.ids.push_back(0);
                continue;
            }
            ExpectName("BUTTON");
            const uint32_t button = Value();
            // Zero is refused because it would read back as a separator; the upper bound keeps the
            // id within 16 bits.
            if (button == 0 || button > 0xFFFF) Fail("toolbar button id out of range");
            t.ids.push_back(static_cast<uint16_t>(button));
        }
        Add(ResourceKind::ToolBar, id, EncodeToolBar(t));
    }

    // The hot spot is stored in the same record as the picture, each coordinate as 16 bits.
    void Cursor(uint32_t id) {
        const std::vector<uint8_t> picture = FileBytes(Text());
        Comma();
        const uint32_t x = Value();
        Comma();
        const uint32_t y = Value();
        if (x > 0xFFFF || y > 0xFFFF) Fail("hot spot out of range");
        Add(ResourceKind::Cursor, id,
            EncodeCursor(static_cast<uint16_t>(x), static_cast<uint16_t>(y), picture));
    }

    // Keeps the pairs in script order. Backslashes in a key are written double in the script,
    // since the lexer treats a single one as an escape.
    void Version(uint32_t id) {
        std::vector<VersionValue> values;
        Begin();
        while (!AtEndWord()) {
            ExpectName("VALUE");
            VersionValue v;
            v.key = Text();
            Comma();
            v.value = Text();
            values.push_back(std::move(v));
        }
        Add(ResourceKind::Version, id, EncodeVersion(values));
    }

    // Borrowed from the caller; it must outlive the Compiler.
    ResourceTableWriter* out_;
    // Starts with the predefined names and grows with each #define, for the whole run.
    std::map<std::string, uint32_t> symbols_;
    // The file being read now: the prefix of error messages and the base for relative names.
    fs::path file_;
    std::vector<ScriptToken> tokens_;
    // Index of the next unread token, always below tokens_.size() while a file is being parsed.
    size_t pos_ = 0;
};

}  // namespace

// Records are added as the statements are read, so after a false return `out` may already hold
// those before the fault. `error` is written only on failure. Exceptions other than Failure pass
// through to the caller.
bool CompileScript(const std::string& path, ResourceTableWriter* out, std::string* error) {
    try {
        Compiler compiler(out);
        compiler.CompileFile(path, false, 0);
        return true;
    } catch (const Failure& f) {
        *error = f.message;
        return false;
    }
}
