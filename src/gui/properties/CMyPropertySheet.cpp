/*
 * Builds the settings dialog once, in its constructor: five pages in tabs, a sixth name-day tab
 * only under a French locale, four buttons, and a fixed-size layout that keeps a strip where
 * showEvent places the preview pane by hand. Leaving a tab, OK and Apply each ask the page
 * concerned to check its fields first. OK and Apply then run the apply step of every shown page
 * and emit Applied. Tab index i is m_pages[i] for the five, and the name-day tab sits past the end
 * of m_pages.
 */
#include "gui/properties/CMyPropertySheet.h"

#include "accessories/DesktopPrograms.h"

#include "core/Globals.h"
#include "gui/nameday/CFetes.h"
#include "gui/properties/CAbout.h"
#include "gui/properties/CAgenda.h"
#include "gui/properties/CPreviewWnd.h"
#include "gui/properties/CPropInternet.h"
#include "gui/properties/CProprietes.h"
#include "gui/properties/CTempsPartiel.h"
#include "platform/Platform.h"
#include "platform/Profile.h"
#include "res/Strings.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

CMyPropertySheet::CMyPropertySheet(Platform& platform, QWidget* parent) : QDialog(parent), m_platform(platform)
{
    setWindowTitle(QString::fromStdString(LoadString(IDS_CAPTION)));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    m_tabs = new QTabWidget(this);
    // Every tab in sight: the sheet grows to the width of its tabs rather than scrolling them.
    m_tabs->tabBar()->setUsesScrollButtons(false);
    m_tabs->tabBar()->setExpanding(false);
    // Built in this order; added in the tab order.
    m_general = new CProprietes(platform);
    m_about = new CAbout(platform);
    m_preview = new CPreviewWnd(platform, this);
    m_internet = new CPropInternet(platform);
    m_partTime = new CTempsPartiel(platform);
    m_agenda = new CAgenda(platform);
    // The name-day page only for a French user, tested each time the sheet is built.
    if (IsFrenchLocaleName(platform.userLocaleName()))
        m_fetes = new CFetes(platform);
    // The list's order is both the tab order and the order of m_pages, so tab indices and m_pages
    // indices agree. The name-day page must stay after these five for that to hold.
    for (CPropertyPage* page : {static_cast<CPropertyPage*>(m_general), static_cast<CPropertyPage*>(m_internet),
                                static_cast<CPropertyPage*>(m_partTime), static_cast<CPropertyPage*>(m_agenda),
                                static_cast<CPropertyPage*>(m_about)}) {
        m_tabs->addTab(page, page->title());
        m_pages.push_back(page);
        connect(page, &CPropertyPage::SetModified, this, [this](bool on) { m_apply->setEnabled(on); });
    }
    if (m_fetes) {
        m_tabs->addTab(m_fetes, m_fetes->title());
        connect(m_fetes, &CFetes::SetModified, this, [this](bool on) { m_apply->setEnabled(on); });
    }

    const auto text = [](int id) { return QString::fromStdString(LoadString(id)); };
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(text(IDS_CANCEL), QDialogButtonBox::RejectRole);
    m_apply = buttons->addButton(text(IDS_APPLY), QDialogButtonBox::ApplyRole);
    m_help = buttons->addButton(text(IDS_HELP), QDialogButtonBox::HelpRole);
    m_ok->setDefault(true);
    m_apply->setEnabled(false);
    connect(m_ok, &QPushButton::clicked, this, &CMyPropertySheet::OnOk);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, &CMyPropertySheet::OnApplyNow);
    // The help page at its part on the properties; F1 as well.
    connect(m_help, &QPushButton::clicked, this, [this] { OpenHelpPage(m_platform, HELP_CONTEXT, this); });
    auto* f1 = new QShortcut(QKeySequence::HelpContents, this);
    connect(f1, &QShortcut::activated, m_help, &QPushButton::click);

    auto* column = new QVBoxLayout;
    column->addWidget(m_tabs);
    column->addWidget(buttons);
    auto* row = new QHBoxLayout(this);
    row->addLayout(column);
    row->addSpacing(100);   // the strip of the preview pane
    row->setSizeConstraint(QLayout::SetFixedSize);

    // The tab is selected before OnTabChanged is connected, so no check runs here, and m_current's
    // starting 0 already matches.
    m_tabs->setCurrentIndex(0);
    connect(m_tabs, &QTabWidget::currentChanged, this, &CMyPropertySheet::OnTabChanged);
}

void CMyPropertySheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The placement runs once per sheet, and only on a show the program asked for, not on one the
    // window system sends by itself.
    if (m_placed || event->spontaneous())
        return;
    m_placed = true;
    // The pages' width W without the strip; the pane lies in the strip, centred by the sheet.
    const int w = width() - 100;
    m_preview->setObjectName(QStringLiteral("preview"));
    // The pane is in no layout. x = W + 25 with width 50 leaves 25 pixels on each side of the
    // 100-pixel strip: with a 460-pixel sheet, W is 360 and the pane spans x 385 to 435.
    m_preview->setGeometry(w + 25, 25, 50, 125);
    m_preview->show();
    m_preview->raise();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

bool CMyPropertySheet::CheckCurrentPage()
{
    const int index = m_tabs->currentIndex();
    // On the name-day tab the index is past the end of m_pages, so that tab has no check and
    // counts as passed.
    if (index >= 0 && index < int(m_pages.size()))
        return m_pages[index]->OnKillActive();
    return true;
}

void CMyPropertySheet::OnTabChanged(int index)
{
    // This flag is set while the old tab is put back below, so the currentChanged signal that
    // setCurrentIndex emits does not run the check a second time.
    if (m_reverting)
        return;
    const int left = m_current;
    if (left >= 0 && left < int(m_pages.size()) && !m_pages[left]->OnKillActive()) {
        // The page keeps the focus in its field until it is mended.
        QWidget* field = QApplication::focusWidget();
        m_reverting = true;
        m_tabs->setCurrentIndex(left);
        m_reverting = false;
        if (field)
            field->setFocus();
        return;
    }
    m_current = index;
}

bool CMyPropertySheet::ApplyPages()
{
    if (!CheckCurrentPage())
        return false;
    TakeSettingsWriteFailure(); // an earlier one was someone else's to tell
    // Pages never shown were never filled from the settings, so they are skipped rather than
    // writing untouched fields over the stored values.
    for (CPropertyPage* page : m_pages)
        if (page->wasShown())
            page->OnApply();
    // The name-day page is not in m_pages, and its apply step runs whether or not it was shown.
    if (m_fetes)
        m_fetes->OnApply();
    TellSettingsNotSaved(m_platform, this);
    m_apply->setEnabled(false);
    emit Applied();
    return true;
}

void CMyPropertySheet::OnOk()
{
    if (ApplyPages())
        accept();
}

void CMyPropertySheet::OnApplyNow()
{
    ApplyPages();
}

void RunPropertySheet(Platform& platform, QWidget* owner, const std::function<void()>& applied)
{
    // Tray clicks are ignored until exec returns, which happens only once the modal sheet has
    // closed.
    g_trayEnabled = false;
    CMyPropertySheet sheet(platform, owner);
    if (applied)
        QObject::connect(&sheet, &CMyPropertySheet::Applied, &sheet, applied);
    sheet.exec();
    g_trayEnabled = true;
}
