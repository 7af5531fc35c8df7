#include "gui/note/CNote.h"

#include "accessories/DesktopPrograms.h"
#include "core/Globals.h"
#include "gui/print/Printing.h"
#include "print/PrintingText.h"
#include "notes/NoteProgramTrust.h"
#include "settings/SettingsStore.h"
#include "notes/NextAlarm.h"
#include "notes/NoteCommands.h"
#include "notes/NoteKeyClaim.h"
#include "notes/NotesMap.h"
#include "platform/Platform.h"
#include "gui/widgets/BitmapButton.h"
#include "gui/widgets/DatePicker.h"
#include "gui/widgets/DialogBuilder.h"
#include "gui/widgets/Icons.h"
#include "res/Strings.h"
#include "gui/widgets/UpDownControl.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QShortcut>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimeEdit>
#include <QWindow>

#include <charconv>

namespace {

constexpr int kIdsDeleteQuestion = 32842;
constexpr int kIdsNoMusic = 32871;
constexpr int kIdsChooseMusic = 32851;
// What the type, delay and warning unit are for, told by a screen reader after their names.
constexpr int kIdsTypeHelp = 32852;
constexpr int kIdsDelayHelp = 32856;
constexpr int kIdsUnitHelp = 32861;
constexpr int kIdsIntRange = 61714;
constexpr int kIdsInteger = 61712;
constexpr int kIdsPositive = 61719;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Note texts keep CR LF between lines; the edit control works with LF.
QString ToEditText(const std::string& text)
{
    return Q(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

std::string FromEditText(QString text)
{
    return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toStdString();
}

// The whole number of an edit holding digits only; nullopt when empty or not a number.
std::optional<long long> EditNumber(const QLineEdit* edit)
{
    const std::string s = edit->text().trimmed().toStdString();
    long long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || end != s.data() + s.size()) {
        if (ec == std::errc::result_out_of_range)
            return std::numeric_limits<long long>::max();
        return std::nullopt;
    }
    if (ec == std::errc::result_out_of_range)
        return std::numeric_limits<long long>::max();
    return v;
}

QDate DateOf(const DateTime& dt)
{
    const CalendarFields f = SplitDateTime(dt.m_dt);
    return QDate(f.year, f.month, f.day);
}

QTime TimeOf(const DateTime& dt)
{
    const CalendarFields f = SplitDateTime(dt.m_dt);
    return QTime(f.hour, f.minute, f.second);
}

} // namespace

CNote::CNote(Platform& platform, NotesMap& notes, QWidget* parent)
    : ResourceDialog(IDD, parent), m_platform(platform), m_notes(notes)
{
    m_save = control<BitmapButton>(IDC_SAVE);
    m_pin = control<BitmapButton>(IDC_PIN);
    m_text = control<QPlainTextEdit>(IDC_TEXT);
    m_type = control<QComboBox>(IDC_TYPE);
    m_count = control<QLineEdit>(IDC_COUNT);
    m_countSpin = control<UpDownControl>(IDC_COUNT_SPIN);
    m_date = control<DatePicker>(IDC_DATE);
    m_time = control<QTimeEdit>(IDC_TIME);
    m_delay = control<QTimeEdit>(IDC_DELAY);
    m_warnAmount = control<QLineEdit>(IDC_WARN_AMOUNT);
    m_warnSpin = control<UpDownControl>(IDC_WARN_SPIN);
    m_warnUnit = control<QComboBox>(IDC_WARN_UNIT);
    // The window cannot work without these; the built-in resources always have them.
    Q_ASSERT(m_save && m_pin && m_text && m_type && m_count && m_countSpin && m_date && m_time && m_delay &&
             m_warnAmount && m_warnSpin && m_warnUnit);

    const std::pair<int, void (CNote::*)()> commands[] = {
        {IDC_CUT, &CNote::OnCut},     {IDC_COPY, &CNote::OnCopy},      {IDC_PASTE, &CNote::OnPaste},
        {IDC_UNDO, &CNote::OnUndo},   {IDC_PRINT, &CNote::OnPrint},    {IDC_PIN, &CNote::OnPin},
        {IDC_HELP, &CNote::OnHelp},   {IDC_MUSIC, &CNote::OnMusic},    {IDC_DUPLICATE, &CNote::OnDuplicate},
    };
    for (auto [id, handler] : commands) {
        if (auto* button = control<QPushButton>(id)) {
            button->setAutoDefault(false);
            connect(button, &QPushButton::clicked, this, handler);
        }
    }
    m_save->setDefault(true);
    // Shift+F10 opens the context menu wherever the focus is in the window.
    auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    menuKey->setContext(Qt::WindowShortcut);
    connect(menuKey, &QShortcut::activated, this, [this] {
        QContextMenuEvent e(QContextMenuEvent::Keyboard, QPoint(5, 5), mapToGlobal(QPoint(5, 5)));
        contextMenuEvent(&e);
    });
    connect(m_save, &QPushButton::clicked, this, [this] { SaveNote(); });
    m_pin->setCheckable(true);
    m_type->setAccessibleDescription(Q(LoadString(kIdsTypeHelp)));
    m_delay->setAccessibleDescription(Q(LoadString(kIdsDelayHelp)));
    m_warnUnit->setAccessibleDescription(Q(LoadString(kIdsUnitHelp)));
    spaceLabels();
}

void CNote::spaceLabels()
{
    // The template's label boxes are cut for narrow fonts: with wider ones a
    // caption such as "Alarme le :" runs into the check box of the date picker.
    // Each label moves left into the free room before it, and what is still
    // missing is taken from the left of the control that follows it.
    constexpr int kGap = 3;
    const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    auto sameRow = [](const QRect& a, const QRect& b) { return a.bottom() >= b.top() && a.top() <= b.bottom(); };
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->text().isEmpty())
            continue;
        const QRect lg = label->geometry();
        QWidget* next = nullptr;
        int leftLimit = 0;
        for (QWidget* w : children) {
            const QRect g = w->geometry();
            if (w == label || qobject_cast<QGroupBox*>(w) || !sameRow(g, lg))
                continue;
            if (g.x() > lg.x()) {
                if (!next || g.x() < next->geometry().x())
                    next = w;
            } else if (g.right() < lg.x()) {
                leftLimit = std::max(leftLimit, g.right() + 1 + kGap);
            }
        }
        if (!next)
            continue;
        const int textEnd = lg.x() + label->fontMetrics().horizontalAdvance(label->text());
        int need = kGap - (next->geometry().x() - textEnd);
        if (need <= 0)
            continue;
        const int moveLeft = std::clamp(lg.x() - leftLimit, 0, need);
        label->setGeometry(lg.x() - moveLeft, lg.y(), std::max(lg.width(), textEnd - lg.x()), lg.height());
        need -= moveLeft;
        if (need > 0) {
            const QRect ng = next->geometry();
            next->setGeometry(ng.adjusted(std::min(need, ng.width() / 4), 0, 0, 0));
        }
    }
}

CNote::~CNote()
{
    g_repeatArmed = false;
}

int CNote::exec()
{
    if (!m_opened)
        OnInitDialog();
    return QDialog::exec();
}

void CNote::OnInitDialog()
{
    m_opened = true;
    m_openedExisting = g_openExisting;
    if (m_openedExisting)
        m_claim = ClaimNoteKey(g_currentNote.key);
    const DateTime now = DateTime::fromTime(m_platform.now());

    // Every control starts from its member's initial value.
    m_text->clear();
    m_type->setCurrentIndex(0);
    m_count->setText(QStringLiteral("0"));
    m_date->setHasDate(true);
    m_date->setDate(DateOf(now));
    m_time->setTime(TimeOf(now));
    m_delay->setTime(QTime(0, 0));
    m_warnAmount->setText(QStringLiteral("0"));
    m_warnUnit->setCurrentIndex(-1);

    setWindowIcon(SabloIcon(IDI_NOTE));
    loadBitmaps();
    m_pin->setChecked(g_noteVisible);

    m_countSpin->setRange(0, kMaxNoteCount);
    m_warnSpin->setRange(0, kMaxNoteCount);

    m_time->setDisplayFormat(PickerFormatToQt(IsEnglishResources() ? QStringLiteral("h':'mm' 'tt")
                                                                    : QStringLiteral("H':'mm")));
    m_delay->setDisplayFormat(PickerFormatToQt(QStringLiteral("H':'mm")));

    setupBlocks();
    textRule();
    warningRule();
    openNote();
    textRule();
    typeRule();
    m_save->setDefault(true);
    applyViewMode();
    applyColours();
    layoutText();

    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_undoing)
            m_undoneLast = false;
        textRule();
    });
    connect(m_type, &QComboBox::currentIndexChanged, this, [this] { typeRule(); });
    connect(m_date, &DatePicker::changed, this, [this] { dateRule(); });
    connect(m_warnAmount, &QLineEdit::textChanged, this, [this] { warningRule(); });
    m_text->installEventFilter(this);
}

void CNote::loadBitmaps()
{
    static const struct {
        int id;
        const char* name;
        const char* message; // null: a failure is not reported
    } buttons[] = {
        {IDC_SAVE, "SAVE", "Bouton Save"},        {IDC_CUT, "COUPER", "Bouton Couper"},
        {IDC_COPY, "COPIER", "Bouton Copier"},    {IDC_PASTE, "COLLER", "Bouton Coller"},
        {IDC_DUPLICATE, "DUPLIQ", "Bouton Dupliquer"}, {IDC_PRINT, "PRINT", "Bouton Print"},
        {IDC_UNDO, "UNDO", "Bouton Undo"},        {IDC_HELP, "AIDE", "Bouton Aide"},
        {IDC_PIN, "PIN", nullptr},                {IDC_MUSIC, "MUSIK", "Bouton Musik"},
    };
    for (const auto& b : buttons) {
        auto* button = control<BitmapButton>(b.id);
        if ((!button || !button->loadBitmaps(QString::fromLatin1(b.name))) && b.message)
            m_platform.messageBox(b.message, "Pb !", MB_OK, this);
    }
}

void CNote::setMusicTip()
{
    if (auto* music = control(IDC_MUSIC)) {
        music->setToolTip(g_musicPath.empty() ? Q(LoadString(kIdsNoMusic)) : Q(g_musicPath));
        // Its tooltip tells what is chosen: a screen reader names the button after what it
        // does, and reads the tooltip after it.
        music->setAccessibleName(Q(LoadString(kIdsChooseMusic)));
    }
}

void CNote::setupBlocks()
{
    // Both blocks are searched in the hand-over text whether or not the window opens an
    // existing note; the hand-over keeps the text and alarm without them, so that a later
    // opening of the same hand-over finds no markers.
    ShownNote shown = ShowNote(g_currentNote.text, g_currentNote.alarm);
    g_currentNote.text = std::move(shown.text);
    g_currentNote.alarm = shown.alarm;
    g_musicPath = std::move(shown.musicPath);
    setMusicTip();
    if (!g_musicPath.empty() &&
        MayOpenNoteTarget(m_platform, g_musicPath, NotesDataPath(m_platform), SharedDataLocation(m_platform), this))
        m_platform.shellOpen(g_musicPath);
    if (!shown.sentence.empty()) {
        m_platform.messageBox(shown.sentence, IsEnglishResources() ? "Sablo : Warning" : "Sablo : Avertissement",
                              MB_OK, this);
    }
}

void CNote::openNote()
{
    m_inRule = true;
    if (m_openedExisting) {
        const CurrentNote& note = g_currentNote;
        m_text->setPlainText(ToEditText(note.text));
        m_key = note.key;
        m_type->setCurrentIndex(note.type % 100);
        m_count->setText(QString::number(note.count));
        placeAt(note.rect);
        if (note.alarm.m_dt > 1.0) {
            m_date->setDate(DateOf(note.alarm));
            m_time->setTime(TimeOf(note.alarm));
            if (note.count == 0) {
                m_count->setEnabled(false);
                m_countSpin->setEnabled(false);
            }
        } else {
            m_date->setHasDate(false);
            for (QWidget* w : {static_cast<QWidget*>(m_time), static_cast<QWidget*>(m_type),
                               static_cast<QWidget*>(m_count), static_cast<QWidget*>(m_countSpin)})
                w->setEnabled(false);
        }
    } else {
        for (QWidget* w : {static_cast<QWidget*>(m_time), static_cast<QWidget*>(m_type),
                           static_cast<QWidget*>(m_count), static_cast<QWidget*>(m_countSpin)})
            w->setEnabled(false);
    }
    m_inRule = false;
}

void CNote::placeAt(const NoteRect& rect)
{
    // A rectangle without width or height is no place: the window keeps its template place.
    setSavedPlace(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
}

void CNote::applyViewMode()
{
    const bool edit = !g_viewMode;
    for (int id : {IDC_DELAY, IDC_DATE, IDC_TIME, IDC_TYPE, IDC_TEXT, IDC_CUT, IDC_COPY, IDC_PASTE, IDC_DUPLICATE,
                   IDC_UNDO, IDC_PRINT, IDC_SAVE}) {
        if (QWidget* w = control(id))
            w->setEnabled(edit);
    }
}

void CNote::applyColours()
{
    const QColor background(noteColour & 0xFF, (noteColour >> 8) & 0xFF, (noteColour >> 16) & 0xFF);
    for (QWidget* w : {static_cast<QWidget*>(m_text), static_cast<QWidget*>(m_count),
                       static_cast<QWidget*>(m_warnAmount)}) {
        QPalette p = w->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            p.setColor(group, QPalette::Base, background);
            p.setColor(group, QPalette::Text, Qt::black);
        }
        w->setPalette(p);
    }
}

void CNote::layoutText()
{
    const double d = logicalDpiY() / 96.0;
    const int m = static_cast<int>(d * 8);
    const int t = static_cast<int>(d * 150);
    m_text->setGeometry(m, t, std::max(0, width() - 2 * m), std::max(0, height() - t - m));
}

void CNote::resizeEvent(QResizeEvent* event)
{
    ResourceDialog::resizeEvent(event);
    if (m_text)
        layoutText();
}

bool CNote::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_text && event->type() == QEvent::FocusIn) {
        m_text->moveCursor(QTextCursor::Start);
        m_text->ensureCursorVisible();
    }
    return ResourceDialog::eventFilter(watched, event);
}

// --- control rules ----------------------------------------------------------

void CNote::textRule()
{
    const bool hasText = !m_text->document()->isEmpty();
    for (int id : {IDC_CUT, IDC_COPY, IDC_UNDO, IDC_PRINT}) {
        if (QWidget* w = control(id))
            w->setEnabled(hasText);
    }
    if (QWidget* paste = control(IDC_PASTE)) {
        const auto clip = m_platform.clipboardText();
        paste->setEnabled(clip && !clip->empty());
    }
}

void CNote::typeRule()
{
    if (m_inRule)
        return;
    const bool counted = m_type->currentIndex() > 5;
    m_count->setEnabled(counted);
    m_countSpin->setEnabled(counted);
    if (!counted)
        m_count->setText(QStringLiteral("0"));
}

void CNote::dateRule()
{
    if (m_inRule)
        return;
    m_inRule = true;
    const DateTime now = DateTime::fromTime(m_platform.now());
    if (!m_date->hasDate()) {
        m_time->setTime(TimeOf(now));
        for (QWidget* w : {static_cast<QWidget*>(m_time), static_cast<QWidget*>(m_type),
                           static_cast<QWidget*>(m_count), static_cast<QWidget*>(m_countSpin)})
            w->setEnabled(false);
        m_type->setCurrentIndex(0);
        m_count->setText(QStringLiteral("0"));
    } else if (!m_time->isEnabled()) {
        m_date->setDate(DateOf(now));
        m_time->setEnabled(true);
        m_type->setEnabled(true);
    }
    m_delay->setTime(QTime(0, 0));
    m_inRule = false;
}

void CNote::warningRule()
{
    const auto amount = EditNumber(m_warnAmount);
    const bool on = amount && *amount != 0;
    for (int id : {IDC_WARN_UNIT, IDC_WARN_LABEL, IDC_WARN_AFTER}) {
        if (QWidget* w = control(id))
            w->setEnabled(on);
    }
}

// --- commands ------------------------------------------------------------------

bool CNote::readFields(Fields& fields, bool tell)
{
    auto fail = [&](QLineEdit* edit, const std::string& message) {
        if (tell)
            m_platform.messageBox(message, "Sablo", MB_OK | MB_ICONEXCLAMATION, this);
        edit->setFocus();
        edit->selectAll();
        return false;
    };
    const std::string range = FormatString(kIdsIntRange, "0", std::to_string(kMaxNoteCount));
    const auto count = EditNumber(m_count);
    if (!count)
        return fail(m_count, LoadString(kIdsPositive));
    if (*count < 0 || *count > kMaxNoteCount)
        return fail(m_count, range);
    const auto amount = EditNumber(m_warnAmount);
    if (!amount)
        return fail(m_warnAmount, LoadString(kIdsInteger));
    if (*amount < 0 || *amount > kMaxNoteCount)
        return fail(m_warnAmount, range);
    fields.count = static_cast<int>(*count);
    fields.warningAmount = static_cast<int>(*amount);
    return true;
}

std::string CNote::noteText() const
{
    return FromEditText(m_text->toPlainText());
}

std::string CNote::unsavedText() const
{
    // Filling the control when the window opens leaves the document unmodified; a save closes it.
    if (!m_text->isEnabled() || !m_text->document()->isModified() || m_text->document()->isEmpty())
        return {};
    return noteText();
}

bool CNote::SaveNote()
{
    // The marker words belong to the blocks the program adds after the text: typed in the
    // text, they would cut it or start a program at the next opening.
    if (const char* marker = TypedMarker(noteText())) {
        m_platform.messageBox(TypedMarkerMessage(IsEnglishResources(), marker), "Sablo",
                              MB_OK | MB_ICONEXCLAMATION, this);
        m_text->setFocus();
        const QString word = Q(marker);
        const qsizetype at = m_text->toPlainText().indexOf(word);
        if (at >= 0) {
            QTextCursor cursor = m_text->textCursor();
            cursor.setPosition(int(at));
            cursor.setPosition(int(at + word.size()), QTextCursor::KeepAnchor);
            m_text->setTextCursor(cursor);
        }
        return false; // the window stays open with the text as typed
    }
    if (const std::string problem = DataFileWriteProblem(NotesDataPath(m_platform)); !problem.empty()) {
        ShowDiskProblem(m_platform, this, problem);
        return false; // the window stays open with the edits in it
    }
    Fields fields;
    if (!readFields(fields, true))
        return false;

    NextAlarmInput in;
    if (m_date->hasDate()) {
        const QDate d = m_date->date();
        in.date = DateTime::fromFields(d.year(), d.month(), d.day());
    }
    in.hour = m_time->time().hour();
    in.minute = m_time->time().minute();
    in.type = m_type->currentIndex();
    in.count = fields.count;
    in.delayHour = m_delay->time().hour();
    in.delayMinute = m_delay->time().minute();
    in.warningAmount = fields.warningAmount;
    in.warningUnit = m_warnUnit->currentIndex();
    g_currentNote.alarm = AlarmFromPickers(in);

    // The first of the windows of one note to save takes its key; the others save new notes.
    const bool replacing = ownsKey();
    const std::string key = replacing ? m_claim->key() : FreeNoteKey(m_notes, m_platform.now());

    const NextAlarmResult result = NextAlarm(in, m_platform, partTimeDays);

    std::string text = noteText();
    if (result.warningSpan) {
        const std::string sentence = WarningSentence(IsEnglishResources(), m_warnAmount->text().toStdString(),
                                                     m_warnUnit->currentText().toStdString());
        text += WarningBlock(sentence, AdvanceWarningSeconds(-*result.warningSpan));
    }
    if (!g_musicPath.empty())
        text += MusicBlock(g_musicPath);

    CAlarm note;
    note.m_text = text;
    note.m_alarm = DateTime(result.alarm.m_dt, DateTime::Valid);
    note.m_key = key;
    const QRect frame = savedPlace();
    note.m_rect = {frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
    note.m_typeCount = fields.count * 100 + std::max(0, in.type);

    if (!StoreNote(m_platform, m_notes, note, this))
        return false; // nothing was saved: the window keeps its key for the next save
    if (replacing) {
        m_claim->release();
        g_currentNote.key.clear();
    }
    if (!readFields(fields, true))
        return false;
    accept();
    return true;
}

bool CNote::ownsKey() const
{
    return m_claim && m_claim->held();
}

void CNote::closeEvent(QCloseEvent* event)
{
    // A window whose note another window of the same note has saved meanwhile (Duplicate)
    // shows an unsaved copy: closing it must not delete what that window saved.
    const bool owns = ownsKey();
    if (!g_viewMode && (owns || !m_text->document()->isEmpty())) {
        const int answer = m_platform.messageBox(LoadString(kIdsDeleteQuestion), "Sablo",
                                                 MB_YESNO | MB_ICONQUESTION, this);
        if (answer != IDYES) {
            event->ignore();
            return;
        }
        // A note never saved is in neither the map nor the file: nothing to rewrite
        // (and no false disk alarm before the data file first exists).
        if (owns) {
            // Not deleted (the file could not be rewritten): the note stays in the map and the
            // file, and its window stays open.
            if (!DeleteNote(m_platform, m_notes, m_claim->key(), this)) {
                event->ignore();
                return;
            }
            m_claim->release();
        }
        g_currentNote.key.clear();
    }
    ResourceDialog::closeEvent(event);
}

void CNote::OnDuplicate()
{
    // The copy opens from this window's hand-over, whose text has lost its music and
    // warning blocks when this window opened: neither is played again. It is one-off, and
    // shares this window's key only while this window still owns it (a first copy saved
    // took it: a second copy is a new note).
    if (!m_openedExisting) {
        RunNoteWindow(m_platform, m_notes, NoteWindowMode::New, nullptr, this);
        return;
    }
    const CurrentNote& from = g_currentNote;
    CAlarm copy;
    copy.m_text = from.text;
    copy.m_alarm = from.alarm;
    copy.m_key = ownsKey() ? from.key : std::string();
    copy.m_rect = from.rect;
    copy.m_typeCount = from.count * 100;
    RunNoteWindow(m_platform, m_notes, NoteWindowMode::Edit, &copy, this);
}

bool CNote::SelectionToClipboard()
{
    // With nothing selected, the whole text.
    if (!m_text->textCursor().hasSelection()) {
        m_text->selectAll();
        m_text->ensureCursorVisible();
    }
    const QString selected = m_text->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return m_platform.setClipboardText(FromEditText(selected)) == 0;
}

void CNote::OnCut()
{
    // The text leaves the window only when the clipboard took it.
    if (SelectionToClipboard())
        m_text->textCursor().removeSelectedText();
    textRule();
}

void CNote::OnCopy()
{
    SelectionToClipboard();
    textRule();
}

void CNote::OnPaste()
{
    const auto clip = m_platform.clipboardText();
    if (!clip)
        return;
    // A step of its own: Undo takes back the paste alone, not the typing before it (which
    // would empty the text and disable Undo, the typed text then lost to the button).
    QTextCursor step = m_text->textCursor();
    step.beginEditBlock();
    m_text->insertPlainText(ToEditText(*clip));
    step.endEditBlock();
}

void CNote::OnUndo()
{
    // One level: a second Undo takes the undone change back.
    m_undoing = true;
    if (m_undoneLast && m_text->document()->isRedoAvailable()) {
        m_text->redo();
        m_undoneLast = false;
    } else {
        m_text->undo();
        m_undoneLast = true;
    }
    m_undoing = false;
}

void CNote::OnPrint()
{
    const std::string text = noteText();
    PrintNote(this, NoteTitle(text), text, m_platform);
}

bool CNote::isTopmost() const
{
    if (QWindow* w = windowHandle())
        return w->flags().testFlag(Qt::WindowStaysOnTopHint);
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void CNote::setTopmost(bool on)
{
    // Changing the widget's flags would hide the window and end its modal run;
    // the native window takes the change in place, at the same place and size.
    if (QWindow* w = windowHandle())
        w->setFlag(Qt::WindowStaysOnTopHint, on);
    else
        setWindowFlag(Qt::WindowStaysOnTopHint, on);
}

void CNote::OnPin()
{
    if (g_noteVisible) {
        setTopmost(false);
        g_noteVisible = false;
    } else {
        setTopmost(true);
        g_noteVisible = true;
    }
    m_pin->setChecked(g_noteVisible);
}

void CNote::ShowAgain()
{
    setTopmost(true);
    raise();
    m_pin->setChecked(true);
    g_noteVisible = true;
}

CNote* CNote::OnScreen()
{
    CNote* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* note = qobject_cast<CNote*>(w);
        if (note && note->isVisible() && note->windowTitle() == QLatin1String("Note")) found = note;
    }
    return found;
}

namespace {
CNote::ContextMenuHandler& contextMenuHandler()
{
    static CNote::ContextMenuHandler handler;
    return handler;
}
} // namespace

void CNote::SetContextMenuHandler(ContextMenuHandler handler)
{
    contextMenuHandler() = std::move(handler);
}

void CNote::contextMenuEvent(QContextMenuEvent* event)
{
    if (!contextMenuHandler()) return;
    // From the keyboard the menu opens 5 pixels inside the client area's corner.
    const QPoint pos = event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(QPoint(5, 5))
                                                                      : event->globalPos();
    contextMenuHandler()(this, pos);
}

void CNote::OnHelp()
{
    setTopmost(false);
    OpenHelpPage(m_platform, 7, this);
    g_noteVisible = false;
    m_pin->setChecked(false);
    g_noteWindowOpen = false;
}

const char* const CNote::kMusicFileFilter =
    "Mp3 Files (*.Mp3);;Vorbis Files (*.Ogg);;Wav Files (*.Wav);;CD Files (*.CDA);;"
    "Exec Files (*.EXE);;All files (*)";

void CNote::OnMusic()
{
    // Cancel leaves the note without music.
    g_musicPath = m_platform.chooseOpenFile(this, kMusicFileFilter, "Mp3").value_or(std::string());
    setMusicTip();
}
