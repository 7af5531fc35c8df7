#include "gui/widgets/DialogBuilder.h"

#include "gui/widgets/AccessibleNames.h"
#include "gui/widgets/BitmapButton.h"
#include "gui/widgets/DatePicker.h"
#include "gui/widgets/DialogFrames.h"
#include "gui/widgets/MonthCalendar.h"
#include "gui/widgets/TimeField.h"
#include "gui/widgets/UpDownControl.h"
#include "res/Strings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTimeEdit>
#include <QTreeView>

#include <cmath>
#include <cstdlib>

const char* const kControlIdProperty = "controlId";

namespace {

// A check box and a radio button that answer a click anywhere on their rectangle, as the
// platform's own do, not only on their mark and text.
class WholeCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

class WholeRadioButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// Kinds without a caption of their own: a screen reader names them after the caption drawn
// before them.
bool TakesCaption(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Edit:
    case ControlKind::MultiEdit:
    case ControlKind::DropDown:
    case ControlKind::DatePicker:
    case ControlKind::TimePicker:
    case ControlKind::ListBox:
    case ControlKind::ListView:
    case ControlKind::MonthCalendar:
        return true;
    default:
        return false;
    }
}

bool SameRow(const ControlTemplate& a, const ControlTemplate& b)
{
    return a.y < b.y + b.cy && b.y < a.y + a.cy;
}

bool Frames(const ControlTemplate& box, const ControlTemplate& c)
{
    return box.kind == ControlKind::GroupBox && !box.caption.empty() && c.x >= box.x && c.y >= box.y &&
           c.x + c.cx <= box.x + box.cx && c.y + c.cy <= box.y + box.cy;
}

// A label, check box or radio button reads as the caption of c when it is drawn on c's row to
// its left ("Email [....]"), or just above c's left end.
bool ReadsAsCaptionOf(const ControlTemplate& label, const ControlTemplate& c)
{
    if (label.caption.empty() ||
        (label.kind != ControlKind::Label && label.kind != ControlKind::CheckBox && label.kind != ControlKind::Radio))
        return false;
    if (SameRow(label, c))
        return label.x < c.x;
    const int gap = c.y - (label.y + label.cy);
    return gap >= -2 && gap <= 14 && std::abs(label.x - c.x) <= 16;
}

// round(a * b / c), halves away from zero, as the platform's dialog mapping does.
int MulDiv(int a, int b, int c)
{
    return int(std::lround(double(a) * b / c));
}

}   // namespace

QFont DialogFont(const DialogTemplate& dialog)
{
    QFont font;
    if (dialog.fontName == "MS Sans Serif" || dialog.fontName == "MS Shell Dlg" || dialog.fontName == "MS Shell Dlg 2") {
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setStyleHint(QFont::SansSerif);
    } else {
        font = QFont(Q(dialog.fontName));
    }
    font.setPointSize(dialog.fontSize);
    return font;
}

DialogBaseUnits MeasureBaseUnits(const QFont& font)
{
    QFontMetrics metrics(font);
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    int width = metrics.horizontalAdvance(alphabet);
    return {std::max(1, (width / 26 + 1) / 2), std::max(1, metrics.height())};
}

QString PickerFormatToQt(const QString& pickerFormat)
{
    // Quoted literals and the letters d M y H h m s read the same in both;
    // the AM/PM letters differ.
    QString out;
    const int n = pickerFormat.size();
    for (int i = 0; i < n;) {
        QChar c = pickerFormat[i];
        if (c == u'\'') {
            int end = pickerFormat.indexOf(u'\'', i + 1);
            if (end < 0) {
                out += pickerFormat.mid(i) + u'\'';
                break;
            }
            out += pickerFormat.mid(i, end - i + 1);
            i = end + 1;
            continue;
        }
        int run = 1;
        while (i + run < n && pickerFormat[i + run] == c)
            ++run;
        if (c == u't')
            out += run >= 2 ? QStringLiteral("AP") : QStringLiteral("A");
        else if (c == u'y' && run == 1)
            out += QStringLiteral("yy");
        else if (c.isLetter() && !QStringLiteral("dMyHhms").contains(c))
            out += u'\'' + QString(run, c) + u'\'';
        else
            out += QString(run, c);
        i += run;
    }
    return out;
}

DialogBuilder::DialogBuilder(const DialogTemplate& dialog)
    : m_template(dialog), m_font(DialogFont(dialog)), m_base(MeasureBaseUnits(m_font))
{
}

DialogBuilder::DialogBuilder(const DialogTemplate& dialog, DialogBaseUnits base)
    : m_template(dialog), m_font(DialogFont(dialog)), m_base(base)
{
}

int DialogBuilder::toPixelsX(int dlu) const
{
    return MulDiv(dlu, m_base.x, 4);
}

int DialogBuilder::toPixelsY(int dlu) const
{
    return MulDiv(dlu, m_base.y, 8);
}

QRect DialogBuilder::toPixels(int x, int y, int cx, int cy) const
{
    return QRect(toPixelsX(x), toPixelsY(y), toPixelsX(cx), toPixelsY(cy));
}

QSize DialogBuilder::clientSize() const
{
    return QSize(toPixelsX(m_template.cx), toPixelsY(m_template.cy));
}

int DialogBuilder::captionOf(std::size_t index) const
{
    const std::vector<ControlTemplate>& all = m_template.controls;
    const ControlTemplate& c = all[index];
    // The caption drawn just before it, as the platform's screen readers take it.
    if (index > 0 && (ReadsAsCaptionOf(all[index - 1], c) || Frames(all[index - 1], c)))
        return int(index - 1);
    // A template that lists its captions after their fields: the nearest label on the row to its left.
    int nearest = -1;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const ControlTemplate& l = all[i];
        if (l.kind == ControlKind::Label && !l.caption.empty() && SameRow(l, c) && l.x < c.x &&
            (nearest < 0 || l.x > all[std::size_t(nearest)].x))
            nearest = int(i);
    }
    if (nearest >= 0)
        return nearest;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (Frames(all[i], c))
            return int(i);
    return -1;
}

QWidget* DialogBuilder::buildControl(const ControlTemplate& c, QWidget* host) const
{
    const QString caption = Q(c.caption);
    switch (c.kind) {
    case ControlKind::PushButton:
    case ControlKind::BitmapButton: {
        QPushButton* b = c.kind == ControlKind::PushButton ? new QPushButton(caption, host) : new BitmapButton(caption, host);
        if (c.hasFlag("default"))
            b->setDefault(true);
        return b;
    }
    case ControlKind::Label: {
        auto* l = new QLabel(caption, host);
        l->setTextFormat(Qt::PlainText);
        l->setAlignment((c.hasFlag("right") ? Qt::AlignRight : c.hasFlag("center") ? Qt::AlignHCenter : Qt::AlignLeft) |
                        Qt::AlignTop);
        l->setWordWrap(c.hasFlag("wordwrap"));
        return l;
    }
    case ControlKind::GroupBox:
        return new QGroupBox(caption, host);
    case ControlKind::Edit: {
        auto* e = new QLineEdit(caption, host);
        if (c.hasFlag("digits"))
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        if (c.hasFlag("readonly"))
            e->setReadOnly(true);
        if (c.hasFlag("password"))
            e->setEchoMode(QLineEdit::Password);
        if (c.hasFlag("right"))
            e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (c.hasFlag("noborder")) {
            e->setFrame(false);
            // A read-only line without a border reads as text on the dialog.
            if (e->isReadOnly()) {
                QPalette palette = e->palette();
                palette.setColor(QPalette::Base, palette.color(QPalette::Window));
                e->setPalette(palette);
            }
        }
        if (int limit = c.intAttribute("limit", 0); limit > 0)
            e->setMaxLength(limit);
        return e;
    }
    case ControlKind::MultiEdit: {
        auto* e = new QPlainTextEdit(caption, host);
        e->setLineWrapMode(c.hasFlag("wordwrap") ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        e->setVerticalScrollBarPolicy(c.hasFlag("vscroll") ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
        e->setHorizontalScrollBarPolicy(c.hasFlag("hscroll") ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        e->setTabChangesFocus(true);
        if (c.hasFlag("readonly"))
            e->setReadOnly(true);
        return e;
    }
    case ControlKind::DropDown: {
        auto* combo = new QComboBox(host);
        for (const std::string& entry : c.entries)
            combo->addItem(Q(entry));
        if (c.hasFlag("sort"))
            combo->model()->sort(0);
        combo->setCurrentIndex(-1);
        return combo;
    }
    case ControlKind::Spin: {
        auto* spin = new UpDownControl(host);
        spin->setRange(c.intAttribute("min", 0), c.intAttribute("max", 100));
        spin->setWrap(c.hasFlag("wrap"));
        spin->setArrowKeys(c.hasFlag("arrowkeys"));
        return spin;
    }
    case ControlKind::DatePicker: {
        auto* picker = new DatePicker(c.hasFlag("checkbox"), host);
        if (const std::string* format = c.attribute("format"))
            picker->setDisplayFormat(PickerFormatToQt(Q(*format)));
        else if (c.hasFlag("longdate"))
            picker->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
        else
            picker->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
        return picker;
    }
    case ControlKind::TimePicker: {
        auto* picker = new TimeField(host);
        picker->setTime(QTime::currentTime());
        if (const std::string* format = c.attribute("format"))
            picker->setDisplayFormat(PickerFormatToQt(Q(*format)));
        else
            picker->setDisplayFormat(QLocale().timeFormat(QLocale::LongFormat).contains(u's') ? QStringLiteral("HH:mm:ss")
                                                                                              : QStringLiteral("HH:mm"));
        return picker;
    }
    case ControlKind::Radio:
        return new WholeRadioButton(caption, host);
    case ControlKind::CheckBox:
        return new WholeCheckBox(caption, host);
    case ControlKind::ListBox: {
        auto* list = new QListWidget(host);
        list->setSelectionMode(c.hasFlag("multiple") ? QAbstractItemView::MultiSelection
                                                     : QAbstractItemView::SingleSelection);
        return list;
    }
    case ControlKind::MonthCalendar: {
        auto* calendar = new MonthCalendar(host);
        calendar->setVerticalHeaderFormat(c.hasFlag("weeknumbers") ? QCalendarWidget::ISOWeekNumbers
                                                                   : QCalendarWidget::NoVerticalHeader);
        return calendar;
    }
    case ControlKind::ListView: {
        // Rows from a model the window sets; one line per row, whole rows selected.
        auto* view = new QTreeView(host);
        view->setRootIsDecorated(false);
        view->setItemsExpandable(false);
        view->setUniformRowHeights(true);
        view->setAllColumnsShowFocus(true);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(c.hasFlag("singlesel") ? QAbstractItemView::SingleSelection
                                                      : QAbstractItemView::ExtendedSelection);
        view->header()->setSectionsMovable(false);
        view->header()->setStretchLastSection(false);
        return view;
    }
    }
    return nullptr;
}

DialogControls DialogBuilder::buildControls(QWidget* host) const
{
    DialogControls controls;
    host->setFont(m_font);
    QButtonGroup* radios = nullptr;
    std::vector<std::pair<const ControlTemplate*, UpDownControl*>> spins;
    std::vector<QWidget*> built;   // by template index; null where a control could not be made
    for (const ControlTemplate& c : m_template.controls) {
        QWidget* w = buildControl(c, host);
        built.push_back(w);
        if (!w)
            continue;
        w->setProperty(kControlIdProperty, c.id);
        if (c.id != -1) {
            w->setObjectName(QStringLiteral("control%1").arg(c.id));
            controls.add(c.id, w);
        }
        QRect place = toPixels(c.x, c.y, c.cx, c.cy);
        if (c.kind == ControlKind::DropDown) {
            // The template gives the height of the open list; the closed box
            // keeps its natural height.
            place.setHeight(std::min(place.height(), w->sizeHint().height()));
        }
        w->setGeometry(place);
        if (c.hasFlag("group"))
            radios = nullptr;
        if (c.kind == ControlKind::Radio) {
            if (!radios)
                radios = new QButtonGroup(host);
            radios->addButton(static_cast<QRadioButton*>(w));
        }
        if (c.kind == ControlKind::Spin)
            spins.emplace_back(&c, static_cast<UpDownControl*>(w));
        if (c.hasFlag("disabled"))
            w->setEnabled(false);
        if (c.hasFlag("hidden"))
            w->setVisible(false);
        if (int tip = c.intAttribute("tip", 0); tip > 0)
            w->setToolTip(Q(LoadString(tip)));
    }
    // A group box only frames the controls drawn on it: it lies under all of
    // them, whatever its place in the template, so that none loses its clicks.
    for (QGroupBox* box : host->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly))
        box->lower();
    for (auto [c, spin] : spins) {
        auto* buddy = controls.control<QLineEdit>(c->intAttribute("buddy", -1));
        if (!buddy)
            continue;
        spin->setBuddy(buddy);
        if (c->hasFlag("alignright")) {
            // Like the platform's up-down: it moves onto the buddy's right end
            // and the buddy gives up that width.
            QRect b = buddy->geometry();
            int w = spin->width();
            buddy->setGeometry(b.x(), b.y(), std::max(0, b.width() - w), b.height());
            spin->setGeometry(b.x() + b.width() - w, b.y(), w, b.height());
        }
    }
    nameControls(built);
    return controls;
}

void DialogBuilder::nameControls(const std::vector<QWidget*>& built) const
{
    // A field, list or picker is named after its caption, which is also its label's buddy (so
    // that the label's mnemonic moves the focus there); one without any caption after the
    // window (the notes list, the calendar, the note's text). A picture button is named after
    // its tooltip (BitmapButton), an up-down control after its buddy (UpDownAccessible).
    for (std::size_t i = 0; i < built.size(); ++i) {
        QWidget* w = built[i];
        if (!w || !TakesCaption(m_template.controls[i].kind))
            continue;
        const int from = captionOf(i);
        const QString name = AccessibleText(Q(from >= 0 ? m_template.controls[std::size_t(from)].caption : m_template.caption));
        // A label is the buddy of the control drawn right after it, not of one further along
        // its row that it names for want of a caption of its own.
        if (from >= 0)
            if (auto* label = qobject_cast<QLabel*>(built[std::size_t(from)]); label && !label->buddy())
                label->setBuddy(w);
        if (!name.isEmpty())
            SetAccessibleName(w, name);
    }
}

void DialogBuilder::applyFrame(QDialog* dialog) const
{
    const DialogTemplate& t = m_template;
    Qt::WindowFlags flags = DialogWindowFlags(t.hasStyle("caption"), t.hasStyle("sysmenu"));
    if (t.hasStyle("minimizebox"))
        flags |= Qt::WindowMinimizeButtonHint;
    if (t.hasStyle("maximizebox"))
        flags |= Qt::WindowMaximizeButtonHint;
    if (t.hasStyle("topmost"))
        flags |= Qt::WindowStaysOnTopHint;
    dialog->setWindowFlags(flags);
    dialog->setWindowTitle(Q(t.caption));
    dialog->setFont(m_font);
    QSize size = clientSize();
    if (t.hasStyle("resizable")) {
        dialog->setSizeGripEnabled(false);
        dialog->resize(size);
    } else {
        dialog->setFixedSize(size);
    }
    if (t.hasStyle("absalign")) {
        dialog->move(toPixelsX(t.x), toPixelsY(t.y));
    } else if (t.x != 0 || t.y != 0) {
        QPoint origin = dialog->parentWidget() ? dialog->parentWidget()->window()->geometry().topLeft() : QPoint();
        dialog->move(origin + QPoint(toPixelsX(t.x), toPixelsY(t.y)));
    }
}
