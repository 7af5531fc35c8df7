/*
 * Lists seven day rows, selects each one whose matching global (Lundi to Dimanche) is non-zero,
 * and on apply writes the selection back to both those globals and the settings store. Any
 * selection change marks the page modified. OnApply does nothing unless the page was shown.
 */
#include "gui/properties/CTempsPartiel.h"

#include "core/Globals.h"
#include "res/Strings.h"
#include "settings/SettingsStore.h"

#include <QListWidget>

namespace {

const SettingId kDays[7] = {SettingId::Lundi, SettingId::Mardi, SettingId::Mercredi, SettingId::Jeudi,
                            SettingId::Vendredi, SettingId::Samedi, SettingId::Dimanche};

}   // namespace

CTempsPartiel::CTempsPartiel(Platform& platform, QWidget* parent) : CPropertyPage(platform, IDD, parent)
{
    m_list = control<QListWidget>(IDC_DAYS);
}

void CTempsPartiel::OnInitDialog()
{
    if (!m_list)
        return;
    // Row i takes string 32862 + i, so row i lines up with index i of variables and kDays, which
    // share one order.
    for (int i = 0; i < 7; ++i)
        m_list->addItem(QString::fromStdString(LoadString(32862 + i)));
    int* const variables[7] = {&Lundi, &Mardi, &Mercredi, &Jeudi, &Vendredi, &Samedi, &Dimanche};
    for (int i = 0; i < 7; ++i)
        m_list->item(i)->setSelected(*variables[i] != 0);
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { emit SetModified(true); });
}

bool CTempsPartiel::OnApply()
{
    if (!wasShown() || !m_list)
        return true;
    // Every day is reset to 0 first, so a day the user deselected ends at 0.
    for (SettingId day : kDays) {
        SetSettingVariable(Setting(day), 0);
        WriteSetting(m_platform, day, 0);
    }
    // The count check keeps a list with fewer than seven rows from indexing past its end.
    for (int i = 0; i < 7 && i < m_list->count(); ++i) {
        if (m_list->item(i)->isSelected()) {
            SetSettingVariable(Setting(kDays[i]), 1);
            WriteSetting(m_platform, kDays[i], 1);
        }
    }
    UpdatePartTimeDays();
    return true;
}
