/*
 * Parses the line-based resource script into a string table, menus and dialogs, and gives the
 * template types their lookups. Tokenize splits each line into tokens, then Parser dispatches the
 * line by the block it is in (none, strings, menu or dialog). The menu or dialog being read is
 * built in member state until its 'end' moves it into the script. References that may point
 * forward, a dialog's menu and a spin's buddy, are stored with their lines and checked at the end
 * of the file or the dialog. Every error is thrown as ScriptError, which parse() turns into a
 * 'file:line: message' text.
 */
#include "res/ResourceScript.h"

#include "platform/Cp1252.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <set>

namespace {

// One control kind as the script names it, with the flags and attributes it accepts on top of the
// common ones; control() checks each trailing token against these lists.
struct KindInfo {
    ControlKind kind;
    const char* name;
    std::vector<std::string_view> flags;
    std::vector<std::string_view> attributes;
};

const std::vector<KindInfo>& Kinds()
{
    // Built once, on first use. The names are the words written after a control's id, and
    // ControlKindName maps back through the same table, so a kind absent here reads as '?'.
    static const std::vector<KindInfo> kinds = {
        {ControlKind::PushButton, "pushbutton", {"default"}, {}},
        {ControlKind::BitmapButton, "bitmapbutton", {"default"}, {}},
        {ControlKind::Label, "label", {"center", "right", "wordwrap"}, {}},
        {ControlKind::GroupBox, "groupbox", {}, {}},
        {ControlKind::Edit, "edit", {"digits", "readonly", "right", "noborder", "password"}, {"limit"}},
        {ControlKind::MultiEdit, "multiedit", {"vscroll", "hscroll", "readonly", "wordwrap"}, {}},
        {ControlKind::DropDown, "dropdown", {"sort"}, {}},
        {ControlKind::Spin, "spin", {"wrap", "arrowkeys", "alignright", "nothousands"}, {"buddy", "min", "max"}},
        {ControlKind::DatePicker, "datepicker", {"checkbox", "longdate"}, {"format"}},
        {ControlKind::TimePicker, "timepicker", {}, {"format"}},
        {ControlKind::Radio, "radio", {}, {}},
        {ControlKind::CheckBox, "checkbox", {}, {}},
        {ControlKind::MonthCalendar, "monthcalendar", {"daystate", "weeknumbers", "notodaycircle"}, {}},
        {ControlKind::ListBox, "listbox", {"multiple"}, {}},
        {ControlKind::ListView, "listview", {"singlesel"}, {}},
    };
    return kinds;
}

// Flags and attributes that every kind accepts, whatever its own lists in Kinds() hold.
const std::vector<std::string_view> kCommonFlags = {"disabled", "hidden", "group"};
const std::vector<std::string_view> kCommonAttributes = {"tip"};
// Attributes whose values must be whole numbers. control() checks that min and max are at least
// -2147483647, and that the others lie in 0 to 65535.
const std::vector<std::string_view> kIntAttributes = {"tip", "limit", "buddy", "min", "max"};
const std::vector<std::string_view> kDialogStyles = {
    "popup", "child", "caption", "sysmenu", "resizable", "modalframe", "absalign",
    "topmost", "setforeground", "center", "minimizebox", "maximizebox"};

bool Contains(const std::vector<std::string_view>& list, std::string_view word)
{
    return std::find(list.begin(), list.end(), word) != list.end();
}

// Word is a bare word or number, Text is a quoted string with its escapes undone, and Attribute is
// a name=value pair whose value may be quoted.
struct Token {
    enum Kind { Word, Text, Attribute } kind = Word;
    std::string text;    // word, unescaped text, or attribute name
    std::string value;   // attribute value
};

// Thrown inside the parser only; parse() turns it into the error message.
struct ScriptError {
    int line;
    std::string message;
};

// Splits one line into tokens. Spaces and tabs separate them, and '#' outside quotes ends the
// line. A quoted text or attribute value must be followed by a space, a tab, '#' or the end of the
// line, so 'a"b"' or 'x="1"y' is an error rather than two tokens.
std::vector<Token> Tokenize(std::string_view line, int lineNo)
{
    std::vector<Token> tokens;
    size_t i = 0;
    auto readQuoted = [&](std::string& out) {
        ++i;   // opening quote
        while (true) {
            if (i >= line.size())
                throw ScriptError{lineNo, "a text in quotes has no closing quote"};
            char c = line[i++];
            if (c == '"')
                return;
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last character has nothing to escape, so the quote counts as
            // unclosed.
            if (i >= line.size())
                throw ScriptError{lineNo, "a text in quotes has no closing quote"};
            char e = line[i++];
            switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            default:
                throw ScriptError{lineNo, std::string("unknown escape \\") + e + " (use \\n \\t \\\" or \\\\)"};
            }
        }
    };
    // '=' ends a word so that name=value can be split, and '#' ends it so a comment may follow a
    // word without a space.
    auto isDelimiter = [](char c) { return c == ' ' || c == '\t' || c == '"' || c == '=' || c == '#'; };
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        if (c == '#')
            break;
        Token token;
        if (c == '"') {
            token.kind = Token::Text;
            readQuoted(token.text);
            if (i < line.size() && !(line[i] == ' ' || line[i] == '\t' || line[i] == '#'))
                throw ScriptError{lineNo, "a space must follow a text in quotes"};
        } else if (c == '=') {
            // A token cannot begin with '=': a name before it would have been read together with
            // it.
            throw ScriptError{lineNo, "'=' without a name before it"};
        } else {
            size_t start = i;
            while (i < line.size() && !isDelimiter(line[i]))
                ++i;
            token.text = std::string(line.substr(start, i - start));
            // For example, caption"x" is refused instead of being read as a word followed by a
            // text.
            if (i < line.size() && line[i] == '"')
                throw ScriptError{lineNo, "a space must separate '" + token.text + "' from the text in quotes"};
            if (i < line.size() && line[i] == '=') {
                token.kind = Token::Attribute;
                ++i;
                // A quoted value may be empty or hold spaces. An unquoted value runs to the next
                // delimiter and must not be empty.
                if (i < line.size() && line[i] == '"') {
                    readQuoted(token.value);
                } else {
                    size_t vstart = i;
                    while (i < line.size() && !isDelimiter(line[i]))
                        ++i;
                    token.value = std::string(line.substr(vstart, i - vstart));
                    if (token.value.empty())
                        throw ScriptError{lineNo, "'" + token.text + "=' has no value"};
                }
                if (i < line.size() && !(line[i] == ' ' || line[i] == '\t' || line[i] == '#'))
                    throw ScriptError{lineNo, "a space must follow the value of '" + token.text + "'"};
            }
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

// Gives a whole decimal number filling the entire word, or nullopt. Empty words, a leading '+',
// trailing characters and values outside int all give nullopt: '-5' gives -5, while '5x' and '+5'
// give nothing.
std::optional<int> ToInt(std::string_view word)
{
    int value = 0;
    const char* first = word.data();
    const char* last = word.data() + word.size();
    if (word.empty() || (word[0] == '+'))
        return std::nullopt;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last)
        return std::nullopt;
    return value;
}

// Holds the state of one parse: the block being read and the line that opened it, the menu or
// dialog being built, and the references to check later.
class Parser {
public:
    explicit Parser(std::string_view fileName) : m_fileName(fileName) {}

    ResourceScript run(std::string_view text);

private:
    enum class Block { None, Strings, Menu, Dialog };

    void topLevel(const std::vector<Token>& t);
    void inStrings(const std::vector<Token>& t);
    void inMenu(const std::vector<Token>& t);
    void inDialog(const std::vector<Token>& t);
    void closeDialog();
    void control(const std::vector<Token>& t);

    // Reports at m_line. Callers that check stored references first set m_line to the line of the
    // reference.
    [[noreturn]] void fail(const std::string& message) const { throw ScriptError{m_line, message}; }
    int number(const Token& token, const char* what, int lo, int hi) const;
    std::string text(const Token& token, const char* what) const;
    void count(const std::vector<Token>& t, size_t n, const char* usage) const;

    std::string m_fileName;
    int m_line = 0;
    ResourceScript m_script;
    Block m_block = Block::None;
    // Line of the latest top-level statement, so that an unclosed block is reported where it
    // began.
    int m_blockLine = 0;
    bool m_languageSeen = false;
    DialogTemplate m_dialog;
    bool m_sizeSeen = false;
    MenuTemplate m_menu;
    // Raw pointers into the item vectors of m_menu; the note in inMenu says why they stay valid.
    std::vector<MenuItem*> m_popups;     // open popups of m_menu, innermost last
    // Command ids seen so far in the current menu, across all its popups, so that duplicates are
    // refused.
    std::set<int> m_menuCommands;
    // Checked only after the whole file is read, because a dialog may name a menu defined after
    // it.
    std::vector<std::pair<int, int>> m_menuRefs;   // (menu id, line)
    std::vector<std::pair<int, int>> m_buddyRefs;  // (buddy id, line) in the dialog being read
};

// Quoted text never counts as a number, not even "12". The range is inclusive at both ends.
int Parser::number(const Token& token, const char* what, int lo, int hi) const
{
    std::optional<int> v;
    if (token.kind == Token::Word)
        v = ToInt(token.text);
    if (!v)
        fail(std::string(what) + " must be a whole number, not '" + token.text + "'");
    if (*v < lo || *v > hi)
        fail(std::string(what) + " " + std::to_string(*v) + " is out of range " + std::to_string(lo) + " to " +
             std::to_string(hi));
    return *v;
}

std::string Parser::text(const Token& token, const char* what) const
{
    if (token.kind != Token::Text)
        fail(std::string(what) + " must be a text in double quotes, not '" + token.text + "'");
    return token.text;
}

void Parser::count(const std::vector<Token>& t, size_t n, const char* usage) const
{
    if (t.size() != n)
        fail(std::string("expected: ") + usage);
}

// Reads the text line by line. A leading UTF-8 byte order mark is dropped, CRLF endings are
// accepted, and a zero byte or invalid UTF-8 fails at its line.
ResourceScript Parser::run(std::string_view text)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    size_t pos = 0;
    // Uses <= so that a text ending in '\n' still reads the empty piece after it. The loop always
    // ends through the npos break.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        ++m_line;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.find('\0') != std::string_view::npos)
            fail("the line holds a zero byte");
        if (!IsValidUtf8(line))
            fail("the line is not valid UTF-8");
        std::vector<Token> tokens = Tokenize(line, m_line);
        if (!tokens.empty()) {
            // A quoted text cannot start a statement, so every handler may read t[0].text as a
            // keyword or an id.
            if (tokens[0].kind != Token::Word)
                fail("a line must begin with a keyword or a number");
            switch (m_block) {
            case Block::None: topLevel(tokens); break;
            case Block::Strings: inStrings(tokens); break;
            case Block::Menu: inMenu(tokens); break;
            case Block::Dialog: inDialog(tokens); break;
            }
        }
        if (nl == std::string_view::npos)
            break;
        pos = nl + 1;
    }
    // An unclosed block is reported at the line that opened it rather than at the end of the file.
    if (m_block != Block::None) {
        m_line = m_blockLine;
        fail("this block has no 'end'");
    }
    for (auto [menuId, line] : m_menuRefs) {
        if (!m_script.menus.count(menuId)) {
            m_line = line;
            fail("menu " + std::to_string(menuId) + " is not in the script");
        }
    }
    return std::move(m_script);
}

// Handles statements outside any block. 'language' sets the code once. 'strings', 'menu' and
// 'dialog' open a block, and a menu or dialog id must not be defined already.
void Parser::topLevel(const std::vector<Token>& t)
{
    const std::string& kw = t[0].text;
    m_blockLine = m_line;
    if (kw == "language") {
        count(t, 2, "language CODE");
        if (m_languageSeen)
            fail("the language is already given");
        const std::string& code = t[1].text;
        // The code must be a bare word of 2 to 8 ASCII letters, '_' or '-', such as fr or pt-BR.
        bool ok = t[1].kind == Token::Word && code.size() >= 2 && code.size() <= 8 &&
                  std::all_of(code.begin(), code.end(), [](char c) {
                      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
                  });
        if (!ok)
            fail("a language code is 2 to 8 letters, like fr or en");
        m_script.language = code;
        m_languageSeen = true;
    } else if (kw == "strings") {
        count(t, 1, "strings");
        m_block = Block::Strings;
    } else if (kw == "menu") {
        count(t, 2, "menu ID");
        // Reset so that no item or popup of an earlier menu carries over into this one.
        m_menu = MenuTemplate{};
        m_menu.id = number(t[1], "a menu id", 1, 65535);
        if (m_script.menus.count(m_menu.id))
            fail("menu " + std::to_string(m_menu.id) + " is defined twice");
        m_popups.clear();
        m_menuCommands.clear();
        m_block = Block::Menu;
    } else if (kw == "dialog") {
        count(t, 3, "dialog ID \"caption\"");
        m_dialog = DialogTemplate{};
        m_dialog.id = number(t[1], "a dialog id", 1, 65535);
        if (m_script.dialogs.count(m_dialog.id))
            fail("dialog " + std::to_string(m_dialog.id) + " is defined twice");
        m_dialog.caption = text(t[2], "the caption");
        m_sizeSeen = false;
        m_buddyRefs.clear();
        m_block = Block::Dialog;
    } else if (kw == "end") {
        fail("'end' without a block to close");
    } else {
        fail("unknown statement '" + kw + "' (expected strings, menu, dialog or language)");
    }
}

// Each line holds an id from 0 to 65535 and a quoted text; a repeated id fails.
void Parser::inStrings(const std::vector<Token>& t)
{
    if (t[0].text == "end") {
        count(t, 1, "end");
        m_block = Block::None;
        return;
    }
    count(t, 2, "ID \"text\"");
    int id = number(t[0], "a string id", 0, 65535);
    std::string s = text(t[1], "the string");
    if (!m_script.strings.add(id, std::move(s)))
        fail("string " + std::to_string(id) + " is defined twice");
}

// Items go into the innermost open popup, or into the menu's top level when no popup is open. Each
// 'end' closes the innermost popup, and the menu itself closes last; an empty popup or menu fails.
void Parser::inMenu(const std::vector<Token>& t)
{
    const std::string& kw = t[0].text;
    // Chosen before the keyword is tested; only popup, item and separator use it.
    std::vector<MenuItem>& into = m_popups.empty() ? m_menu.items : m_popups.back()->children;
    if (kw == "end") {
        count(t, 1, "end");
        if (m_popups.empty()) {
            if (m_menu.items.empty())
                fail("menu " + std::to_string(m_menu.id) + " has no items");
            int id = m_menu.id;
            // The id was checked against duplicates when the block opened, so this emplace
            // inserts.
            m_script.menus.emplace(id, std::move(m_menu));
            m_block = Block::None;
        } else {
            if (m_popups.back()->children.empty())
                fail("popup \"" + m_popups.back()->caption + "\" has no items");
            m_popups.pop_back();
        }
    } else if (kw == "popup") {
        count(t, 2, "popup \"caption\"");
        // At most eight popups may be open at once; a ninth fails.
        if (m_popups.size() >= 8)
            fail("popups nest more than 8 deep");
        MenuItem popup;
        popup.popup = true;
        popup.caption = text(t[1], "the caption");
        into.push_back(std::move(popup));
        m_popups.push_back(&into.back());
        // Pointers into the vectors stay valid: a popup's siblings are only
        // appended after its "end" removed it from m_popups.
    } else if (kw == "item") {
        if (t.size() < 3)
            fail("expected: item ID \"caption\" [grayed] [checked]");
        MenuItem item;
        item.id = number(t[1], "a command id", 1, 65535);
        item.caption = text(t[2], "the caption");
        // Options after the caption may come in any order, each at most once.
        for (size_t i = 3; i < t.size(); ++i) {
            if (t[i].kind == Token::Word && t[i].text == "grayed" && !item.grayed)
                item.grayed = true;
            else if (t[i].kind == Token::Word && t[i].text == "checked" && !item.checked)
                item.checked = true;
            else
                fail("unknown or repeated item option '" + t[i].text + "' (grayed, checked)");
        }
        // Command ids are unique across the whole menu, popups included, so findCommand finds at
        // most one item.
        if (!m_menuCommands.insert(item.id).second)
            fail("command " + std::to_string(item.id) + " appears twice in menu " + std::to_string(m_menu.id));
        into.push_back(std::move(item));
    } else if (kw == "separator") {
        count(t, 1, "separator");
        MenuItem sep;
        sep.separator = true;
        into.push_back(std::move(sep));
    } else {
        fail("unknown menu statement '" + kw + "' (expected popup, item, separator or end)");
    }
}

// Handles one statement inside a dialog block. The size must be given exactly once. Position, font
// and menu may repeat, and the last one is kept. Style words accumulate without duplicates.
void Parser::inDialog(const std::vector<Token>& t)
{
    const std::string& kw = t[0].text;
    if (kw == "end") {
        count(t, 1, "end");
        closeDialog();
    } else if (kw == "size") {
        count(t, 3, "size WIDTH HEIGHT");
        if (m_sizeSeen)
            fail("the size is already given");
        m_dialog.cx = number(t[1], "the width", 1, 32767);
        m_dialog.cy = number(t[2], "the height", 1, 32767);
        m_sizeSeen = true;
    } else if (kw == "position") {
        count(t, 3, "position X Y");
        m_dialog.x = number(t[1], "x", -32768, 32767);
        m_dialog.y = number(t[2], "y", -32768, 32767);
    } else if (kw == "font") {
        count(t, 3, "font \"name\" SIZE");
        m_dialog.fontName = text(t[1], "the font name");
        if (m_dialog.fontName.empty())
            fail("the font name is empty");
        m_dialog.fontSize = number(t[2], "the font size", 1, 72);
    } else if (kw == "style") {
        if (t.size() < 2)
            fail("expected: style WORD...");
        for (size_t i = 1; i < t.size(); ++i) {
            if (t[i].kind != Token::Word || !Contains(kDialogStyles, t[i].text))
                fail("unknown dialog style '" + t[i].text + "'");
            if (!m_dialog.hasStyle(t[i].text))
                m_dialog.styles.push_back(t[i].text);
        }
    } else if (kw == "menu") {
        count(t, 2, "menu ID");
        m_dialog.menuId = number(t[1], "a menu id", 1, 65535);
        // Only recorded here; run() checks after the whole file that this menu exists.
        m_menuRefs.emplace_back(m_dialog.menuId, m_line);
    } else if (kw == "control") {
        control(t);
    } else if (kw == "entry") {
        count(t, 2, "entry \"text\"");
        // An entry attaches to the control just before it, which must be a dropdown.
        if (m_dialog.controls.empty() || m_dialog.controls.back().kind != ControlKind::DropDown)
            fail("'entry' must follow a dropdown control");
        m_dialog.controls.back().entries.push_back(text(t[1], "the entry"));
    } else {
        fail("unknown dialog statement '" + kw + "' (expected size, position, font, style, menu, control, entry or end)");
    }
}

// Reads 'control ID KIND "caption" X Y WIDTH HEIGHT', then flags and name=value attributes. Each
// one is checked against the common lists and the kind's own, and none may repeat.
void Parser::control(const std::vector<Token>& t)
{
    if (t.size() < 8)
        fail("expected: control ID KIND \"caption\" X Y WIDTH HEIGHT [flags] [name=value]");
    ControlTemplate c;
    // -1 marks a control without an id. Such controls may repeat, and findControl never finds
    // them.
    c.id = number(t[1], "a control id", -1, 65535);
    if (c.id != -1 && m_dialog.findControl(c.id))
        fail("control " + std::to_string(c.id) + " appears twice in dialog " + std::to_string(m_dialog.id));
    const KindInfo* info = nullptr;
    for (const KindInfo& k : Kinds())
        if (t[2].kind == Token::Word && t[2].text == k.name)
            info = &k;
    if (!info)
        fail("unknown control kind '" + t[2].text + "'");
    c.kind = info->kind;
    c.caption = text(t[3], "the caption");
    c.x = number(t[4], "x", -32768, 32767);
    c.y = number(t[5], "y", -32768, 32767);
    c.cx = number(t[6], "the width", 0, 32767);
    c.cy = number(t[7], "the height", 0, 32767);
    for (size_t i = 8; i < t.size(); ++i) {
        const Token& tok = t[i];
        if (tok.kind == Token::Text)
            fail("unexpected text \"" + tok.text + "\" after the control's size");
        if (tok.kind == Token::Word) {
            if (!Contains(kCommonFlags, tok.text) && !Contains(info->flags, tok.text))
                fail("a " + std::string(info->name) + " has no flag '" + tok.text + "'");
            if (c.hasFlag(tok.text))
                fail("flag '" + tok.text + "' is given twice");
            c.flags.push_back(tok.text);
            continue;
        }
        if (!Contains(kCommonAttributes, tok.text) && !Contains(info->attributes, tok.text))
            fail("a " + std::string(info->name) + " has no attribute '" + tok.text + "'");
        if (c.attribute(tok.text))
            fail("attribute '" + tok.text + "' is given twice");
        // For example, min=-5 passes, while tip=-1 and limit=70000 fail. min and max have no upper
        // bound but int itself.
        if (Contains(kIntAttributes, tok.text)) {
            std::optional<int> v = ToInt(tok.value);
            int lo = tok.text == "min" || tok.text == "max" ? -2147483647 : 0;
            if (tok.text == "buddy")
                lo = 0;
            if (!v || *v < lo || (tok.text != "min" && tok.text != "max" && *v > 65535))
                fail("'" + tok.text + "' wants a whole number in range, not '" + tok.value + "'");
        }
        c.attributes.emplace_back(tok.text, tok.value);
    }
    // The spin's defaults are min 0 and max 100, so min=200 given alone fails as being above the
    // default max.
    if (c.kind == ControlKind::Spin) {
        int lo = c.intAttribute("min", 0), hi = c.intAttribute("max", 100);
        if (lo > hi)
            fail("the spin's min is above its max");
        if (const std::string* buddy = c.attribute("buddy")) {
            // The value was already checked as a whole number above.
            int b = ToInt(*buddy).value_or(-1);
            if (b == c.id)
                fail("a spin cannot be its own buddy");
            // Checked when the dialog closes, so the buddy edit may come after the spin.
            m_buddyRefs.emplace_back(b, m_line);
        }
    }
    m_dialog.controls.push_back(std::move(c));
}

// Checks that the size was given and that each spin's buddy names an edit of this dialog,
// reporting at the spin's line. Then it stores the dialog and leaves the block.
void Parser::closeDialog()
{
    if (!m_sizeSeen)
        fail("dialog " + std::to_string(m_dialog.id) + " has no size");
    for (auto [buddy, line] : m_buddyRefs) {
        const ControlTemplate* b = m_dialog.findControl(buddy);
        if (!b || b->kind != ControlKind::Edit) {
            m_line = line;
            fail("the spin's buddy " + std::to_string(buddy) + " is not an edit of this dialog");
        }
    }
    int id = m_dialog.id;
    m_script.dialogs.emplace(id, std::move(m_dialog));
    m_block = Block::None;
}

}   // namespace

// Reverse lookup through Kinds(); a kind missing from the table gives '?'.
const char* ControlKindName(ControlKind kind)
{
    for (const KindInfo& k : Kinds())
        if (k.kind == kind)
            return k.name;
    return "?";
}

bool ControlTemplate::hasFlag(std::string_view flag) const
{
    return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

const std::string* ControlTemplate::attribute(std::string_view name) const
{
    for (const auto& [n, v] : attributes)
        if (n == name)
            return &v;
    return nullptr;
}

// A missing attribute and a value that is not a whole number both give fallback.
int ControlTemplate::intAttribute(std::string_view name, int fallback) const
{
    const std::string* v = attribute(name);
    if (!v)
        return fallback;
    return ToInt(*v).value_or(fallback);
}

bool DialogTemplate::hasStyle(std::string_view style) const
{
    return std::find(styles.begin(), styles.end(), style) != styles.end();
}

// -1 never matches, so controls without an id can neither clash nor be found.
const ControlTemplate* DialogTemplate::findControl(int controlId) const
{
    if (controlId == -1)
        return nullptr;
    for (const ControlTemplate& c : controls)
        if (c.id == controlId)
            return &c;
    return nullptr;
}

// Searches depth first through popups and skips separators. The std::function lets the lambda call
// itself.
const MenuItem* MenuTemplate::findCommand(int commandId) const
{
    std::function<const MenuItem*(const std::vector<MenuItem>&)> search = [&](const std::vector<MenuItem>& list) -> const MenuItem* {
        for (const MenuItem& item : list) {
            if (item.popup) {
                if (const MenuItem* found = search(item.children))
                    return found;
            } else if (!item.separator && item.id == commandId) {
                return &item;
            }
        }
        return nullptr;
    };
    return search(items);
}

// Returns false when the id is already present, and the existing text is kept.
bool StringTable::add(int id, std::string text)
{
    return m_strings.emplace(id, std::move(text)).second;
}

const std::string* StringTable::find(int id) const
{
    auto it = m_strings.find(id);
    return it == m_strings.end() ? nullptr : &it->second;
}

// Exactly one of resources and error is set. A parse either returns the whole script or stops at
// its first error, giving for example 'res.rcs:12: the size is already given'.
ResourceScriptResult ResourceScript::parse(std::string_view text, std::string_view fileName)
{
    ResourceScriptResult result;
    try {
        Parser parser(fileName);
        result.resources = parser.run(text);
    } catch (const ScriptError& e) {
        result.error = std::string(fileName) + ":" + std::to_string(e.line) + ": " + e.message;
    }
    return result;
}
