#pragma once
// The About page: the program's picture, its version and two lines about its maker.
// It holds no setting.

#include "gui/properties/CPropertyPage.h"

class BitmapButton;

class CAbout : public CPropertyPage {
    Q_OBJECT
public:
    enum { IDD = 199, IDC_ICON = 1041 };

    explicit CAbout(Platform& platform, QWidget* parent = nullptr);

    BitmapButton* m_IconAbout = nullptr;

protected:
    void OnInitDialog() override;
};
