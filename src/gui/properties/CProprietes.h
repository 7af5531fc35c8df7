#pragma once
// The general page of the property sheet: alarm sound and its repetition, the chimes,
// the icon animation, the note colour, the backup file and the start at login.
//
// When changes take effect: the sound and backup choices, the colour and the repeat box
// act in memory at once; the other boxes and the minutes on OK or Apply; the file is
// written only on OK or Apply. Cancel restores nothing in memory. A chooser the user
// cancels changes nothing. The start-at-login box shows whether the desktop's autostart
// entry is there; OK or Apply writes or removes it.

#include "gui/properties/CPropertyPage.h"

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;

class CProprietes : public CPropertyPage {
    Q_OBJECT
public:
    enum {
        IDD = 107,
        IDC_ALARM = 1020, IDC_REPEAT = 1110, IDC_MINUTES = 1111, IDC_SPIN = 1109,
        IDC_CHOOSE_ALARM = 1047, IDC_ALARM_NAME = 1049, IDC_PLAY_ALARM = 1112,
        IDC_HOUR = 1040, IDC_HALF = 1041, IDC_QUARTER = 1043,
        IDC_CHOOSE_CHIME = 1046, IDC_CHIME_NAME = 1048, IDC_PLAY_CHIME = 1113,
        IDC_COLOUR = 1050, IDC_ANIMATED = 1021, IDC_CHOOSE_BACKUP = 1051, IDC_BACKUP_NAME = 1052,
        IDC_AUTOSTART = 1053,
    };

    explicit CProprietes(Platform& platform, QWidget* parent = nullptr);

    int repeatMinutes() const { return m_repeatMinutes; }

    bool OnKillActive() override;
    bool OnApply() override;

protected:
    void OnInitDialog() override;

private:
    // Reads the minutes field into repeatMinutes; false after the message when it fails.
    bool UpdateData();
    void ShowValues();
    bool Checked(int id) const;
    void SetChecked(int id, bool on);

    void OnHour();
    void OnHalf();
    void OnQuarter();
    void OnRepeat();
    void Play(const std::string& path);
    // A file's name in its field, the path as its tip.
    void ShowName(int id, const std::string& name, const std::string& path);
    void OnChooseSound(bool alarm);
    void OnChooseBackup();
    void OnColour();
    // Writes or removes the start-at-login entry as the box says; tells when it cannot.
    void ApplyStartAtLogin();

    int m_repeatMinutes = 5;
    QLineEdit* m_minutes = nullptr;
};
