#pragma once
// The Internet page: the mail address and the web text that the tray's Ctrl+click and
// Shift+click copy, and three buttons to the program's site, its download and its author.

#include "gui/properties/CPropertyPage.h"

class QLineEdit;

class CPropInternet : public CPropertyPage {
    Q_OBJECT
public:
    enum { IDD = 246, IDC_EMAIL = 1067, IDC_WEB = 1068, IDC_SITE = 1090, IDC_DOWNLOAD = 1091, IDC_MAIL = 1092 };
    static constexpr const char* kAuthorMail = "mailto:sablo@vantor.fr";

    explicit CPropInternet(Platform& platform, QWidget* parent = nullptr);

    bool OnApply() override;

protected:
    void OnInitDialog() override;

private:
    QLineEdit* m_email = nullptr;
    QLineEdit* m_web = nullptr;
};
