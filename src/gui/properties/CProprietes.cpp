/*
 * Runs the general settings page. The constructor wires each control to a handler; OnInitDialog
 * fills the boxes and fields from the program's globals on first show; OnApply copies the boxes
 * back into the globals and writes every value to the settings file. The chime handlers keep the
 * three chime boxes nested. The minutes field is range-checked by UpdateData only while it is
 * enabled, and m_repeatMinutes carries the last accepted value from the field to the apply step.
 */
#include "gui/properties/CProprietes.h"

#include "core/AppPaths.h"
#include "core/Globals.h"
#include "gui/widgets/NumberField.h"
#include "gui/widgets/UpDownControl.h"
#include "platform/Platform.h"
#include "res/Strings.h"
#include "settings/Autostart.h"
#include "settings/SettingsStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>

namespace {

// The choosers' filters (in the platform's syntax) and default suffixes.
constexpr const char* kSoundFilter = "Wav Files (*.Wav)";
constexpr const char* kBackupFilter = "Wav Files (*.Bak)";

}   // namespace

CProprietes::CProprietes(Platform& platform, QWidget* parent) : CPropertyPage(platform, IDD, parent)
{
    m_minutes = control<QLineEdit>(IDC_MINUTES);
    // Controls missing from the template are skipped, and each handler is any callable, connected
    // as it is.
    const auto onClick = [this](int id, auto handler) {
        if (auto* b = control<QAbstractButton>(id))
            connect(b, &QAbstractButton::clicked, this, handler);
    };
    onClick(IDC_HOUR, [this] { OnHour(); });
    onClick(IDC_HALF, [this] { OnHalf(); });
    onClick(IDC_QUARTER, [this] { OnQuarter(); });
    onClick(IDC_REPEAT, [this] { OnRepeat(); });
    onClick(IDC_ALARM, [this] { emit SetModified(true); });
    onClick(IDC_ANIMATED, [this] { emit SetModified(true); });
    onClick(IDC_AUTOSTART, [this] { emit SetModified(true); });
    onClick(IDC_PLAY_ALARM, [this] { Play(alarmSoundPath); });
    onClick(IDC_PLAY_CHIME, [this] { Play(chimeSoundPath); });
    onClick(IDC_CHOOSE_ALARM, [this] { OnChooseSound(true); });
    onClick(IDC_CHOOSE_CHIME, [this] { OnChooseSound(false); });
    onClick(IDC_CHOOSE_BACKUP, [this] { OnChooseBackup(); });
    onClick(IDC_COLOUR, [this] { OnColour(); });
    // textEdited fires only for the user's typing, not for ShowValues' setText, so refilling the
    // field does not mark the page modified.
    if (m_minutes)
        connect(m_minutes, &QLineEdit::textEdited, this, [this] { emit SetModified(true); });
    // The arrows change the minutes as typing does.
    if (auto* spin = control<UpDownControl>(IDC_SPIN))
        connect(spin, &UpDownControl::positionChanged, this, [this] { emit SetModified(true); });
    // The play buttons' caption "I>" is a picture of a key, no words a screen reader could say.
    const bool english = IsEnglishResources();
    if (QWidget* play = control(IDC_PLAY_ALARM))
        play->setAccessibleName(english ? QStringLiteral("Play the alarm sound") : QStringLiteral("Écouter le son d'alarme"));
    if (QWidget* play = control(IDC_PLAY_CHIME))
        play->setAccessibleName(english ? QStringLiteral("Play the chime") : QStringLiteral("Écouter le carillon"));
}

bool CProprietes::Checked(int id) const
{
    auto* b = control<QCheckBox>(id);
    // A box missing from the template reads as unchecked.
    return b && b->isChecked();
}

void CProprietes::SetChecked(int id, bool on)
{
    if (auto* b = control<QCheckBox>(id))
        b->setChecked(on);
}

void CProprietes::OnInitDialog()
{
    SetChecked(IDC_ALARM, AlarmeSonore != 0);
    SetChecked(IDC_REPEAT, RepeteAlarme != 0);
    // The count is kept even while repeating is off, so ticking the box later shows the last
    // stored value.
    m_repeatMinutes = NbRepetition;
    if (m_minutes && RepeteAlarme == 0)
        m_minutes->setEnabled(false);
    SetChecked(IDC_ANIMATED, IconeAnimee != 0);
    SetChecked(IDC_HOUR, SonnerieHeure != 0);
    SetChecked(IDC_HALF, DemiHeure != 0);
    SetChecked(IDC_QUARTER, QuartHeure != 0);
    ShowName(IDC_ALARM_NAME, alarmSoundName, alarmSoundPath);
    ShowName(IDC_CHIME_NAME, chimeSoundName, chimeSoundPath);
    if (SharedDataLocation(m_platform)) {
        // The backup goes to the shared location: no choice here; the name keeps its placeholder.
        if (QWidget* w = control(IDC_BACKUP_NAME))
            w->setEnabled(false);
        // With a shared data location both backup controls are greyed, so OnChooseBackup cannot be
        // reached from the page.
        if (QWidget* w = control(IDC_CHOOSE_BACKUP))
            w->setEnabled(false);
    } else {
        ShowName(IDC_BACKUP_NAME, backupFileName, backupFilePath);
    }
    SetChecked(IDC_AUTOSTART, AutostartEnabled(m_platform));
    ShowValues();
}

void CProprietes::ShowValues()
{
    if (m_minutes)
        m_minutes->setText(QString::number(m_repeatMinutes));
}

bool CProprietes::UpdateData()
{
    if (!m_minutes)
        return true;
    // The minutes are used only while the alarm repeats: a greyed field is not checked,
    // so that a stored value out of range cannot lock the sheet.
    if (!m_minutes->isEnabled())
        return true;
    // The bounds passed are 1 and 90. When no value comes back, m_repeatMinutes is left as it was.
    const std::optional<int> minutes = ReadNumberField(m_platform, *m_minutes, 1, 90, this);
    if (!minutes)
        return false;
    m_repeatMinutes = *minutes;
    return true;
}

bool CProprietes::OnKillActive()
{
    return UpdateData();
}

void CProprietes::OnHour()
{
    // The three boxes stay nested, quarter implying half implying hour. Unticking the hour clears
    // both of the others.
    if (!Checked(IDC_HOUR)) {
        SetChecked(IDC_HALF, false);
        SetChecked(IDC_QUARTER, false);
    }
    UpdateData();
    emit SetModified(true);
}

void CProprietes::OnHalf()
{
    // Ticking half also ticks the hour. Unticking it clears the quarter, which cannot stand
    // without it.
    if (Checked(IDC_HALF))
        SetChecked(IDC_HOUR, true);
    else
        SetChecked(IDC_QUARTER, false);
    UpdateData();
    emit SetModified(true);
}

void CProprietes::OnQuarter()
{
    // Ticking the quarter ticks both coarser boxes; unticking it leaves them as they are.
    if (Checked(IDC_QUARTER)) {
        SetChecked(IDC_HOUR, true);
        SetChecked(IDC_HALF, true);
    }
    UpdateData();
    emit SetModified(true);
}

void CProprietes::OnRepeat()
{
    const bool on = Checked(IDC_REPEAT);
    // The field is enabled or greyed before UpdateData runs, so turning repeat off skips the
    // check. With "200" typed and the box unticked, nothing is read, and ShowValues puts back the
    // last accepted count.
    if (m_minutes)
        m_minutes->setEnabled(on);
    UpdateData();
    RepeteAlarme = on ? 1 : 0;
    ShowValues();
    emit SetModified(true);
}

void CProprietes::Play(const std::string& path)
{
    // Playback blocks the event loop, so the wait cursor is set before it and must be restored
    // after, one restore for each set.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_platform.playSoundBlocking(path);
    QApplication::restoreOverrideCursor();
}

void CProprietes::ShowName(int id, const std::string& name, const std::string& path)
{
    auto* label = control<QLabel>(id);
    if (!label)
        return;
    // A name longer than its field ends in "…"; the whole path shows on hovering it.
    const QString text = QString::fromStdString(name);
    // ElideMiddle keeps the start and the end of the name, cut to the label's content width at the
    // time of the call.
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideMiddle, label->contentsRect().width()));
    label->setToolTip(path.empty() ? QString() : QString::fromStdString(path));
}

void CProprietes::OnChooseSound(bool alarm)
{
    // These references are bound to the alarm's or the chime's globals by the flag, and writing
    // through them is what changes the sound in memory.
    std::string& path = alarm ? alarmSoundPath : chimeSoundPath;
    std::string& name = alarm ? alarmSoundName : chimeSoundName;
    const std::optional<std::string> chosen =
        m_platform.chooseOpenFile(this, kSoundFilter, "Wav", SoundChooserFolder(m_platform, path));
    if (!chosen)
        return;   // Cancel keeps the current sound
    path = *chosen;
    name = ChosenFileName(path);
    ShowName(alarm ? IDC_ALARM_NAME : IDC_CHIME_NAME, name, path);
    Play(path);
    UpdateData();
    emit SetModified(true);
}

void CProprietes::OnChooseBackup()
{
    // The backup file is written at the next start: a new name may be typed.
    const std::optional<std::string> chosen =
        m_platform.chooseOpenFile(this, kBackupFilter, "Bak", BackupChooserFolder(m_platform, false), false);
    if (!chosen)
        return;   // Cancel keeps the current file
    backupFilePath = *chosen;
    backupFileName = ChosenFileName(backupFilePath);
    ShowName(IDC_BACKUP_NAME, backupFileName, backupFilePath);
    UpdateData();
    emit SetModified(true);
}

void CProprietes::OnColour()
{
    const std::optional<unsigned> colour = m_platform.chooseColour(this, noteColour);
    if (!colour)
        return;   // Cancel keeps the current colour
    noteColour = *colour;
    emit SetModified(true);
}

void CProprietes::ApplyStartAtLogin()
{
    const FileWriteResult result = SetAutostart(m_platform, Checked(IDC_AUTOSTART));
    if (result.ok())
        return;
    // The message joins the formatted text, the entry's path and the system's description of the
    // error code, for example "Permission denied" for EACCES.
    m_platform.messageBox(FormatString(61734, AutostartEntryPath(m_platform)) + "\n(" + std::strerror(result.error) + ")",
                          "Sablo", MB_OK | MB_ICONEXCLAMATION, this);
    // The box shows what the desktop will do.
    SetChecked(IDC_AUTOSTART, AutostartEnabled(m_platform));
}

bool CProprietes::OnApply()
{
    // An unshown page's boxes were never filled from the globals, so it returns without writing
    // anything.
    if (!wasShown())
        return true;
    // All boxes are read before anything is stored, so the globals and the file get the same
    // snapshot.
    const bool alarm = Checked(IDC_ALARM), repeat = Checked(IDC_REPEAT), hour = Checked(IDC_HOUR),
               half = Checked(IDC_HALF), quarter = Checked(IDC_QUARTER), animated = Checked(IDC_ANIMATED);
    AlarmeSonore = alarm;
    IconeAnimee = animated;
    SonnerieHeure = hour;
    DemiHeure = half;
    QuartHeure = quarter;
    const Platform& p = m_platform;
    WriteSetting(p, SettingId::AlarmeSonore, alarm ? 1 : 0);
    if (repeat) {
        WriteSetting(p, SettingId::RepeteAlarme, 1);
        // With repeat off, the count is neither copied nor written, so the file and memory keep
        // the previous one.
        NbRepetition = m_repeatMinutes;
        WriteSetting(p, SettingId::NbRepetition, m_repeatMinutes);
    } else {
        WriteSetting(p, SettingId::RepeteAlarme, 0);
    }
    // Three steps, each overriding the earlier ones: the file always holds nested levels.
    if (hour) {
        WriteSetting(p, SettingId::SonnerieHeure, 1);
    } else {
        WriteSetting(p, SettingId::SonnerieHeure, 0);
        WriteSetting(p, SettingId::DemiHeure, 0);
        WriteSetting(p, SettingId::QuartHeure, 0);
    }
    if (half) {
        WriteSetting(p, SettingId::SonnerieHeure, 1);
        WriteSetting(p, SettingId::DemiHeure, 1);
    } else {
        WriteSetting(p, SettingId::DemiHeure, 0);
        WriteSetting(p, SettingId::QuartHeure, 0);
    }
    if (quarter) {
        WriteSetting(p, SettingId::SonnerieHeure, 1);
        WriteSetting(p, SettingId::DemiHeure, 1);
        WriteSetting(p, SettingId::QuartHeure, 1);
    } else {
        WriteSetting(p, SettingId::QuartHeure, 0);
    }
    WriteSetting(p, SettingId::IconeAnimee, animated ? 1 : 0);
    WriteSetting(p, SettingId::Carillon, chimeSoundPath);
    WriteSetting(p, SettingId::Alarme, alarmSoundPath);
    WriteSetting(p, SettingId::BackupFichier, backupFilePath);
    WriteSetting(p, SettingId::NoteColour, int(noteColour));
    // The autostart entry is handled last, after the settings. A failure there is reported inside
    // ApplyStartAtLogin without stopping the apply, which still returns true.
    ApplyStartAtLogin();
    return true;
}
