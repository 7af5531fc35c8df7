// Every window as a screen reader meets it, in French and in English: walked through Qt's
// accessibility interfaces (the tree the desktop's screen readers are given over AT-SPI), each
// control has a name, no name is the name of a button's pictures ("Save", "Musik"), and no
// name or description is a text that only the other language's resources hold.

#include "core/DateTime.h"
#include "core/Globals.h"
#include "gui/app/CMenuWindow.h"
#include "gui/app/CSabloDlg.h"
#include "gui/calendar/CCalendrier.h"
#include "gui/converter/CConvert.h"
#include "gui/nameday/CAfficheFetes.h"
#include "gui/note/CNote.h"
#include "gui/noteslist/CListeNotes.h"
#include "gui/pause/CPause.h"
#include "gui/properties/CMyPropertySheet.h"
#include "gui/properties/CProprietes.h"
#include "gui/search/CRech.h"
#include "gui/widgets/AccessibleNames.h"
#include "gui/widgets/BitmapButton.h"
#include "gui/widgets/MenuBuilder.h"
#include "gui/widgets/UpDownControl.h"
#include "notes/NotesMap.h"
#include "res/QtTranslations.h"
#include "res/Strings.h"
#include "res/ResourceModule.h"

#include "../support/DataFileFixture.h"
#include "../support/WindowFixture.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

void AddCaption(QSet<QString>& words, const std::string& caption)
{
    const QString text = Q(caption);
    words << text << AccessibleText(text) << QString(text).remove(u'&');
}

void AddMenu(QSet<QString>& words, const std::vector<MenuItem>& items)
{
    for (const MenuItem& item : items) {
        AddCaption(words, item.caption);
        AddMenu(words, item.children);
    }
}

// Every text of a resource module that a window may show or say; the pictures of a bitmap
// button are named after its caption, which is no word of the language.
QSet<QString> Words(const ResourceScript& resources)
{
    QSet<QString> words;
    for (const auto& [id, text] : resources.strings.all())
        AddCaption(words, text);
    for (const auto& [id, menu] : resources.menus)
        AddMenu(words, menu.items);
    for (const auto& [id, dialog] : resources.dialogs) {
        AddCaption(words, dialog.caption);
        for (const ControlTemplate& c : dialog.controls) {
            if (c.kind != ControlKind::BitmapButton)
                AddCaption(words, c.caption);
            for (const std::string& entry : c.entries)
                AddCaption(words, entry);
        }
    }
    words.remove(QString());
    return words;
}

QSet<QString> PictureNames(const ResourceScript& resources)
{
    QSet<QString> names;
    for (const auto& [id, dialog] : resources.dialogs)
        for (const ControlTemplate& c : dialog.controls)
            if (c.kind == ControlKind::BitmapButton)
                names << Q(c.caption);
    return names;
}

const ResourceScript& EnglishScript()
{
    static const ResourceScript script = [] {
        QFile file(QStringLiteral(SABLO_BIN_DIR "/en/res.dll"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ResourceScriptResult parsed = ResourceScript::parse(std::string_view(bytes.constData(), bytes.size()), "res.dll");
        EXPECT_TRUE(parsed.resources) << parsed.error;
        return parsed.resources ? *parsed.resources : ResourceScript{};
    }();
    return script;
}

// The parts a user acts on; the cells of a list or a calendar are read as the list's.
bool IsControl(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::ComboBox:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::PageTab:
    case QAccessible::PageTabList:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::Slider:
    case QAccessible::MenuItem:
        return true;
    default:
        return false;
    }
}

QString Describe(QAccessibleInterface* node)
{
    QString what = node->object() ? QString::fromLatin1(node->object()->metaObject()->className()) : QStringLiteral("item");
    if (node->object()) {
        const QVariant id = node->object()->property("controlId");
        if (id.isValid())
            what += u' ' + QString::number(id.toInt());
    }
    return what + QStringLiteral(" (role %1)").arg(int(node->role()));
}

// Walks what a screen reader is shown of a window: the parts on screen, depth first.
struct Walk {
    QSet<QString> own, other, pictures;
    QStringList faults;
    int controls = 0;

    void visit(QAccessibleInterface* node, const QString& path)
    {
        if (!node || !node->isValid() || node->state().invisible)
            return;
        const QString where = path + QStringLiteral(" > ") + Describe(node);
        const QString name = node->text(QAccessible::Name);
        const QString description = node->text(QAccessible::Description);
        auto* widget = qobject_cast<QWidget*>(node->object());
        // A widget whose focus goes to a part of it (a date picker, a tab widget) is named
        // through that part.
        const bool takesFocus = node->state().focusable && widget && !widget->focusProxy();
        if (IsControl(node->role()) || takesFocus) {
            ++controls;
            if (name.trimmed().isEmpty())
                faults << where + QStringLiteral(": no name");
        }
        // A screen reader says "frame" for it, as for a window: a line drawn between controls
        // is a separator.
        if (node->role() == QAccessible::Border)
            faults << where + QStringLiteral(": a line read as a frame");
        if (qobject_cast<BitmapButton*>(widget) && pictures.contains(name))
            faults << where + QStringLiteral(": named after its pictures, \"%1\"").arg(name);
        for (const QString& text : {name, description}) {
            if (other.contains(text) && !own.contains(text))
                faults << where + QStringLiteral(": \"%1\" is of the other language").arg(text);
        }
        for (int i = 0; i < node->childCount(); ++i)
            visit(node->child(i), where);
    }
};

class AccessibilityTest : public LanguageWindowFixture {
protected:
    void SetUp() override
    {
        LanguageWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        // As the program does: the user's dates and Qt's own texts in the language in use.
        UseUserLanguage();
        ASSERT_TRUE(InstallQtTranslations(english ? "en" : "fr"));
        platform.setNow(DateTime::fromFields(2026, 9, 30, 9, 30, 0).toTime());
        WriteDataFile(dir.path() + "/Fetes.dat", "[septembre]\n30=Jérôme\n[octobre]\n1=Thérèse\n2=Léger\n");
        for (const char* key : {"260930093000", "260930093001"}) {
            CAlarm& note = m_notes[key];
            note.m_key = key;
            note.m_text = "Dentiste";
            note.m_alarm = DateTime::fromFields(2026, 10, 2, 12, 0, 0);
        }
    }
    void TearDown() override
    {
        InstallQtTranslations("en");
        LanguageWindowFixture::TearDown();
    }

    void walk(QWidget* window, const QString& what)
    {
        SCOPED_TRACE(what.toStdString());
        Walk w;
        const ResourceScript& french = BuiltInResources();
        const ResourceScript& other = english ? french : EnglishScript();
        w.own = Words(CurrentResources());
        w.other = Words(other);
        w.pictures = PictureNames(french) + PictureNames(EnglishScript());
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
        ASSERT_TRUE(root);
        // A dialog without a title still tells what it is.
        if (qobject_cast<QDialog*>(window))
            EXPECT_FALSE(root->text(QAccessible::Name).isEmpty()) << "the window has no name";
        w.visit(root, what);
        EXPECT_GT(w.controls, 0) << "nothing walked";
        EXPECT_TRUE(w.faults.isEmpty()) << w.faults.join(u'\n').toStdString();
    }

    // Runs a dialog modally and walks it once it is on screen; before runs first.
    void walkDialog(QDialog& dialog, const QString& what, const std::function<void()>& before = {})
    {
        bool walked = false;
        QTimer::singleShot(0, &dialog, [&] {
            if (before)
                before();
            walked = true;
            walk(&dialog, what);
            dialog.done(QDialog::Rejected);
        });
        dialog.exec();
        EXPECT_TRUE(walked) << what.toStdString();
    }

    NotesMap m_notes;
};

QString AccessibleName(QWidget* w)
{
    QAccessibleInterface* node = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
    return node ? node->text(QAccessible::Name) : QStringLiteral("(no control)");
}

// A field is named after the caption that a reader of the template sees as its own, whichever
// way the template lists them, and that caption's label hands the focus on to it.
TEST_P(AccessibilityTest, FieldsAreNamedAfterTheirCaptions)
{
    const struct {
        int dialog, id;
        const char *french, *english;
        int buddyOf;   // the label's buddy, 0 when the caption is no label
    } rows[] = {
        {137, 1098, "Alarme dans :", "Alarm in :", 1098},
        {137, 1079, "x :", "x :", 1079},
        {137, 1084, "x :", "x :", 1079},                // the arrows, after the field they step
        {137, 1096, "Alarme le :", "Alarm :", 1096},
        {137, 1080, "Prévenir", "Warn", 1080},
        {137, 1000, "Note", "Note", 0},                   // "avant" above it is not its caption
        {264, 1001, "€", "€", 1001},                      // captions listed after their fields
        {264, 1102, "Franc", "Franc", 1102},
        {278, 1114, "Texte à rechercher", "Text to search for", 0},   // its group box
        {241, 1078, "Liste des Notes", "List of Notes", 0},           // no caption: the window's
        {258, 1097, "Calendrier", "Calendar", 0},
        {259, 1098, "Choix des jours travaillés", "Days worked", 1098}, // a label above it
        {107, 1111, "Répétée toutes les", "Repeated every", 0},       // a check box before it
        {265, 1105, "Option fêtes active chaque jour à", "Name day option on every day at", 0},
        {266, 1006, "Quel jour se fête les", "Which day celebrates", 1006},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(QStringLiteral("dialog %1, control %2").arg(row.dialog).arg(row.id).toStdString());
        const DialogTemplate* t = FindDialog(row.dialog);
        ASSERT_TRUE(t);
        QWidget host;
        const DialogControls controls = DialogBuilder(*t).buildControls(&host);
        EXPECT_EQ(AccessibleName(controls.control(row.id)).toStdString(), english ? row.english : row.french);
        if (row.buddyOf) {
            QWidget* buddy = controls.control(row.buddyOf);
            QLabel* label = nullptr;
            for (QLabel* l : host.findChildren<QLabel*>())
                if (l->buddy() == buddy)
                    label = l;
            ASSERT_TRUE(label) << "no label hands the focus on to it";
            EXPECT_EQ(AccessibleText(label->text()).toStdString(), english ? row.english : row.french);
        }
    }
}

// A picture button is named with the words of its tooltip; the music button after what it
// does, its tooltip (the file chosen, or none) read after that.
TEST_P(AccessibilityTest, PictureButtonsSayTheirTooltips)
{
    CNote note(platform, m_notes);
    bool checked = false;
    QTimer::singleShot(0, &note, [&] {
        checked = true;
        for (auto [id, tip] : {std::pair{CNote::IDC_SAVE, 32844}, {CNote::IDC_UNDO, 32848}, {CNote::IDC_PRINT, 32849},
                               {CNote::IDC_PIN, 32869}, {CNote::IDC_HELP, 32850}}) {
            EXPECT_EQ(AccessibleName(note.control(id)).toStdString(), LoadString(tip)) << id;
        }
        QAccessibleInterface* music = QAccessible::queryAccessibleInterface(note.control(CNote::IDC_MUSIC));
        EXPECT_EQ(music->text(QAccessible::Name).toStdString(), LoadString(32851));
        EXPECT_EQ(music->text(QAccessible::Description).toStdString(), LoadString(32871));
        platform.queueOpenFile("/home/marie/Musique/réveil.ogg");
        note.OnMusic();
        EXPECT_EQ(music->text(QAccessible::Name).toStdString(), LoadString(32851));
        EXPECT_EQ(music->text(QAccessible::Description).toStdString(), "/home/marie/Musique/réveil.ogg");
        note.done(QDialog::Rejected);
    });
    note.exec();
    EXPECT_TRUE(checked);
}

// A button whose caption is a sign ("I>", "?") is named in words of the language in use.
TEST_P(AccessibilityTest, ButtonsCaptionedWithASignAreNamedInWords)
{
    CProprietes general(platform);
    CAfficheFetes nameDays(platform);
    const struct {
        QWidget* button;
        const char *french, *english;
    } rows[] = {
        {general.control(CProprietes::IDC_PLAY_ALARM), "Écouter le son d'alarme", "Play the alarm sound"},
        {general.control(CProprietes::IDC_PLAY_CHIME), "Écouter le carillon", "Play the chime"},
        {nameDays.control(CAfficheFetes::IDC_FIND), "Chercher la fête de ce prénom", "Find the name day of this first name"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(AccessibleName(row.button).toStdString(), english ? row.english : row.french);
}

// The arrows of an up-down control are the increase and decrease actions of one spin button
// that holds the number, not two buttons without a name.
TEST_P(AccessibilityTest, UpDownArrowsAreActionsOfOneSpinButton)
{
    CPause pause(platform);
    auto* spin = pause.control<UpDownControl>(CPause::IDC_HOURS_SPIN);
    ASSERT_TRUE(spin);
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(spin);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->role(), QAccessible::SpinBox);
    EXPECT_EQ(node->childCount(), 0);
    EXPECT_EQ(node->text(QAccessible::Name).toStdString(), english ? "With reminder, every" : "Avec rappel, toutes les");
    QAccessibleValueInterface* value = node->valueInterface();
    ASSERT_TRUE(value);
    EXPECT_EQ(value->minimumValue().toInt(), 1);
    EXPECT_EQ(value->maximumValue().toInt(), 24);
    QAccessibleActionInterface* actions = node->actionInterface();
    ASSERT_TRUE(actions);
    actions->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(spin->buddy()->text(), "2");
    EXPECT_EQ(value->currentValue().toInt(), 2);
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    actions->doAction(QAccessibleActionInterface::decreaseAction());   // wraps from 1 to 24
    EXPECT_EQ(spin->buddy()->text(), "24");
    value->setCurrentValue(7);
    EXPECT_EQ(spin->buddy()->text(), "7");
}

TEST_P(AccessibilityTest, NoteWindowNewAndReadOnly)
{
    {
        CNote note(platform, m_notes);
        walkDialog(note, QStringLiteral("new note"));
    }
    {
        // Read-only, an existing repeated note: the disabled controls are named too.
        g_viewMode = g_openExisting = true;
        g_currentNote.text = "Réunion";
        g_currentNote.key = "260930093000";
        g_currentNote.alarm = DateTime::fromFields(2026, 10, 2, 12, 0, 0);
        g_currentNote.type = 9;
        g_currentNote.count = 12;
        CNote note(platform, m_notes);
        walkDialog(note, QStringLiteral("note read only"));
        g_viewMode = g_openExisting = false;
    }
}

TEST_P(AccessibilityTest, MenuListSearchAndSmallWindows)
{
    {
        // The tray's menu, also the note window's context menu.
        std::unique_ptr<QMenu> menu(BuildPopupMenu(*FindMenu(135), 0, nullptr));
        ASSERT_TRUE(menu);
        menu->popup(QPoint(10, 10));
        walk(menu.get(), QStringLiteral("menu"));
        menu->close();
    }
    {
        CListeNotes list(platform, m_notes);
        walkDialog(list, QStringLiteral("notes list"));
    }
    {
        CRech search;
        walkDialog(search, QStringLiteral("search"));
    }
    {
        CConvert converter(platform);
        walkDialog(converter, QStringLiteral("converter"));
    }
    {
        CPause pause(platform);
        walkDialog(pause, QStringLiteral("pause"));
    }
    {
        CCalendrier calendar(platform);
        walkDialog(calendar, QStringLiteral("calendar"));
    }
    {
        CAfficheFetes nameDays(platform);
        walkDialog(nameDays, QStringLiteral("name-day window"));
    }
}

TEST_P(AccessibilityTest, EveryPageOfThePropertySheet)
{
    CMyPropertySheet sheet(platform);
    auto* tabs = sheet.findChild<QTabWidget*>();
    ASSERT_TRUE(tabs);
    // The name-day page is there for a French user only.
    EXPECT_EQ(tabs->count(), english ? 5 : 6);
    bool walked = false;
    QTimer::singleShot(0, &sheet, [&] {
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            walk(&sheet, tabs->tabText(i));
        }
        walked = true;
        sheet.reject();
    });
    sheet.exec();
    EXPECT_TRUE(walked);
}

// Where no tray runs, the window that stands for the icon: each of its buttons is named with
// the words of its menu item, without the "&" and the tray's gesture after the tab.
TEST_P(AccessibilityTest, NoTrayWindowNamesItsCommands)
{
    CMenuWindow window([](int) {});
    window.setCommandText(CSabloDlg::ID_PAUSE, english ? "Put Sablo in &pause" : "Mettre Sablo en &Pause");
    const struct {
        int id;
        const char *french, *english;
    } rows[] = {
        {CSabloDlg::ID_NEW_NOTE, "Créer une Note", "Create a Note"},
        {CSabloDlg::ID_LIST, "Liste des Notes", "List of Notes"},
        {CSabloDlg::ID_CALCULATOR, "Calculatrice toujours visible", "Calculator always visible"},
        {CSabloDlg::ID_CONVERTER, "Convertisseur € toujours visible", "€ converter always visible"},
        {CSabloDlg::ID_COPY_WEB, "Copier le nom de votre site Web", "Copy your Web site address"},
        {CSabloDlg::ID_PROPERTIES, "Propriétés", "Properties"},
        {CSabloDlg::ID_PAUSE, "Mettre Sablo en Pause", "Put Sablo in pause"},
        {CSabloDlg::ID_QUIT, "Quitter", "Quit"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(AccessibleName(window.button(row.id)).toStdString(), english ? row.english : row.french) << row.id;
    EXPECT_EQ(window.findChildren<QPushButton*>().size(), 16);
    walkDialog(window, QStringLiteral("no-tray window"));
}

INSTANTIATE_TEST_SUITE_P(Languages, AccessibilityTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "English" : "French"; });

}   // namespace
