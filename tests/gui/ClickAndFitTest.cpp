// Every window as a user meets it, in French and in English: each enabled control
// takes a mouse click sent where it is drawn (nothing lies on top of it), and no
// title, caption, label, field or button cuts its text at the desktop's default font.

#include "core/DateTime.h"
#include "core/Globals.h"
#include "gui/app/CMenuWindow.h"
#include "gui/calendar/CCalendrier.h"
#include "gui/converter/CConvert.h"
#include "gui/nameday/CAfficheFetes.h"
#include "gui/nameday/CFetes.h"
#include "gui/note/CNote.h"
#include "gui/noteslist/CListeNotes.h"
#include "gui/pause/CPause.h"
#include "gui/properties/CAbout.h"
#include "gui/properties/CPropInternet.h"
#include "gui/properties/CProprietes.h"
#include "gui/properties/CTempsPartiel.h"
#include "gui/search/CRech.h"
#include "gui/widgets/BitmapButton.h"
#include "gui/widgets/DatePicker.h"
#include "gui/widgets/DialogFrames.h"
#include "notes/NotesMap.h"
#include "platform/Profile.h"
#include "platform/fake/FakePlatform.h"
#include "res/ResourceModule.h"
#include "settings/SettingsTable.h"

#include "../support/DataFileFixture.h"
#include "../support/WindowFixture.h"

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// The style options Qt fills for painting (initStyleOption is protected).
struct ButtonAccess : QPushButton {
    static void init(const QPushButton* b, QStyleOptionButton* o) { (b->*(&ButtonAccess::initStyleOption))(o); }
};
struct CheckAccess : QCheckBox {
    static void init(const QCheckBox* b, QStyleOptionButton* o) { (b->*(&CheckAccess::initStyleOption))(o); }
};
struct RadioAccess : QRadioButton {
    static void init(const QRadioButton* b, QStyleOptionButton* o) { (b->*(&RadioAccess::initStyleOption))(o); }
};
struct ComboAccess : QComboBox {
    static void init(const QComboBox* b, QStyleOptionComboBox* o) { (b->*(&ComboAccess::initStyleOption))(o); }
};
struct LineAccess : QLineEdit {
    static void init(const QLineEdit* b, QStyleOptionFrame* o) { (b->*(&LineAccess::initStyleOption))(o); }
};

// The width a widget gives to its text when it paints it, and the text.
struct Room {
    QString text;
    int width = 0;
};

int LineEditRoom(const QLineEdit* e)
{
    QStyleOptionFrame opt;
    LineAccess::init(e, &opt);
    const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    const QMargins m = e->textMargins();
    return r.width() - m.left() - m.right() - 2 * 2;   // QLineEdit keeps 2 pixels each side
}

std::optional<Room> TextRoom(const QWidget* w)
{
    if (auto* b = qobject_cast<const BitmapButton*>(w); b && b->hasBitmaps())
        return std::nullopt;   // drawn with its pictures; the caption is a name
    if (auto* b = qobject_cast<const QPushButton*>(w)) {
        QStyleOptionButton opt;
        ButtonAccess::init(b, &opt);
        QRect r = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        return Room{b->text().remove(u'&'), r.width()};
    }
    if (auto* b = qobject_cast<const QCheckBox*>(w)) {
        QStyleOptionButton opt;
        CheckAccess::init(b, &opt);
        return Room{b->text().remove(u'&'), b->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, b).width()};
    }
    if (auto* b = qobject_cast<const QRadioButton*>(w)) {
        QStyleOptionButton opt;
        RadioAccess::init(b, &opt);
        return Room{b->text().remove(u'&'),
                    b->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, b).width()};
    }
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        const int indent = l->indent() > 0 ? l->indent() : 0;
        return Room{l->text(), l->contentsRect().width() - 2 * l->margin() - indent};
    }
    if (auto* c = qobject_cast<const QComboBox*>(w)) {
        QStyleOptionComboBox opt;
        ComboAccess::init(c, &opt);
        const QRect r = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        return Room{c->currentText(), r.width()};
    }
    if (auto* s = qobject_cast<const QDateTimeEdit*>(w)) {
        auto* inner = s->findChild<QLineEdit*>();
        if (!inner)
            return std::nullopt;
        return Room{s->text(), LineEditRoom(inner)};
    }
    if (auto* e = qobject_cast<const QLineEdit*>(w)) {
        if (qobject_cast<const QAbstractSpinBox*>(e->parentWidget()))
            return std::nullopt;   // the field of a picker: measured with the picker
        return Room{e->text(), LineEditRoom(e)};
    }
    return std::nullopt;
}

// Records where mouse clicks arrive and keeps them from acting, so that a click
// on Save or Music does not close the window or open another one.
class ClickRecorder : public QObject {
public:
    QList<QObject*> pressed, released;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            pressed << watched;
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            released << watched;
            return true;
        }
        return false;
    }
};

QString Name(const QWidget* w)
{
    const QVariant id = w->property("controlId");
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(QString::fromLatin1(w->metaObject()->className()))
        .arg(id.isValid() ? id.toInt() : 0)
        .arg(TextRoom(w) ? TextRoom(w)->text : QString());
}

// The controls of a window: its direct children, and the check box and field of a date picker.
QList<QWidget*> Controls(QWidget* window)
{
    QList<QWidget*> out;
    for (QWidget* w : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isWindow() || !w->property("controlId").isValid())
            continue;
        if (auto* picker = qobject_cast<DatePicker*>(w)) {
            if (picker->checkBox())
                out << picker->checkBox();
            out << picker->dateEdit();
            continue;
        }
        out << w;
    }
    return out;
}

// Clicks every enabled, visible control of a shown window at the middle of its visible
// part and checks that the texts fit.
void CheckWindow(QWidget* window)
{
    ASSERT_TRUE(window->isVisible());
    // The window manager shows the whole title: a window with a title bar is wide enough for it.
    if (!(window->windowFlags() & Qt::FramelessWindowHint)) {
        EXPECT_GE(window->frameGeometry().width(), TitleRoomWidth(window->windowTitle()))
            << "the title \"" << window->windowTitle().toStdString() << "\" is cut";
    }
    const QList<QWidget*> controls = Controls(window);
    ASSERT_FALSE(controls.isEmpty());
    int clicked = 0;
    for (QWidget* w : controls) {
        SCOPED_TRACE(Name(w).toStdString());
        if (!w->isVisible())
            continue;
        if (auto* label = qobject_cast<QLabel*>(w); label && label->wordWrap()) {
            // A text on several lines fits when its lines fit the label's height.
            const QRect room = label->contentsRect();
            const int needed = label->fontMetrics()
                                   .boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, label->text())
                                   .height();
            EXPECT_LE(needed, room.height()) << "the text is cut: its lines need " << needed << " pixels";
        } else if (std::optional<Room> room = TextRoom(w); room && !room->text.isEmpty()) {
            const int needed = w->fontMetrics().horizontalAdvance(room->text);
            EXPECT_LE(needed, room->width) << "the text is cut: it needs " << needed << " pixels";
        }
        if (!w->isEnabled() || qobject_cast<QLabel*>(w) || qobject_cast<QGroupBox*>(w))
            continue;
        const QRect visible = w->visibleRegion().boundingRect();
        if (visible.isEmpty()) {
            ADD_FAILURE() << "nothing of it shows";
            continue;
        }
        const QPoint at = w->mapTo(window, visible.center());
        QWidget* hit = window->childAt(at);
        if (!(hit == w || w->isAncestorOf(hit))) {
            ADD_FAILURE() << "covered by " << (hit ? Name(hit).toStdString() : std::string("nothing"));
            continue;
        }
        ClickRecorder recorder;
        qApp->installEventFilter(&recorder);
        QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, hit->mapFrom(window, at));
        qApp->removeEventFilter(&recorder);
        EXPECT_TRUE(recorder.pressed.contains(hit) && recorder.released.contains(hit)) << "the click did not arrive";
        ++clicked;
    }
    EXPECT_GT(clicked, 0);
}

class ClickAndFitTest : public LanguageWindowFixture {
protected:
    void SetUp() override
    {
        LanguageWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Dates and times as the user's desktop writes them.
        UseUserLanguage();
        // 1:14 in the morning and noon show the widest 12-hour times.
        platform.setNow(DateTime::fromFields(2026, 9, 30, 1, 14, 0).toTime());
        WriteDataFile(dir.path() + "/Fetes.dat", "[septembre]\n30=Jérôme\n[octobre]\n1=Thérèse de l'Enfant Jésus\n"
                                                 "2=Léger\n");
    }

    // Runs a dialog modally and checks it once it is on screen.
    void checkDialog(QDialog& dialog)
    {
        bool checked = false;
        QTimer::singleShot(0, &dialog, [&] {
            checked = true;
            CheckWindow(&dialog);
            dialog.done(QDialog::Rejected);
        });
        dialog.exec();
        EXPECT_TRUE(checked);
    }

    NotesMap m_notes;
};

TEST_P(ClickAndFitTest, NoteWindowNewAndExisting)
{
    {
        SCOPED_TRACE("new note");
        CNote note(platform, m_notes);
        checkDialog(note);
    }
    {
        // An existing repeated note with every field filled, at noon, with a warning.
        SCOPED_TRACE("existing note");
        g_openExisting = true;
        g_currentNote.text = "Réunion";
        g_currentNote.key = "1";
        g_currentNote.alarm = DateTime::fromFields(2026, 9, 30, 12, 0, 0);
        g_currentNote.type = 9;
        g_currentNote.count = 12;
        g_currentNote.rect = {200, 150, 706, 597};
        CNote note(platform, m_notes);
        QTimer::singleShot(0, &note, [&] {
            // Warned ahead: the unit combo and both labels are enabled and show their texts.
            note.control<QLineEdit>(CNote::IDC_WARN_AMOUNT)->setText(QStringLiteral("10"));
            note.control<QComboBox>(CNote::IDC_WARN_UNIT)->setCurrentIndex(1);
        });
        checkDialog(note);
        g_openExisting = false;
    }
}

TEST_P(ClickAndFitTest, PauseCalendarAndNameDayWindows)
{
    {
        SCOPED_TRACE("pause");
        CPause pause(platform);
        checkDialog(pause);
    }
    {
        SCOPED_TRACE("calendar");
        CCalendrier calendar(platform);
        checkDialog(calendar);
    }
    {
        SCOPED_TRACE("name-day window");
        CAfficheFetes window(platform);
        checkDialog(window);
    }
    {
        SCOPED_TRACE("name-day page");
        CFetes page(platform);
        page.show();
        CheckWindow(&page);
    }
}

TEST_P(ClickAndFitTest, ListSearchConverterAndPropertyPages)
{
    {
        // Long texts and the longest dates of the year in the cells.
        SCOPED_TRACE("notes list");
        for (const char* key : {"260930011400", "260930011401"}) {
            CAlarm& note = m_notes[key];
            note.m_key = key;
            note.m_text = "Rendez-vous chez le dentiste pour la visite de contrôle annuelle";
            note.m_alarm = DateTime::fromFields(2026, 9, 30, 12, 0, 0);
        }
        CListeNotes list(platform, m_notes);
        checkDialog(list);
    }
    {
        SCOPED_TRACE("search");
        CRech search;
        checkDialog(search);
    }
    {
        SCOPED_TRACE("converter");
        CConvert converter(platform);
        checkDialog(converter);
    }
    // Each page of the property sheet as it is drawn inside the sheet.
    const auto checkPage = [](QWidget& page, const char* name) {
        SCOPED_TRACE(name);
        page.show();
        CheckWindow(&page);
    };
    CProprietes general(platform);
    checkPage(general, "general page");
    CPropInternet internet(platform);
    checkPage(internet, "internet page");
    CTempsPartiel partTime(platform);
    checkPage(partTime, "part-time page");
    CAbout about(platform);
    checkPage(about, "about page");
}

TEST_P(ClickAndFitTest, WindowThatStandsForTheTrayIcon)
{
    // The effects of its buttons: TrayKindTest.
    CMenuWindow window([](int) {});
    window.setCommandText(32858, english ? QStringLiteral("&Resume Sablo") : QStringLiteral("&Réactiver Sablo"));
    window.show();
    CheckWindow(&window);
}

INSTANTIATE_TEST_SUITE_P(Languages, ClickAndFitTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "English" : "French"; });

}   // namespace
