/*
 * Shows two text fields read from and written to the platform's registry under fixed names, and
 * wires three buttons that each open a fixed target through the shell.
 */
#include "gui/properties/CPropInternet.h"

#include "platform/Platform.h"
#include "res/Strings.h"

#include <QLineEdit>
#include <QPushButton>

CPropInternet::CPropInternet(Platform& platform, QWidget* parent) : CPropertyPage(platform, IDD, parent)
{
    m_email = control<QLineEdit>(IDC_EMAIL);
    m_web = control<QLineEdit>(IDC_WEB);
    // Each target is a callable run at click time, so its text is fetched anew on every click. A
    // button missing from the template gets no handler.
    const auto open = [this](int id, auto target) {
        if (auto* b = control<QPushButton>(id))
            connect(b, &QPushButton::clicked, this, [this, target] { m_platform.shellOpen(target()); });
    };
    open(IDC_SITE, [] { return LoadString(32859); });
    open(IDC_DOWNLOAD, [] { return LoadString(32860); });
    open(IDC_MAIL, [] { return std::string(kAuthorMail); });
}

void CPropInternet::OnInitDialog()
{
    // Up to the first zero byte, as the value is read.
    const auto read = [this](const char* value) {
        std::string text = m_platform.registryRead(value).value_or(std::string());
        // find gives npos when there is no zero byte, and substr then keeps everything; "abc\0xy"
        // shows as "abc".
        return QString::fromStdString(text.substr(0, text.find('\0')));
    };
    if (m_email) {
        m_email->setText(read("email"));
        // This is connected after setText, so filling the field does not mark the page modified.
        connect(m_email, &QLineEdit::textChanged, this, [this] { emit SetModified(true); });
    }
    if (m_web) {
        m_web->setText(read("Web"));
        connect(m_web, &QLineEdit::textChanged, this, [this] { emit SetModified(true); });
    }
}

bool CPropInternet::OnApply()
{
    if (!wasShown())
        return true;
    if (m_email)
        m_platform.registryWrite("email", m_email->text().toStdString());
    if (m_web)
        m_platform.registryWrite("Web", m_web->text().toStdString());
    return true;
}
