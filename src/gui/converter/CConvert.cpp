/*
 * Builds the converter from template 264. Each change the user types in one field goes through
 * OnChange to ConvertAmount, and the two texts it returns replace both fields. Enter accepts the
 * dialog, and RunConverter shows it modally with the tray switched off.
 */
#include "gui/converter/CConvert.h"

#include "accessories/FrancEuro.h"
#include "core/Globals.h"
#include "platform/Platform.h"
#include "res/Strings.h"
#include "settings/SettingsStore.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

CConvert::CConvert(Platform& platform, QWidget* parent) : ResourceDialog(IDD, parent), m_platform(platform)
{
    m_franc = control<QLineEdit>(IDC_FRANC);
    m_euro = control<QLineEdit>(IDC_EURO);
    // textEdited comes from the user's own changes only: the texts this window writes
    // never start the reverse conversion.
    if (m_franc)
        connect(m_franc, &QLineEdit::textEdited, this, [this] { OnChange(m_franc, m_euro, true); });
    // The euro field is typed in first: it takes the focus on opening, and Tab goes from it to the
    // franc field.
    if (m_euro) {
        connect(m_euro, &QLineEdit::textEdited, this, [this] { OnChange(m_euro, m_franc, false); });
        setTabOrder(m_euro, m_franc);
        m_euro->setFocus();
    }
}

void CConvert::keyPressEvent(QKeyEvent* event)
{
    // Without an OK button, Enter still closes the window as OK does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    ResourceDialog::keyPressEvent(event);
}

void CConvert::OnChange(QLineEdit* edited, QLineEdit* other, bool editedIsFranc)
{
    if (!edited || !other)
        return;
    // setText moves the caret to the end, so its position is read here and put back afterwards.
    // Typing in the middle of an amount then carries on where it was.
    const int caret = edited->cursorPosition();
    // The locale's decimal mark is passed on as a comma only when it is one, and any other mark
    // becomes a point. For example, a French locale gives ','.
    const QChar mark = QLocale().decimalPoint().front();
    const Conversion result = ConvertAmount(edited->text().toStdString(), editedIsFranc,
                                            SharedDataLocation(m_platform), mark == u',' ? ',' : '.');
    // An entry that ConvertAmount rejects leaves both fields as they were, after the warning.
    if (!result.valid) {
        m_platform.messageBox(IsEnglishResources() ? "Invalid entry" : "Saisie non valide", "Sablo",
                              MB_OK | MB_ICONEXCLAMATION, this);
        return;
    }
    other->setText(QString::fromStdString(result.other));
    edited->setText(QString::fromStdString(result.edited));
    if (!result.edited.empty())
        edited->setCursorPosition(caret);
}

void RunConverter(Platform& platform, QWidget* owner)
{
    g_trayEnabled = false;
    CConvert dialog(platform, owner);
    dialog.exec();
    g_trayEnabled = true;
}
