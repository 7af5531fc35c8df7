// The Franc/Euro converter as the user types into it, in French and in English.
#include "core/Globals.h"
#include "gui/converter/CConvert.h"
#include "platform/Profile.h"
#include "platform/fake/FakePlatform.h"
#include "res/ResourceModule.h"
#include "settings/SettingsTable.h"

#include "../support/ClickWhereDrawn.h"
#include "../support/WindowFixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Each test runs once per language. SetUp's locale decides the decimal mark the converter reads
// and writes, and TearDown sets the C locale back so later suites do not inherit it.
class ConverterTest : public LanguageWindowFixture {
protected:
    void SetUp() override
    {
        LanguageWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        // With this login and no Sablo.ini, one euro gives 6,56 francs, as the Belgian-rate table
        // below shows, so the other tests expect that rate.
        platform.setLoginName("alice");
        QLocale::setDefault(QLocale(english ? QLocale::English : QLocale::French,
                                    english ? QLocale::UnitedStates : QLocale::France));
        mark = english ? "." : ",";
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        LanguageWindowFixture::TearDown();
    }
    // Turns every ',' of an expected text into the locale's mark, so one table serves both
    // languages: M("1,52") is "1.52" in English and stays "1,52" in French.
    QString M(const char* text) const { return QString::fromUtf8(text).replace(u',', mark); }

    // Clicks into the field where it is drawn, empties it and types the text.
    static void Type(QLineEdit* field, const QString& text)
    {
        // Clicking where the field is drawn gives it the focus the way a user would. Selecting all
        // and deleting then starts each case from an empty field. keyClicks sends one key at a
        // time, so the converter reacts after each character.
        ClickWhereDrawn(field);
        ASSERT_TRUE(field->hasFocus());
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }

    QString mark;
};

TEST_P(ConverterTest, OpensAboveEverythingWithTheEuroFieldFocused)
{
    CConvert dialog(platform);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(dialog.windowTitle(), english ? QStringLiteral("Sablo : Euro converter")
                                            : QStringLiteral("Sablo : Convertisseur Euro"));
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_TRUE(dialog.euroField() && dialog.francField());
    EXPECT_TRUE(dialog.euroField()->hasFocus());
    EXPECT_TRUE(dialog.francField()->text().isEmpty());
    EXPECT_TRUE(dialog.euroField()->text().isEmpty());
    // Both labels show their whole text.
    for (QLabel* label : dialog.findChildren<QLabel*>())
        EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
}

// Each field converts into the other as it is typed into, key by key; what is not an amount
// says "Saisie non valide" at each key and changes nothing.
TEST_P(ConverterTest, ConvertsBothWaysAsTyped)
{
    // One typing in one field. shown and other go through M; caret is the cursor position after
    // the last key.
    struct Case {
        bool franc;          // typed into the franc field
        const char* typed;   // ',' stands for the locale's mark
        const char* shown;   // the edited field afterwards
        int caret;
        const char* other;
        int messages;        // "Saisie non valide", once per key that made the text wrong
    };
    // 1e3 euros giving 6559,57 francs sets the rate these rows round with. "3x" converts at the
    // "3", which gives 19,68, and the "x" raises the one message while the other field keeps
    // 19,68. "0x10" gives 0 and then one message for each of x, 1 and 0. "1e" empties the other
    // field without any message.
    const Case cases[] = {
        {true, "10", "10", 2, "1,52", 0},
        {false, "1", "1", 1, "6,56", 0},
        {false, "1.5", "1,5", 3, "9,84", 0},
        {false, "1,5", "1,5", 3, "9,84", 0},
        {true, "0", "0", 1, "0", 0},
        {false, "0,", "0,", 2, "0", 0},
        {true, "-20", "-20", 3, "-3,05", 0},
        {false, "1e3", "1e3", 3, "6559,57", 0},
        {true, "2,5E2", "2,5E2", 5, "38,11", 0},
        {false, "1e", "1e", 2, "", 0},
        {false, "abc", "abc", 3, "", 3},
        {false, "3x", "3x", 2, "19,68", 1},
        {true, "0x10", "0x10", 4, "0", 3},
        {false, "inf", "inf", 3, "", 3},
    };
    CConvert dialog(platform);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Clears the messages left by the previous case, so each count is for this typing alone.
        platform.forgetMessages();
        QLineEdit* edited = c.franc ? dialog.francField() : dialog.euroField();
        QLineEdit* other = c.franc ? dialog.euroField() : dialog.francField();
        QString typed = QString::fromUtf8(c.typed);
        // In English "1.5" already uses the locale's mark, so the comma is typed instead. Its
        // expected display, M("1,5"), is "1.5": the field rewrites the other mark into the
        // locale's one.
        if (english && typed == QStringLiteral("1.5"))
            typed = QStringLiteral("1,5");   // the other mark is read as well
        Type(edited, typed);
        // A refused text stays exactly as typed and is not rewritten, so it is compared raw rather
        // than through M.
        EXPECT_EQ(edited->text(), c.messages ? typed : M(c.shown));
        EXPECT_EQ(edited->cursorPosition(), c.caret);
        EXPECT_EQ(other->text(), M(c.other));
        // The count is an assertion so the loop below only checks the texts of the expected number
        // of messages.
        ASSERT_EQ(platform.messages().size(), size_t(c.messages));
        for (const auto& m : platform.messages()) {
            EXPECT_EQ(m.text, english ? "Invalid entry" : "Saisie non valide");
            EXPECT_EQ(m.caption, "Sablo");
            EXPECT_EQ(m.style, unsigned(MB_OK | MB_ICONEXCLAMATION));
        }
    }
    // A screenshot is saved only when this environment variable names a folder.
    if (const QString artefacts = qEnvironmentVariable("SABLO_ARTEFACTS"); !artefacts.isEmpty())
        dialog.grab().save(artefacts + (english ? "/converter-en.png" : "/converter-fr.png"));
}

TEST_P(ConverterTest, EmptyingOneFieldEmptiesTheOther)
{
    CConvert dialog(platform);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    Type(dialog.euroField(), QStringLiteral("12"));
    ASSERT_FALSE(dialog.francField()->text().isEmpty());
    // Two Backspaces remove "12". The franc field then becomes empty, not "0".
    QTest::keyClick(dialog.euroField(), Qt::Key_Backspace);
    QTest::keyClick(dialog.euroField(), Qt::Key_Backspace);
    EXPECT_TRUE(dialog.euroField()->text().isEmpty());
    EXPECT_TRUE(dialog.francField()->text().isEmpty());
}

TEST_P(ConverterTest, MoreThanOneSeparatorIsRefusedAndChangesNothing)
{
    CConvert dialog(platform);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    Type(dialog.francField(), QStringLiteral("1,2"));
    const QString euros = dialog.euroField()->text();
    ASSERT_EQ(euros, M("0,18"));
    // In English this gives "1.2.3". In French it gives "1,2.3", where the dot is the other mark
    // and is still read as a second separator.
    QTest::keyClicks(dialog.francField(), QStringLiteral(".3"));
    ASSERT_EQ(platform.messages().size(), 2u);   // at the second mark, and again at the "3"
    EXPECT_EQ(platform.messages()[0].text, english ? "Invalid entry" : "Saisie non valide");
    EXPECT_EQ(platform.messages()[0].caption, "Sablo");
    EXPECT_EQ(platform.messages()[0].style, unsigned(MB_OK | MB_ICONEXCLAMATION));
    // The field keeps what the user typed; the other field its last amount.
    EXPECT_EQ(dialog.francField()->text(), M("1,2") + QStringLiteral(".3"));
    EXPECT_EQ(dialog.euroField()->text(), euros);
}

// Without a file, the login picks the rate. A file with [Multi] X=1 gives 40,34 francs for any
// login, and X=0 gives 6,56.
TEST_P(ConverterTest, BelgianRateUnderTheSharedDataLocation)
{
    struct Case {
        const char* login;
        const char* multiX;   // [Multi] X, or null for no file
        const char* francs;
    };
    const Case cases[] = {
        {"alice", nullptr, "6,56"},
        {"dored.jean", nullptr, "40,34"},
        {"alice", "1", "40,34"},
        {"alice", "0", "6,56"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.login) + " X=" + (c.multiX ? c.multiX : "none"));
        platform.setLoginName(c.login);
        // The previous case's file is removed so a case without a file really has none.
        QFile::remove(dir.path() + "/Sablo.ini");
        if (c.multiX) {
            QFile ini(dir.path() + "/Sablo.ini");
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write(QByteArray("[Multi]\nX=") + c.multiX + "\n");
        }
        // Drops the cached profile so this case's file, or its absence, is read again.
        ClearProfileCache();
        CConvert dialog(platform);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        Type(dialog.euroField(), QStringLiteral("1"));
        EXPECT_EQ(dialog.francField()->text(), M(c.francs));
    }
}

TEST_P(ConverterTest, EnterAndEscapeClose)
{
    // A new dialog is built for each key. Both keys are typed in the euro field: Return must
    // accept and Escape reject, and both must close the window.
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        CConvert dialog(platform);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClick(dialog.euroField(), Qt::Key(key));
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), key == Qt::Key_Return ? QDialog::Accepted : QDialog::Rejected);
    }
}

// The suite runs French first (false), then English (true), and each run is named after its
// language.
INSTANTIATE_TEST_SUITE_P(Languages, ConverterTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "English" : "French"; });

}   // namespace
