#pragma once
// The "Agenda" page: the calendar server the notes are synced with (its address, or a
// calendar's own), the user name and password there, every how many minutes, a button
// that syncs now, and the last sync's time and outcome. The password goes to the
// desktop's Secret Service, never to Sablo.ini.

#include "gui/properties/CPropertyPage.h"

class QLabel;
class QLineEdit;
class QPushButton;

class CAgenda : public CPropertyPage {
    Q_OBJECT
public:
    enum {
        IDD = 270, IDC_ADDRESS = 1201, IDC_USER = 1202, IDC_PASSWORD = 1203, IDC_MINUTES = 1204,
        IDC_SYNC_NOW = 1205, IDC_LAST = 1206
    };
    static constexpr int kMaxMinutes = 1440;

    explicit CAgenda(Platform& platform, QWidget* parent = nullptr);
    ~CAgenda() override;

    bool OnKillActive() override;
    bool OnApply() override;

protected:
    void OnInitDialog() override;

private:
    void OnSyncNow();
    void ShowLast();

    QLineEdit* m_address = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_minutes = nullptr;
    QPushButton* m_syncNow = nullptr;
    QLabel* m_last = nullptr;
    bool m_passwordTyped = false;
    bool m_filling = false;
    int m_minutesValue = 0;
};
