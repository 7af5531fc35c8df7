/*
 * Hands the help page, a web address or the calculator to the desktop through Platform. Each
 * function tries its platform call first and returns true when that succeeds. Otherwise it shows
 * one exclamation message box titled "Sablo" and owned by owner, worded in English or French
 * according to IsEnglishResources, and returns false.
 */
#include "accessories/DesktopPrograms.h"

#include "core/AppPaths.h"
#include "platform/Calculators.h"
#include "platform/Platform.h"
#include "res/Strings.h"

namespace {

void Tell(Platform& platform, const std::string& text, QObject* owner)
{
    platform.messageBox(text, "Sablo", MB_OK | MB_ICONEXCLAMATION, owner);
}

} // namespace

bool OpenHelpPage(Platform& platform, int context, QObject* owner)
{
    // The help system is tried first. Only when it fails is the page file looked up, so that the
    // message can name the page.
    if (platform.showHelp(context))
        return true;
    const bool english = IsEnglishResources();
    const std::string page = FindProgramFile(platform, "Sablo.html");
    // A missing page file and a page that no browser opened get different messages.
    if (!platform.fileExists(page))
        Tell(platform, english ? "The help page cannot be found:\n" + page
                               : "La page d'aide est introuvable :\n" + page, owner);
    else
        Tell(platform, english ? "No web browser could open the help page " + page + ".\nInstall a web browser to read it."
                               : "Aucun navigateur Web n'a pu ouvrir la page d'aide " + page + ".\nInstallez un navigateur Web pour la lire.",
             owner);
    return false;
}

bool OpenWebPage(Platform& platform, const std::string& address, QObject* owner)
{
    if (platform.shellOpen(address))
        return true;
    Tell(platform, IsEnglishResources() ? "No web browser could open " + address + ".\nInstall a web browser to visit it."
                                        : "Aucun navigateur Web n'a pu ouvrir " + address + ".\nInstallez un navigateur Web pour le visiter.",
         owner);
    return false;
}

bool StartCalculator(Platform& platform, QObject* owner)
{
    if (platform.startCalculatorOnTop())
        return true;
    std::string names;
    // Joins the calculator names with ", ": {"a", "b"} gives "a, b", with no separator before the
    // first name.
    for (const std::string& name : CalculatorPrograms())
        names += (names.empty() ? "" : ", ") + name;
    Tell(platform, IsEnglishResources() ? "No calculator is installed.\nInstall one of these: " + names + "."
                                        : "Aucune calculatrice n'est installée.\nInstallez l'une de celles-ci : " + names + ".",
         owner);
    return false;
}
