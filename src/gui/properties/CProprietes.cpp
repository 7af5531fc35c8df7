#include "gui/properties/CProprietes.h"

#include "core/Globals.h"
#include "platform/Platform.h"
#include "res/Strings.h"
#include "settings/SettingsStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <charconv>

CProprietes::CProprietes(Platform& platform, QWidget* parent) : CPropertyPage(platform, IDD, parent)
{
    m_minutes = control<QLineEdit>(IDC_MINUTES);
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
    onClick(IDC_PLAY_ALARM, [this] { Play(alarmSoundPath); });
    onClick(IDC_PLAY_CHIME, [this] { Play(chimeSoundPath); });
    onClick(IDC_CHOOSE_ALARM, [this] { OnChooseSound(true); });
    onClick(IDC_CHOOSE_CHIME, [this] { OnChooseSound(false); });
    onClick(IDC_CHOOSE_BACKUP, [this] { OnChooseBackup(); });
    onClick(IDC_COLOUR, [this] { OnColour(); });
    if (m_minutes)
        connect(m_minutes, &QLineEdit::textEdited, this, [this] { emit SetModified(true); });
}

bool CProprietes::Checked(int id) const
{
    auto* b = control<QCheckBox>(id);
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
    m_repeatMinutes = NbRepetition;
    if (m_minutes && RepeteAlarme == 0)
        m_minutes->setEnabled(false);
    SetChecked(IDC_ANIMATED, IconeAnimee != 0);
    SetChecked(IDC_HOUR, SonnerieHeure != 0);
    SetChecked(IDC_HALF, DemiHeure != 0);
    SetChecked(IDC_QUARTER, QuartHeure != 0);
    if (auto* l = control<QLabel>(IDC_ALARM_NAME))
        l->setText(QString::fromStdString(alarmSoundName));
    if (auto* l = control<QLabel>(IDC_CHIME_NAME))
        l->setText(QString::fromStdString(chimeSoundName));
    if (SharedDataLocation(m_platform)) {
        // The backup goes to the shared location: no choice here; the name keeps its placeholder.
        if (QWidget* w = control(IDC_BACKUP_NAME))
            w->setEnabled(false);
        if (QWidget* w = control(IDC_CHOOSE_BACKUP))
            w->setEnabled(false);
    } else if (auto* l = control<QLabel>(IDC_BACKUP_NAME)) {
        l->setText(QString::fromStdString(backupFileName));
    }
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
    const std::string text = m_minutes->text().trimmed().toStdString();
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    std::string message;
    if (text.empty() || ec == std::errc::invalid_argument || end != text.data() + text.size())
        message = LoadString(61712);
    else if (ec != std::errc() || value < 1 || value > 90)
        message = FormatString(61714, "1", "90");
    if (!message.empty()) {
        m_platform.messageBox(message, "Sablo", MB_OK | MB_ICONEXCLAMATION, this);
        m_minutes->setFocus();
        m_minutes->selectAll();
        return false;
    }
    m_repeatMinutes = int(value);
    return true;
}

bool CProprietes::OnKillActive()
{
    return UpdateData();
}

void CProprietes::OnHour()
{
    if (!Checked(IDC_HOUR)) {
        SetChecked(IDC_HALF, false);
        SetChecked(IDC_QUARTER, false);
    }
    UpdateData();
    emit SetModified(true);
}

void CProprietes::OnHalf()
{
    if (Checked(IDC_HALF))
        SetChecked(IDC_HOUR, true);
    else
        SetChecked(IDC_QUARTER, false);
    UpdateData();
    emit SetModified(true);
}

void CProprietes::OnQuarter()
{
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
    if (m_minutes)
        m_minutes->setEnabled(on);
    UpdateData();
    RepeteAlarme = on ? 1 : 0;
    ShowValues();
    emit SetModified(true);
}

void CProprietes::Play(const std::string& path)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_platform.playSoundBlocking(path);
    QApplication::restoreOverrideCursor();
}

std::string CProprietes::ChosenName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

void CProprietes::OnChooseSound(bool alarm)
{
    // As designed, Cancel gives an empty choice, which replaces the current one.
    const std::string path = ChooseFile("Wav Files (*.Wav)|*.Wav|", "Wav").value_or(std::string());
    const std::string name = ChosenName(path);
    if (alarm) {
        alarmSoundPath = path;
        alarmSoundName = name;
    } else {
        chimeSoundPath = path;
        chimeSoundName = name;
    }
    if (auto* l = control<QLabel>(alarm ? IDC_ALARM_NAME : IDC_CHIME_NAME))
        l->setText(QString::fromStdString(name));
    Play(path);
    UpdateData();
    emit SetModified(true);
}

void CProprietes::OnChooseBackup()
{
    const std::string path = ChooseFile("Wav Files (*.Bak)|*.Bak|", "Bak").value_or(std::string());
    backupFilePath = path;
    backupFileName = ChosenName(path);
    if (auto* l = control<QLabel>(IDC_BACKUP_NAME))
        l->setText(QString::fromStdString(backupFileName));
    UpdateData();
    emit SetModified(true);
}

void CProprietes::OnColour()
{
    if (const std::optional<unsigned> colour = ChooseColour(noteColour))
        noteColour = *colour;
    emit SetModified(true);
}

std::optional<std::string> CProprietes::ChooseFile(const std::string& filter, const std::string& defaultSuffix)
{
    (void)filter;
    (void)defaultSuffix;
    return std::nullopt;
}

std::optional<unsigned> CProprietes::ChooseColour(unsigned colour)
{
    (void)colour;
    return std::nullopt;
}

bool CProprietes::OnApply()
{
    if (!wasShown())
        return true;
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
    return true;
}
