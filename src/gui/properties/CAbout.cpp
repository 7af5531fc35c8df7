#include "gui/properties/CAbout.h"

#include "gui/widgets/BitmapButton.h"
#include "gui/widgets/Icons.h"
#include "platform/Platform.h"

CAbout::CAbout(Platform& platform, QWidget* parent) : CPropertyPage(platform, IDD, parent)
{
    m_IconAbout = control<BitmapButton>(IDC_ICON);
    // The program's picture loses its caption (a bitmap's name) once drawn: a screen reader
    // names it after the page.
    if (m_IconAbout)
        m_IconAbout->setAccessibleName(title());
}

void CAbout::OnInitDialog()
{
    // The picture is named after the button's caption, with "U" for its normal face; it is
    // the only face the resources hold, so every state draws it.
    const QString name = m_IconAbout ? m_IconAbout->text().toUpper() + u'U' : QString();
    if (!m_IconAbout || !m_IconAbout->loadBitmap(name)) {
        m_platform.messageBox("m_IconAbout", "Pb !", MB_OK, this);
        return;
    }
    m_IconAbout->setText(QString());
    m_IconAbout->resize(SabloBitmap(name).deviceIndependentSize().toSize());
}
