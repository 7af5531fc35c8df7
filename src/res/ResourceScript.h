#pragma once
// Resource scripts: the text that describes the program's dialogs, menus and
// string table. The built-in French script is compiled into the program; a
// script named "res.dll" beside the program replaces it (ResourceModule.h).
//
// Format (UTF-8 text, one statement per line, strict: anything unknown is an
// error that names the file and the line):
//
//   # a comment (outside quotes, to the end of the line); blank lines are ignored
//   language fr                       optional, once: the module's language code
//
//   strings
//     105 "Propriétés"                id (0..65535) and text
//   end
//
//   menu 135
//     popup "Menu"                    popups nest; every popup closes with "end"
//       item 32775 "Créer une &Note\t(Dbl-clic)"   [grayed] [checked]
//       separator
//     end
//   end
//
//   dialog 137 "Note"                 id and caption
//     size 250 201                    required: client width and height (dialog units)
//     position 10 10                  optional
//     font "MS Sans Serif" 8          optional, this is the default
//     style popup caption sysmenu     words: popup child caption sysmenu resizable
//                                     modalframe absalign topmost setforeground center
//                                     minimizebox maximizebox
//     menu 135                        optional: a menu of the same script
//     control ID KIND "caption" X Y W H [flag ...] [name=value ...]
//     entry "Ponctuelle"              a list entry of the dropdown just above
//   end
//
// Texts are in double quotes with the escapes \n \t \" and \\. A control id is
// 0..65535, or -1 for a control the program never looks up. Kinds and what
// they accept besides the flags "disabled", "hidden", "group" and the attribute
// tip=STRING-ID (its tooltip):
//
//   pushbutton, bitmapbutton  default            (a bitmap button draws the bitmaps
//                                                 named after its caption in capitals
//                                                 + U, D, F, X)
//   label                     center right wordwrap
//   groupbox
//   edit                      digits readonly right noborder password limit=N
//   multiedit                 vscroll hscroll readonly wordwrap
//   dropdown                  sort               (followed by its "entry" lines)
//   spin                      wrap arrowkeys alignright nothousands buddy=ID min=N max=N
//   datepicker                checkbox longdate format="..."
//   timepicker                format="..."       (picker format: H h HH hh m mm s ss
//                                                 t tt, literals in single quotes)
//   radio, checkbox
//   monthcalendar             daystate weeknumbers notodaycircle
//   listbox                   multiple           (each click toggles an item)
//   listview                  singlesel          (a list of rows with column headings)
//
// Attribute values are whole numbers, bare words or quoted texts. A spin's
// buddy and a dialog's menu must exist in the same script. Ids are unique in
// their table (string, dialog, menu, control of a dialog, command of a menu).

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class ControlKind {
    PushButton,
    BitmapButton,
    Label,
    GroupBox,
    Edit,
    MultiEdit,
    DropDown,
    Spin,
    DatePicker,
    TimePicker,
    Radio,
    CheckBox,
    MonthCalendar,
    ListBox,
    ListView,
};

const char* ControlKindName(ControlKind kind);

struct ControlTemplate {
    int id = -1;
    ControlKind kind = ControlKind::Label;
    std::string caption;
    int x = 0, y = 0, cx = 0, cy = 0;   // dialog units
    std::vector<std::string> flags;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<std::string> entries;    // dropdown list

    bool hasFlag(std::string_view flag) const;
    const std::string* attribute(std::string_view name) const;
    int intAttribute(std::string_view name, int fallback) const;
};

struct DialogTemplate {
    int id = 0;
    std::string caption;
    int x = 0, y = 0, cx = 0, cy = 0;   // dialog units
    std::string fontName = "MS Sans Serif";
    int fontSize = 8;
    std::vector<std::string> styles;
    int menuId = 0;                      // 0: none
    std::vector<ControlTemplate> controls;

    bool hasStyle(std::string_view style) const;
    const ControlTemplate* findControl(int id) const;
};

struct MenuItem {
    int id = 0;                          // command id; 0 for separators and popups
    std::string caption;
    bool separator = false;
    bool popup = false;
    bool grayed = false;
    bool checked = false;
    std::vector<MenuItem> children;      // popups only
};

struct MenuTemplate {
    int id = 0;
    std::vector<MenuItem> items;

    // The item of that command id, searched through every popup.
    const MenuItem* findCommand(int commandId) const;
};

class StringTable {
public:
    // False when the id is already there.
    bool add(int id, std::string text);
    const std::string* find(int id) const;
    const std::map<int, std::string>& all() const { return m_strings; }

private:
    std::map<int, std::string> m_strings;
};

struct ResourceScriptResult;

struct ResourceScript {
    std::string language;                // empty when not declared
    std::map<int, DialogTemplate> dialogs;
    std::map<int, MenuTemplate> menus;
    StringTable strings;

    static ResourceScriptResult parse(std::string_view text, std::string_view fileName);
};

struct ResourceScriptResult {
    std::optional<ResourceScript> resources;
    std::string error;                   // "file:line: what is wrong" when resources is empty
};
