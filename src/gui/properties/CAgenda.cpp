/*
 * Edits the calendar server settings (address, user, password and sync minutes) and shows the last
 * sync outcome. OnInitDialog fills the fields from the globals, wires change tracking and
 * registers a finished handler on the current AgendaSync, which the destructor clears.
 * OnKillActive checks the minutes and the address. OnApply writes the settings and globals, hands
 * a new password to the desktop's secret store and tells the sync. OnSyncNow runs both before
 * starting a sync, and the finished handler enables its button again.
 */
#include "gui/properties/CAgenda.h"

#include "core/Globals.h"
#include "gui/widgets/NumberField.h"
#include "platform/Platform.h"
#include "res/Strings.h"
#include "settings/SettingsStore.h"
#include "sync/AgendaSync.h"
#include "sync/DavClient.h"
#include "sync/SecretStore.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>


CAgenda::CAgenda(Platform& platform, QWidget* parent) : CPropertyPage(platform, IDD, parent)
{
    m_address = control<QLineEdit>(IDC_ADDRESS);
    m_user = control<QLineEdit>(IDC_USER);
    m_password = control<QLineEdit>(IDC_PASSWORD);
    m_minutes = control<QLineEdit>(IDC_MINUTES);
    m_syncNow = control<QPushButton>(IDC_SYNC_NOW);
    m_last = control<QLabel>(IDC_LAST);
    if (m_syncNow)
        connect(m_syncNow, &QPushButton::clicked, this, &CAgenda::OnSyncNow);
}

CAgenda::~CAgenda()
{
    // The handler captures this, so it is cleared before the page goes away.
    if (AgendaSync* sync = AgendaSync::Current())
        sync->setFinishedHandler({});
}

void CAgenda::OnInitDialog()
{
    // m_filling keeps these setText calls from marking the page modified.
    m_filling = true;
    if (m_address)
        m_address->setText(QString::fromStdString(agendaAddress));
    if (m_user)
        m_user->setText(QString::fromStdString(agendaUser));
    if (m_minutes)
        m_minutes->setText(QString::number(agendaMinutes));
    m_filling = false;
    for (QLineEdit* field : {m_address, m_user, m_minutes})
        if (field)
            connect(field, &QLineEdit::textChanged, this, [this] {
                if (!m_filling)
                    emit SetModified(true);
            });
    // textEdited fires only on user input and not on setText, so a looked-up password never counts
    // as typed.
    if (m_password)
        connect(m_password, &QLineEdit::textEdited, this, [this] {
            m_passwordTyped = true;
            emit SetModified(true);
        });
    AgendaSync* sync = AgendaSync::Current();
    if (sync && m_password && !agendaAddress.empty()) {
        // The kept password, shown hidden once the desktop gives it.
        QPointer<CAgenda> self(this);
        // The answer arrives later through the callback. self turns null if the page is gone, and
        // a password typed in the meantime is not overwritten.
        sync->secrets().lookup(agendaAddress, agendaUser, [self](std::optional<std::string> password, std::string) {
            if (self && password && !self->m_passwordTyped) {
                self->m_filling = true;
                self->m_password->setText(QString::fromStdString(*password));
                self->m_filling = false;
            }
        });
    }
    if (sync)
        sync->setFinishedHandler([this] {
            ShowLast();
            if (m_syncNow)
                m_syncNow->setEnabled(true);
        });
    ShowLast();
}

void CAgenda::ShowLast()
{
    if (!m_last)
        return;
    AgendaSync* sync = AgendaSync::Current();
    m_last->setText(QString::fromStdString(sync ? sync->lastOutcomeText() : std::string()));
    // The server's words may be long (an address, a certificate): a tip, not a cut line.
    const auto last = sync ? sync->lastOutcome() : std::nullopt;
    // The tooltip carries the detail only for a failed outcome, and any other case clears it.
    m_last->setToolTip(last && !last->ok() ? QString::fromStdString(last->detail) : QString());
}

bool CAgenda::OnKillActive()
{
    // A page never shown has its fields neither checked nor written.
    if (!wasShown())
        return true;
    if (m_minutes) {
        // When ReadNumberField gives no value, the page stays active.
        const std::optional<int> minutes = ReadNumberField(m_platform, *m_minutes, 0, kMaxMinutes, this);
        if (!minutes)
            return false;
        m_minutesValue = *minutes;
    }
    if (m_address) {
        const std::string address = m_address->text().trimmed().toStdString();
        if (!address.empty()) {
            const std::string problem = DavUrlProblem(QUrl::fromUserInput(QString::fromStdString(address)));
            // An address without "://" is refused even when fromUserInput would accept it. For
            // example, "dav.example.org" becomes an http URL but is still rejected.
            if (!problem.empty() || address.find("://") == std::string::npos) {
                const bool en = IsEnglishResources();
                std::string message =
                    en ? "This address cannot be used for the calendar: " : "Cette adresse ne peut pas servir pour l'agenda : ";
                // A missing scheme is reported first. A problem mentioning "plain http" gets the
                // longer explanation about this machine, and any other problem text is appended as
                // it is.
                if (address.find("://") == std::string::npos)
                    message += en ? "it must begin with https:// (or http:// on this machine)."
                                  : "elle doit commencer par https:// (ou http:// sur cette machine).";
                else if (problem.find("plain http") != std::string::npos)
                    message += en ? "http:// sends the password unprotected; it is only accepted for this machine "
                                    "(127.0.0.1, localhost). Use https://."
                                  : "http:// envoie le mot de passe en clair ; il n'est accepté que pour cette "
                                    "machine (127.0.0.1, localhost). Utilisez https://.";
                else
                    message += problem;
                m_platform.messageBox(message, "Sablo", MB_OK | MB_ICONEXCLAMATION, this);
                m_address->setFocus();
                m_address->selectAll();
                return false;
            }
        }
    }
    return true;
}

bool CAgenda::OnApply()
{
    if (!wasShown())
        return true;
    // A missing field keeps the current global, so the setting is not erased.
    const std::string address = m_address ? m_address->text().trimmed().toStdString() : agendaAddress;
    const std::string user = m_user ? m_user->text().trimmed().toStdString() : agendaUser;
    // serverChanged decides below whether a password left in the field is stored again under the
    // new address or user.
    const bool serverChanged = address != agendaAddress || user != agendaUser;
    WriteSetting(m_platform, SettingId::AgendaAdresse, address);
    WriteSetting(m_platform, SettingId::AgendaUtilisateur, user);
    WriteSetting(m_platform, SettingId::AgendaMinutes, m_minutesValue);
    agendaAddress = address;
    agendaUser = user;
    agendaMinutes = m_minutesValue;
    AgendaSync* sync = AgendaSync::Current();
    if (!sync)
        return true;
    // The password is stored when it was typed, or when the address or user changed and the field
    // is not empty. An empty address stores nothing.
    if (m_password && !address.empty() && (m_passwordTyped || (serverChanged && !m_password->text().isEmpty()))) {
        // Kept by the desktop; this program's sync uses it at once.
        m_passwordTyped = false;
        const std::string password = m_password->text().toStdString();
        QPointer<CAgenda> self(this);
        Platform& platform = m_platform;
        // The store result arrives later, and only a failure shows a message, owned by the page if
        // it still exists.
        sync->secrets().store(address, user, password, [&platform, self](bool ok, std::string error) {
            if (ok)
                return;
            const bool en = IsEnglishResources();
            platform.messageBox((en ? "The password could not be kept in the desktop's keyring: "
                                    : "Le mot de passe n'a pas pu être gardé dans le trousseau du bureau : ") +
                                    error,
                                "Sablo", MB_OK | MB_ICONEXCLAMATION, self.data());
        });
        // The sync gets the new password at once, without waiting for the store to finish.
        sync->settingsChanged(password);
    } else {
        sync->settingsChanged();
    }
    return true;
}

void CAgenda::OnSyncNow()
{
    // The page is checked and saved first, so the sync uses what is on screen.
    if (!OnKillActive() || !OnApply())
        return;
    AgendaSync* sync = AgendaSync::Current();
    if (!sync || agendaAddress.empty()) {
        if (m_last)
            m_last->setText(QString::fromStdString(IsEnglishResources() ? "No server address."
                                                                          : "Aucune adresse de serveur."));
        return;
    }
    if (m_last)
        m_last->setText(QString::fromStdString(IsEnglishResources() ? "Syncing..." : "Synchronisation en cours..."));
    // The button stays disabled until the finished handler set in OnInitDialog enables it again.
    if (m_syncNow)
        m_syncNow->setEnabled(false);
    sync->syncNow();
}
