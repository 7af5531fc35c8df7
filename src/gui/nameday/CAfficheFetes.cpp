/*
 * Builds the name-day window from template 266. The constructor finds the controls and makes the
 * picture, the surface and the display lines close the window through done(IDOK). It names the
 * window for screen readers, then fills the texts through OnInitDialog. The name box and the "?"
 * button feed FindFirstName instead of closing the window. OpenNameDayWindow lets only one such
 * window run at a time, under g_nameDayOpen.
 */
#include "gui/nameday/CAfficheFetes.h"

#include "browse/DataFiles.h"
#include "browse/NameDays.h"
#include "core/Globals.h"
#include "gui/widgets/AccessibleNames.h"
#include "gui/widgets/BitmapButton.h"
#include "platform/Platform.h"
#include "res/ResourceModule.h"
#include "res/Strings.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>

namespace {

constexpr int kTrayMenu = 135;
constexpr int kNameDayCommand = 32851;   // "&Fête du jour"

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

}   // namespace

CAfficheFetes::CAfficheFetes(Platform& platform, QWidget* parent) : ResourceDialog(IDD, parent), m_platform(platform)
{
    m_IconFete = control<BitmapButton>(IDC_ICON);
    m_dateEdit = control<QLineEdit>(IDC_DATE);
    m_todayEdit = control<QLineEdit>(IDC_TODAY);
    m_tomorrowEdit = control<QLineEdit>(IDC_TOMORROW);
    m_afterTomorrowEdit = control<QLineEdit>(IDC_AFTER_TOMORROW);
    m_firstNameEdit = control<QLineEdit>(IDC_FIRST_NAME);
    m_find = control<QPushButton>(IDC_FIND);

    // The pointing hand everywhere but over the "?" button and the name box.
    setCursor(Qt::PointingHandCursor);
    // Only these four display lines get the filter, so their focus-in closes the window; the name
    // box keeps its normal editing.
    for (QLineEdit* line : {m_dateEdit, m_todayEdit, m_tomorrowEdit, m_afterTomorrowEdit}) {
        if (!line)
            continue;
        line->setCursor(Qt::PointingHandCursor);
        line->installEventFilter(this);
    }
    if (m_find) {
        // Its caption "?" is no words a screen reader could say.
        m_find->setAccessibleName(IsEnglishResources() ? QStringLiteral("Find the name day of this first name")
                                                       : QStringLiteral("Chercher la fête de ce prénom"));
        m_find->setCursor(Qt::ArrowCursor);
        connect(m_find, &QPushButton::clicked, this, &CAfficheFetes::FindFirstName);
    }
    // The picture closes the window with the same result as Enter.
    if (m_IconFete)
        connect(m_IconFete, &QPushButton::clicked, this, [this] { done(IDOK); });
    // The window has no title and its picture no words: a screen reader names both after the
    // menu item that opens the window.
    if (const MenuTemplate* menu = FindMenu(kTrayMenu))
        if (const MenuItem* item = menu->findCommand(kNameDayCommand)) {
            // The caption goes through AccessibleText first, and the picture gets the same name as
            // the window. Without the menu template or the item, neither gets a name.
            const QString name = AccessibleText(Q(item->caption));
            setAccessibleName(name);
            if (m_IconFete)
                m_IconFete->setAccessibleName(name);
        }
    // The focus starts in the name box: if a filtered display line took it once the window shows,
    // the window would close at once.
    if (m_firstNameEdit)
        m_firstNameEdit->setFocus();
    OnInitDialog();
}

void CAfficheFetes::OnInitDialog()
{
    const QLocale locale = UserLocale(m_platform);
    // Each following day is the current time plus 86400 seconds: t for today, t+86400 for
    // tomorrow, t+172800 for the day after.
    std::time_t t = m_platform.now();
    m_Date = Q(LongDateText(t, locale));
    m_Aujourdhui = Q(FillDay(m_platform, t, locale));
    t += 86400;
    m_Demain = Q(FillDay(m_platform, t, locale));
    t += 86400;
    m_ApresDemain = Q(FillDay(m_platform, t, locale));

    // The picture's name is the button's template caption in capitals with 'U' added; a caption
    // "abc" loads "ABCU". A missing button or a failed load is reported in a message box.
    const QString name = m_IconFete ? m_IconFete->text() : QString();
    if (!m_IconFete || !m_IconFete->loadBitmap(name.toUpper() + u'U'))
        m_platform.messageBox("m_IconFete", "Pb !", MB_OK, this);
    // The caption is cleared only once a picture is loaded, so after a failed load the caption
    // still shows.
    if (m_IconFete && m_IconFete->hasBitmaps())
        m_IconFete->setText(QString());

    if (m_dateEdit)
        m_dateEdit->setText(m_Date);
    if (m_todayEdit)
        m_todayEdit->setText(m_Aujourdhui);
    if (m_tomorrowEdit)
        m_tomorrowEdit->setText(m_Demain);
    if (m_afterTomorrowEdit)
        m_afterTomorrowEdit->setText(m_ApresDemain);
    // The caret goes to the start so that a text longer than its line shows its beginning.
    for (QLineEdit* line : {m_dateEdit, m_todayEdit, m_tomorrowEdit, m_afterTomorrowEdit})
        if (line)
            line->setCursorPosition(0);
    // m_Prenom is still empty in a new window, so the name box starts empty.
    if (m_firstNameEdit)
        m_firstNameEdit->setText(m_Prenom);
}

void CAfficheFetes::FindFirstName()
{
    // The box's text is kept in m_Prenom before the search, so that public member holds the last
    // first name searched.
    if (m_firstNameEdit)
        m_Prenom = m_firstNameEdit->text();
    ::FindFirstName(m_platform, m_Prenom.toStdString(), UserLocale(m_platform), this);
}

void CAfficheFetes::mousePressEvent(QMouseEvent* event)
{
    // Presses on the labels come here too: they do not take them.
    if (event->button() == Qt::LeftButton) {
        // Only the left button closes the window; other buttons go to the base class.
        done(IDOK);
        return;
    }
    ResourceDialog::mousePressEvent(event);
}

void CAfficheFetes::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The "?" button takes Enter itself when it has the focus.
        done(IDOK);
        return;
    }
    ResourceDialog::keyPressEvent(event);
}

bool CAfficheFetes::eventFilter(QObject* watched, QEvent* event)
{
    // The isVisible test ignores focus changes made before the window shows. Returning false lets
    // the line still take the focus.
    if (event->type() == QEvent::FocusIn && isVisible()) {
        // A line of text that takes the focus closes the window, after the focus change is done.
        QMetaObject::invokeMethod(this, [this] { done(IDOK); }, Qt::QueuedConnection);
        return false;
    }
    return ResourceDialog::eventFilter(watched, event);
}

void CAfficheFetes::showEvent(QShowEvent* event)
{
    ResourceDialog::showEvent(event);
    // Only a show the program asked for raises and activates the window; a show from the window
    // system is left as it comes.
    if (!event->spontaneous()) {
        raise();
        activateWindow();
    }
}

bool OpenNameDayWindow(Platform& platform, QWidget* owner)
{
    // A second call while a window is open returns at once. The flag is cleared only after exec
    // returns.
    if (g_nameDayOpen)
        return false;
    g_nameDayOpen = true;
    CAfficheFetes dialog(platform, owner);
    dialog.exec();
    g_nameDayOpen = false;
    return true;
}
