/*
 * Swaps Qt's own translator for one matching the resource language. The previous translator is
 * always removed first, English installs none, and a load that fails leaves no Qt translation
 * installed.
 */
#include "res/QtTranslations.h"

#include "res/ResourceModule.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

bool InstallQtTranslations(const std::string& language)
{
    // Keeps the installed translator alive between calls so the next call can remove it; it must
    // outlive its installation.
    static std::unique_ptr<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    const std::string lang = language.empty() ? ResourceLanguage() : language;
    if (lang == "en")
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + QString::fromStdString(lang),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}
