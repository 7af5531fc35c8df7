#include "alarm/Chime.h"

#include "core/Globals.h"
#include "platform/Platform.h"
#include "res/Strings.h"

#include <QString>

#include <ctime>

namespace {

constexpr int kTrayCycle[6] = {159, 158, 283, 196, 128, 195};
constexpr int kPreviewCycle[6] = {159, 158, 283, 196, 128, 168};

int ChooseIcon(int& frameCounter, const int (&cycle)[6])
{
    if (g_paused)
        return IconPaused;
    if (IconeAnimee != 0) {
        ++frameCounter;
        // The counter runs all day; keep it in the cycle so that it never overflows.
        frameCounter %= 6;
        return cycle[frameCounter];
    }
    return IconFixed;
}

} // namespace

int ChimesDue(int minute, int second)
{
    if (second != 0 && second != 1)
        return 0;
    int count = 0;
    if (SonnerieHeure != 0 && minute == 0)
        ++count;
    if (DemiHeure != 0 && minute % 30 == 0)
        ++count;
    if (QuartHeure != 0 && minute % 15 == 0)
        ++count;
    return count;
}

int NextTrayIcon()
{
    return ChooseIcon(g_iconFrame, kTrayCycle);
}

int NextPreviewIcon(int& frameCounter)
{
    return ChooseIcon(frameCounter, kPreviewCycle);
}

std::string ChimeTrayTip(Platform::TrayKind tray)
{
    if (tray == Platform::TrayKind::StatusNotifier)
        return IsEnglishResources() ? "Sablo\nMenu : click or right-click\nCreate Note : middle-click"
                                    : "Sablo\nMenu : clic ou clic-droit\nCréer Note : clic-milieu";
    return QString::fromStdString(LoadString(32858)).left(63).toStdString();
}

void ChimeTick(Platform& platform)
{
    const std::time_t now = platform.now();
    std::tm local{};
    localtime_r(&now, &local);
    const int chimes = ChimesDue(local.tm_min, local.tm_sec);
    for (int i = 0; i < chimes; ++i) {
        if (!platform.playSoundBlocking(chimeSoundPath))
            platform.beep();
    }

    RefreshTrayIcon(platform);
}

void RefreshTrayIcon(Platform& platform)
{
    const int icon = NextTrayIcon();
    // Only a change is sent: the tray host redraws on every modify. A refused modify leaves
    // g_trayIcon as it was, so the next tick tries again.
    if (icon != g_trayIcon && platform.trayModify(icon, ChimeTrayTip(platform.trayKind())))
        g_trayIcon = icon;
}
