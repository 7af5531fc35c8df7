#pragma once
// The pause dialog: pause with or without a reminder every few hours, and the pause command
// of the tray menu that runs it or lifts the pause.

#include "gui/widgets/ResourceDialog.h"

class Platform;
class QLineEdit;
class QRadioButton;
class UpDownControl;

class CPause : public ResourceDialog {
    Q_OBJECT
public:
    enum { IDD = 282, IDC_WITHOUT_REMINDER = 1114, IDC_WITH_REMINDER = 1115, IDC_HOURS = 1116,
           IDC_HOURS_SPIN = 1117 };
    enum { kLowestHours = 1, kHighestHours = 24 };

    explicit CPause(Platform& platform, QWidget* parent = nullptr);

    // The hour count, as last validated (initially 1).
    int hours() const { return m_hours; }

    // OK: validates the hour field (a message and the focus back to the field when it does
    // not hold a whole number from 1 to 24), sets the reminder and closes with a non-zero result.
    void OnOK();

private:
    bool ReadHours();

    Platform& m_platform;
    int m_hours = 1;
    QLineEdit* m_hoursEdit = nullptr;
    UpDownControl* m_spin = nullptr;
    QRadioButton* m_without = nullptr;
    QRadioButton* m_with = nullptr;
};

// The pause command: lifts the pause when paused, else runs CPause and pauses on OK.
void PauseCommand(Platform& platform, QWidget* owner);
