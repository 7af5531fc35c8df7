#pragma once
// The note window: where a note is written, read when it rings, changed and
// deleted. It opens empty (a new note), on the note copied into the hand-over
// g_currentNote (g_openExisting set), or read-only (g_viewMode set), and it is
// always run modally through RunNoteWindow.

#include "notes/CAlarm.h"
#include "gui/note/RunNoteWindow.h"
#include "gui/widgets/ResourceDialog.h"

#include <functional>
#include <memory>
#include <string>

class BitmapButton;
class DatePicker;
class NoteKeyClaim;
class NotesMap;
class Platform;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTimeEdit;
class UpDownControl;

class CNote : public ResourceDialog {
    Q_OBJECT
public:
    enum { IDD = 137, IDI_NOTE = 128 };
    enum Control {
        IDC_SAVE = 1039, IDC_CUT = 1040, IDC_COPY = 1042, IDC_PASTE = 1043, IDC_DUPLICATE = 1044,
        IDC_UNDO = 1046, IDC_PRINT = 1045, IDC_HELP = 3, IDC_PIN = 4, IDC_MUSIC = 5,
        IDC_DELAY = 1098, IDC_TYPE = 1051, IDC_COUNT = 1079, IDC_COUNT_SPIN = 1084, IDC_DATE = 1096,
        IDC_TIME = 1097, IDC_WARN_LABEL = 1112, IDC_WARN_AMOUNT = 1080, IDC_WARN_SPIN = 1085,
        IDC_WARN_UNIT = 1052, IDC_WARN_AFTER = 1113, IDC_TEXT = 1000
    };

    CNote(Platform& platform, NotesMap& notes, QWidget* parent = nullptr);
    ~CNote() override;

    // Runs the opening steps once, then the modal loop.
    int exec() override;

    // The commands of the window's buttons.
    // Stores the note and closes the window; false (window left open, with
    // everything in it) when a field is not valid or the data file cannot be written.
    bool SaveNote();
    void OnDuplicate();
    void OnCut();
    void OnCopy();
    void OnPaste();
    void OnUndo();
    void OnPrint();
    void OnPin();
    void OnHelp();
    void OnMusic();

    // A note put behind other windows comes back on top, its hide button pressed
    // (mouse over the tray icon, alarm repetition).
    void ShowAgain();
    // The note window on screen (the last one opened when windows are nested), or null.
    static CNote* OnScreen();

    // The context menu (right click, Shift+F10) is the main dialog's: it shows the
    // menu at the given screen position and carries out the command.
    using ContextMenuHandler = std::function<void(QWidget* window, const QPoint& globalPos)>;
    static void SetContextMenuHandler(ContextMenuHandler handler);

    // The key of the note the window shows: the hand-over key when it opened
    // for an existing note, empty otherwise.
    const std::string& key() const { return m_key; }
    // True while a save replaces, and a confirmed close deletes, the note of key(): false
    // for a new note, and once a window opened for the same note (Duplicate) has saved it.
    bool ownsKey() const;
    bool isTopmost() const;
    // The text control's content with lines separated by CR LF.
    std::string noteText() const;
    // The text the user typed and has not saved (empty when the window only shows a note,
    // or its text is as it opened): what must outlive a stop of the program.
    std::string unsavedText() const;

    // The music button's open-file filter, in Qt's syntax.
    static const char* const kMusicFileFilter;

protected:
    void OnInitDialog();
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Fields {
        int count = 0;
        int warningAmount = 0;
    };
    bool readFields(Fields& fields, bool tell);
    // Copies the selection (the whole text when none) to the clipboard; false when refused.
    bool SelectionToClipboard();
    void loadBitmaps();
    // The music and advance-warning blocks of the hand-over text: the music starts, the
    // warning sentence is shown, the hand-over keeps the text as the window shows it.
    void setupBlocks();
    void openNote();
    void applyViewMode();
    void applyColours();
    void layoutText();
    void placeAt(const NoteRect& rect);
    void setTopmost(bool on);
    void setMusicTip();
    void spaceLabels();

    void textRule();
    void typeRule();
    void dateRule();
    void warningRule();

    Platform& m_platform;
    NotesMap& m_notes;
    std::string m_key;
    std::shared_ptr<NoteKeyClaim> m_claim; // shared with the other windows of the same note
    bool m_opened = false;
    bool m_openedExisting = false;
    bool m_inRule = false;
    bool m_undoneLast = false;
    bool m_undoing = false;

    BitmapButton* m_save = nullptr;
    BitmapButton* m_pin = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QComboBox* m_type = nullptr;
    QLineEdit* m_count = nullptr;
    UpDownControl* m_countSpin = nullptr;
    DatePicker* m_date = nullptr;
    QTimeEdit* m_time = nullptr;
    QTimeEdit* m_delay = nullptr;
    QLineEdit* m_warnAmount = nullptr;
    UpDownControl* m_warnSpin = nullptr;
    QComboBox* m_warnUnit = nullptr;
};
