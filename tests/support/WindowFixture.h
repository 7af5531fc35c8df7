#pragma once
// What a window test starts from: the process-wide state and the settings reset, the built-in
// (French) resources, and a fake platform whose program, settings and autostart folder live
// in a fresh temporary folder.

#include "core/Globals.h"
#include "platform/Profile.h"
#include "platform/fake/FakePlatform.h"
#include "res/ResourceModule.h"
#include "settings/SettingsTable.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QTemporaryDir>

#include <functional>

// The English module, as shipped beside the program.
inline bool LoadEnglishResources()
{
    return LoadResourceLibrary(SABLO_BIN_DIR "/en/res.dll");
}

// Runs check in French, then in English (the English module loaded), each under a trace; stops
// at the first fatal failure.
inline void InBothLanguages(const std::function<void(bool english)>& check)
{
    for (bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "French");
        if (english) {
            ASSERT_TRUE(LoadEnglishResources());
        }
        check(english);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

template <class Base = ::testing::Test>
class WindowFixtureOf : public Base {
protected:
    void SetUp() override
    {
        ResetGlobals();
        ResetSettings();
        ResetResourceModule();
        ClearProfileCache();
        ASSERT_TRUE(dir.isValid());
        platform.setProgramPath((dir.path() + "/Sablo").toStdString());
        platform.setWindowsDir(dir.path().toStdString());
        platform.setAutostartDir((dir.path() + "/autostart").toStdString());
    }
    void TearDown() override
    {
        ResetResourceModule();
        ResetGlobals();
        ResetSettings();
    }

    QTemporaryDir dir;
    FakePlatform platform;
};

using WindowFixture = WindowFixtureOf<>;

// The same in the language of the test's parameter: true for English.
class LanguageWindowFixture : public WindowFixtureOf<::testing::TestWithParam<bool>> {
protected:
    void SetUp() override
    {
        WindowFixtureOf::SetUp();
        if (HasFatalFailure())
            return;
        english = GetParam();
        if (english) {
            ASSERT_TRUE(LoadEnglishResources());
        }
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::system());
        WindowFixtureOf::TearDown();
    }

    // The user's desktop in the language of the test: its locale name, and the dates and times
    // Qt writes (until the test ends).
    void UseUserLanguage()
    {
        platform.setUserLocaleName(english ? "en_US.UTF-8" : "fr_FR.UTF-8");
        QLocale::setDefault(english ? QLocale(QLocale::English, QLocale::UnitedStates)
                                    : QLocale(QLocale::French, QLocale::France));
    }

    bool english = false;
};
