#pragma once
// The part-time page: the days of the week on which the user works part-time.

#include "gui/properties/CPropertyPage.h"

class QListWidget;

class CTempsPartiel : public CPropertyPage {
    Q_OBJECT
public:
    enum { IDD = 259, IDC_DAYS = 1098 };

    explicit CTempsPartiel(Platform& platform, QWidget* parent = nullptr);

    QListWidget* days() const { return m_list; }
    // All seven keys "0", then the selected days "1"; memory follows.
    bool OnApply() override;

protected:
    void OnInitDialog() override;

private:
    QListWidget* m_list = nullptr;
};
