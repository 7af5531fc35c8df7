/*
 * Tests the resource layer: built-in French menu, dialog and string tables looked up by numeric
 * id, and replacement modules loaded from text scripts. The fixture writes scratch modules into a
 * temporary directory and restores the built-in resources after each test. A module is refused if
 * it fails to parse, lacks an id the program looks up, or gives a control a different kind than
 * the built-in one. On refusal the reason is left in ResourceModuleError and the current resources
 * stay in use, including template pointers already handed out. IdSet lets two scripts be compared
 * by the ids they cover, ignoring their text.
 */
#include "res/ResourceModule.h"
#include "res/Strings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <set>

namespace {

// The module is a text script despite its extension: the tests write text modules, and a binary
// file is refused.
const std::string kEnglishModule = std::string(SABLO_BIN_DIR) + "/en/res.dll";

class ResourceModuleTest : public ::testing::Test {
protected:
    // Without this reset a loaded module would carry into the next test, and several tests begin
    // by expecting French resources.
    void TearDown() override { ResetResourceModule(); }

    // The QFile closes when it goes out of scope at return, so the bytes are on disk before the
    // caller loads the path.
    std::string writeFile(const char* name, const QByteArray& bytes)
    {
        QString path = m_dir.filePath(QString::fromUtf8(name));
        QFile f(path);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path.toStdString();
    }

    // QTemporaryDir deletes the directory and everything written into it when the fixture is
    // destroyed.
    QTemporaryDir m_dir;
};

// Flattens only one level: the children of each top-level popup, with a separator reported as id 0
// and its caption.
std::vector<std::pair<int, std::string>> MenuEntries(const MenuTemplate& m)
{
    std::vector<std::pair<int, std::string>> out;
    for (const MenuItem& popup : m.items)
        for (const MenuItem& item : popup.children)
            out.emplace_back(item.separator ? 0 : item.id, item.caption);
    return out;
}

TEST_F(ResourceModuleTest, BuiltInMenu135)
{
    const MenuTemplate* m = FindMenu(135);
    ASSERT_NE(m, nullptr);
    // The whole context menu hangs under a single top-level popup.
    ASSERT_EQ(m->items.size(), 1u);
    ASSERT_TRUE(m->items[0].popup);
    // Captions keep their & mnemonic markers and tab-separated shortcut hints verbatim.
    std::vector<std::pair<int, std::string>> expected = {
        {32775, "Créer une &Note\t(Dbl-clic)"},
        {0, ""},
        {32838, "&Liste des Notes\t(Clic-droit)"},
        {32777, "&Voir toutes les Notes"},
        {32857, "&Imprimer toutes les notes"},
        {32856, "&Rechercher dans les notes"},
        {0, ""},
        {32842, "Calculatrice tou&jours visible"},
        {32850, "Convertisseur &€ toujours visible"},
        {0, ""},
        {32836, "&Calendrier (jours fériés en gras)"},
        {32851, "&Fête du jour"},
        {0, ""},
        {32845, "Site Web de &Sablo"},
        {32840, "Copier le nom de votre &email\t(Ctrl+clic)"},
        {32841, "Copier le nom de votre site &Web\t(Shift+clic)"},
        {0, ""},
        {32837, "&Aide"},
        {32789, "&Propriétés"},
        {0, ""},
        {32858, "Mettre Sablo en &Pause"},
        {32790, "&Quitter"},
    };
    EXPECT_EQ(MenuEntries(*m), expected);
}

TEST_F(ResourceModuleTest, BuiltInDialogs)
{
    const DialogTemplate* main = FindDialog(102);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->cx, 5);
    EXPECT_EQ(main->cy, 5);
    EXPECT_TRUE(main->hasStyle("popup"));
    EXPECT_TRUE(main->controls.empty());
    // The main dialog is a tiny popup with no controls whose only job is to carry menu 135.
    EXPECT_EQ(main->menuId, 135);

    const DialogTemplate* note = FindDialog(137);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->caption, "Note");
    EXPECT_EQ(std::vector<int>({note->x, note->y, note->cx, note->cy}), std::vector<int>({10, 10, 250, 201}));
    EXPECT_EQ(note->fontName, "MS Sans Serif");
    EXPECT_EQ(note->fontSize, 8);
    for (const char* style : {"popup", "caption", "sysmenu", "resizable", "topmost"})
        EXPECT_TRUE(note->hasStyle(style)) << style;
    struct Expect {
        int id;
        ControlKind kind;
        const char* caption;
        int x, y, cx, cy;
    } controls[] = {
        {1039, ControlKind::BitmapButton, "Save", 0, 0, 14, 12},
        {1040, ControlKind::BitmapButton, "Couper", 14, 0, 14, 12},
        {1042, ControlKind::BitmapButton, "Copier", 26, 0, 14, 12},
        {1043, ControlKind::BitmapButton, "Coller", 38, 0, 14, 12},
        {1044, ControlKind::BitmapButton, "Dupliq", 50, 0, 14, 12},
        {1046, ControlKind::BitmapButton, "Undo", 64, 0, 14, 12},
        {1045, ControlKind::BitmapButton, "Print", 82, 0, 14, 12},
        {3, ControlKind::BitmapButton, "Aide", 100, 0, 14, 12},
        {4, ControlKind::BitmapButton, "Pin", 10, 25, 14, 12},
        {5, ControlKind::BitmapButton, "Musik", 9, 49, 14, 12},
        {1098, ControlKind::TimePicker, "", 205, 3, 37, 13},
        {1051, ControlKind::DropDown, "", 81, 30, 102, 138},
        {1079, ControlKind::Edit, "", 196, 30, 37, 13},
        {1084, ControlKind::Spin, "", 228, 29, 11, 14},
        {1096, ControlKind::DatePicker, "", 59, 48, 124, 13},
        {1097, ControlKind::TimePicker, "", 196, 48, 37, 13},
        {1112, ControlKind::Label, "Prévenir", 66, 68, 28, 10},
        {1080, ControlKind::Edit, "", 97, 66, 33, 13},
        {1085, ControlKind::Spin, "", 125, 64, 9, 14},
        {1052, ControlKind::DropDown, "", 135, 66, 48, 138},
        {1113, ControlKind::Label, "avant", 187, 68, 19, 8},
        {1000, ControlKind::MultiEdit, "", 7, 92, 237, 103},
    };
    // Each control listed here must exist under its id with the exact kind, caption and rectangle.
    for (const Expect& e : controls) {
        const ControlTemplate* c = note->findControl(e.id);
        ASSERT_NE(c, nullptr) << e.id;
        EXPECT_EQ(c->kind, e.kind) << e.id;
        EXPECT_EQ(c->caption, e.caption) << e.id;
        EXPECT_EQ(std::vector<int>({c->x, c->y, c->cx, c->cy}), std::vector<int>({e.x, e.y, e.cx, e.cy})) << e.id;
    }
    // Controls with id -1 are the unnamed ones, collected in template order.
    std::vector<std::string> unnamed;
    for (const ControlTemplate& c : note->controls)
        if (c.id == -1)
            unnamed.push_back(c.caption);
    EXPECT_EQ(unnamed, std::vector<std::string>({"Alarme dans :", "", "Type de note :", "x :", "Alarme le :", "à"}));
    // Listed plus unnamed must equal the total, so the template has no control that neither list
    // covers.
    EXPECT_EQ(note->controls.size(), std::size(controls) + unnamed.size());
    EXPECT_TRUE(note->findControl(1039)->hasFlag("default"));
    EXPECT_TRUE(note->findControl(1079)->hasFlag("digits"));
    EXPECT_TRUE(note->findControl(1096)->hasFlag("checkbox"));
    EXPECT_EQ(*note->findControl(1098)->attribute("format"), "H':'mm");
    // A spin control's buddy attribute names the edit it drives: 1084 drives 1079, 1085 drives
    // 1080.
    EXPECT_EQ(note->findControl(1084)->intAttribute("buddy", 0), 1079);
    EXPECT_EQ(note->findControl(1085)->intAttribute("buddy", 0), 1080);
    EXPECT_EQ(note->findControl(1085)->intAttribute("max", 0), 10000);
    EXPECT_EQ(note->findControl(1051)->entries.size(), 13u);
    EXPECT_EQ(note->findControl(1051)->entries.front(), "Ponctuelle");
    EXPECT_EQ(note->findControl(1051)->entries.back(), "Toutes les x années");
    EXPECT_EQ(note->findControl(1052)->entries,
              std::vector<std::string>({"Secondes", "Minute(s)", "Heure(s)", "Jour(s)", "Semaine(s)"}));
    EXPECT_EQ(note->findControl(1039)->intAttribute("tip", 0), 32844);

    const DialogTemplate* pause = FindDialog(282);
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->caption, "Pause (plus d'alertes)");
    EXPECT_EQ(pause->cx, 186);
    EXPECT_EQ(pause->cy, 94);
    EXPECT_EQ(pause->findControl(1114)->caption, "Sans rappel");
    EXPECT_EQ(pause->findControl(1115)->caption, "Avec rappel, toutes les");
    EXPECT_TRUE(pause->findControl(1116)->hasFlag("digits"));
    EXPECT_EQ(pause->findControl(1117)->intAttribute("buddy", 0), 1116);
    EXPECT_TRUE(pause->findControl(1117)->hasFlag("wrap"));
    EXPECT_EQ(pause->findControl(1)->caption, "OK");
    EXPECT_TRUE(pause->findControl(1)->hasFlag("default"));
    EXPECT_EQ(pause->findControl(2)->caption, "Cancel");
    // Every pause control must lie inside the dialog's width and height.
    for (const ControlTemplate& c : pause->controls) {
        EXPECT_GE(c.x, 0);
        EXPECT_LE(c.x + c.cx, pause->cx) << c.caption;
        EXPECT_LE(c.y + c.cy, pause->cy) << c.caption;
    }
}

TEST_F(ResourceModuleTest, BuiltInStrings)
{
    std::pair<int, const char*> strings[] = {
        {105, "Propriétés"},
        {32841, "Aucune note !"},
        {32842, "Voulez-vous vraiment détruire cette note ? (Pour la conserver, utilisez l'icône disquette)"},
        {32844, "Pour enregistrer"},
        {32848, "Défaire/Refaire dernière action"},
        {32853, "Choissisez la fréquence d'une note de type \"Toutes les x.....\""},
        {32854, "Vous pouvez ausi utiliser la touche Inser"},
        {32857, "Vous devez avoir saisi au moins un jour de travail en temps partiel !"},
        {32858, "Sablo\nMenu : clic\nCréer Note : dblClic\nListe : clic-droit"},
        {32862, "Lundi"},
        {32868, "Dimanche"},
        {32869, "Masquer/Démasquer la note (pour la revoir déplacer la souris au-dessus de l'icône de Sablo dans la "
                "barre des tâches)"},
        {32871, "Aucun fichier de musique ou exécutable choisi"},
        {32872, "Voulez-vous imprimez les notes page par page ? (sinon elle seront imprimées les unes à la suite des "
                "autres)"},
        {61712, "Tapez un nombre entier."},
        {61714, "Tapez un nombre entier compris entre %1 et %2."},
        {61719, "Veuillez entrer un entier positif."},
        {61870, "Tentative d'accès à %1 après sa fin."},
    };
    for (auto [id, text] : strings)
        EXPECT_EQ(LoadString(id), text) << id;
    // Every id from 32841 through 32872 has text, with no gaps.
    for (int id = 32841; id <= 32872; ++id)
        EXPECT_FALSE(LoadString(id).empty()) << id;
    for (int id : {61713, 61715, 61716, 61717, 61718, 61720, 61721, 61722, 61723, 61724, 61728, 61729, 61730, 61731,
                   61732, 61733, 61734, 61856, 61857, 61858, 61859, 61860, 61861, 61862, 61863, 61864, 61865, 61866,
                   61867, 61868, 61869, 61872, 61873, 61874, 61875, 61876, 61877, 61878, 61879})
        EXPECT_FALSE(LoadString(id).empty()) << id;
    // These strings take at least one argument, so each must contain a %1 placeholder.
    for (int id : {61729, 61731, 61732, 61733, 61734, 61857, 61858, 61859, 61860, 61861, 61862, 61863, 61864, 61865,
                   61866, 61867, 61868, 61869, 61873, 61874, 61875, 61876, 61877, 61878, 61879})
        EXPECT_NE(LoadString(id).find("%1"), std::string::npos) << id;
    // An id with no string yields an empty string, not an error.
    EXPECT_EQ(LoadString(4), "");
    EXPECT_EQ(FormatString(61714, "1", "24"), "Tapez un nombre entier compris entre 1 et 24.");
    // An argument that itself contains %2 comes out literally, so substituted text is not scanned
    // again for placeholders.
    EXPECT_EQ(FormatString(61870, "/tmp/a%2b.dat"), "Tentative d'accès à /tmp/a%2b.dat après sa fin.");
}

// Lists every id a script defines: strings, dialogs and their named controls, menus and each
// non-separator command at any depth, so two scripts compare by coverage alone.
std::set<std::string> IdSet(const ResourceScript& s)
{
    std::set<std::string> ids;
    for (const auto& [id, text] : s.strings.all())
        ids.insert("string " + std::to_string(id));
    for (const auto& [id, d] : s.dialogs) {
        ids.insert("dialog " + std::to_string(id));
        for (const ControlTemplate& c : d.controls)
            if (c.id != -1)
                ids.insert("dialog " + std::to_string(id) + " control " + std::to_string(c.id));
    }
    for (const auto& [id, m] : s.menus) {
        ids.insert("menu " + std::to_string(id));
        // Held in a std::function so the lambda can call itself for nested popups.
        std::function<void(const std::vector<MenuItem>&)> walk = [&](const std::vector<MenuItem>& items) {
            for (const MenuItem& item : items) {
                if (item.popup)
                    walk(item.children);
                else if (!item.separator)
                    ids.insert("menu " + std::to_string(id) + " item " + std::to_string(item.id));
            }
        };
        walk(m.items);
    }
    return ids;
}

TEST_F(ResourceModuleTest, EnglishModuleHasTheSameIdsAndSwitchesTheLanguage)
{
    EXPECT_FALSE(IsEnglishResources());
    EXPECT_EQ(ResourceLanguage(), "fr");
    ASSERT_TRUE(LoadResourceLibrary(kEnglishModule)) << ResourceModuleError();
    EXPECT_TRUE(IsEnglishResources());
    EXPECT_EQ(ResourceLanguage(), "en");
    // The English module must cover exactly the ids of the built-in set, no more and no fewer.
    EXPECT_EQ(IdSet(CurrentResources()), IdSet(BuiltInResources()));
    EXPECT_EQ(LoadString(32841), "Not any note !");
    EXPECT_EQ(FindMenu(135)->findCommand(32858)->caption, "Put Sablo in &pause");
    EXPECT_EQ(FindMenu(135)->findCommand(32790)->caption, "&Quit");
    EXPECT_EQ(FindDialog(282)->caption, "Pause (no more alerts)");
    // Bitmap buttons name their pictures by caption: the same in every language.
    for (const ControlTemplate& c : FindDialog(137)->controls) {
        // Bitmap buttons pick their pictures by caption, so translation must leave these captions
        // untouched.
        if (c.kind == ControlKind::BitmapButton) {
            EXPECT_EQ(c.caption, BuiltInResources().dialogs.at(137).findControl(c.id)->caption);
        }
    }

    // Resetting brings back the built-in French resources.
    ResetResourceModule();
    EXPECT_FALSE(IsEnglishResources());
    EXPECT_EQ(LoadString(32841), "Aucune note !");
}

TEST_F(ResourceModuleTest, BrokenModuleKeepsTheCurrentOne)
{
    // Kept to check that a refused load leaves the same template object in place.
    const DialogTemplate* before = FindDialog(137);
    std::string broken = writeFile("res.dll", "strings\n32841 \"Not any note !\"\nend\ndialog 1\n");
    EXPECT_FALSE(LoadResourceLibrary(broken));
    // The error names the file and the line where parsing failed, here a dialog header without its
    // caption.
    EXPECT_EQ(ResourceModuleError(), broken + ":4: expected: dialog ID \"caption\"");
    EXPECT_FALSE(IsEnglishResources());
    EXPECT_EQ(FindDialog(137), before);
    EXPECT_EQ(LoadString(32841), "Aucune note !");

    // The length is passed explicitly so the embedded zero bytes stay in the data; the loader
    // refuses the file, naming zero bytes.
    std::string binary = writeFile("bin.dll", QByteArray("MZ\x90\0\3\0\0\0\4\0", 10));
    EXPECT_FALSE(LoadResourceLibrary(binary));
    EXPECT_NE(ResourceModuleError().find("zero byte"), std::string::npos) << ResourceModuleError();
    EXPECT_FALSE(LoadResourceLibrary(m_dir.filePath("missing.dll").toStdString()));
    // A missing path and a directory are both refused.
    EXPECT_FALSE(LoadResourceLibrary(m_dir.path().toStdString())) << "a folder";

    // A module that parses but lacks ids the program looks up is refused too.
    std::string partial = writeFile("partial.dll", "strings\n32841 \"Not any note !\"\nend\n");
    EXPECT_FALSE(LoadResourceLibrary(partial));
    // This module parses, but string 105 is absent, so the load is refused and the error names the
    // missing id.
    EXPECT_EQ(ResourceModuleError(), partial + ": string 105 is missing");
    QFile englishFile(QString::fromStdString(kEnglishModule));
    ASSERT_TRUE(englishFile.open(QIODevice::ReadOnly));
    // The replaced text must match the module's line exactly, indentation included, or nothing is
    // removed.
    QByteArray withoutQuit = englishFile.readAll().replace("    item 32790 \"&Quit\"\n", "");
    std::string noQuit = writeFile("noquit.dll", withoutQuit);
    EXPECT_FALSE(LoadResourceLibrary(noQuit));
    // The error names both the missing command and the menu it belongs to.
    EXPECT_EQ(ResourceModuleError(), noQuit + ": command 32790 of menu 135 is missing");
    EXPECT_EQ(LoadString(32841), "Aucune note !");

    // Every id present, but a control of another kind than the window expects (the note's
    // text a one-line edit): refused, naming the dialog, the control and both kinds.
    const QByteArray multi = "control 1000 multiedit \"\" 7 92 237 103 vscroll hscroll\n";
    englishFile.seek(0);
    QByteArray oneLine = englishFile.readAll();
    // Requiring exactly one match makes the swap touch only the note text control.
    ASSERT_EQ(oneLine.count(multi), 1);
    oneLine.replace(multi, "control 1000 edit \"\" 7 92 237 103\n");
    const std::string wrongKind = writeFile("wrongkind.dll", oneLine);
    EXPECT_FALSE(LoadResourceLibrary(wrongKind));
    EXPECT_EQ(ResourceModuleError(),
              wrongKind + ": control 1000 of dialog 137 is of kind edit, not multiedit");
    EXPECT_FALSE(IsEnglishResources());
    // After the refusal the built-in multi-line edit is still what the note window gets.
    EXPECT_EQ(FindDialog(137)->findControl(1000)->kind, ControlKind::MultiEdit);

    // A good module stays current when a broken one follows, and its
    // templates stay valid.
    ASSERT_TRUE(LoadResourceLibrary(kEnglishModule));
    // Held to show that a later refused load neither replaces this template nor invalidates it.
    const DialogTemplate* english = FindDialog(282);
    EXPECT_FALSE(LoadResourceLibrary(broken));
    EXPECT_TRUE(IsEnglishResources());
    // Same pointer, and its caption is still readable, so the failed load did not free the English
    // templates.
    EXPECT_EQ(FindDialog(282), english);
    EXPECT_EQ(english->caption, "Pause (no more alerts)");
}

}   // namespace
