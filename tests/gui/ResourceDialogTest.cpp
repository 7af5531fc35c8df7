/*
 * Builds dialogs from resource templates and checks the widget each control becomes, where it is
 * placed, and how the special widgets behave. Each dialog is built with fixed base units, so pixel
 * places do not depend on the machine's font. The last test loads the English module and measures
 * the real font instead. The fixture resets the resource module after every test, so that load
 * does not carry over.
 */
#include "gui/widgets/BitmapButton.h"
#include "gui/widgets/DatePicker.h"
#include "gui/widgets/ResourceDialog.h"
#include "res/ResourceModule.h"
#include "gui/widgets/UpDownControl.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>

namespace {

// A dialog font of 6 x 13 pixels: one horizontal unit is 1.5 px, one vertical 1.625 px.
constexpr DialogBaseUnits kBase{6, 13};

// Each test may switch modules, so TearDown puts the built-in resources back for the next test.
class ResourceDialogTest : public ::testing::Test {
protected:
    void TearDown() override { ResetResourceModule(); }
};

TEST_F(ResourceDialogTest, NoteDialogKindsAndPlaces)
{
    // Passing kBase instead of measuring the font makes every expected pixel rectangle below
    // exact.
    ResourceDialog dlg(*FindDialog(137), nullptr, kBase);
    EXPECT_EQ(dlg.windowTitle(), "Note");
    // 250 x 1.5 = 375, and 201 x 1.625 = 326.625, which rounds to 327.
    EXPECT_EQ(dlg.size(), QSize(375, 327));   // 250 x 201 units
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
    // Unequal minimum and maximum sizes are how a resizable frame shows up; the pause dialog below
    // has them equal.
    EXPECT_NE(dlg.minimumSize(), dlg.maximumSize()) << "the note window is resizable";

    struct Expect {
        int id;
        const char* className;
        QRect place;
    } controls[] = {
        {1039, "BitmapButton", {0, 0, 21, 20}},
        {1040, "BitmapButton", {21, 0, 21, 20}},
        {3, "BitmapButton", {150, 0, 21, 20}},
        {5, "BitmapButton", {14, 80, 21, 20}},   // 9 x 1.5 = 13.5 rounds up
        {1098, "TimeField", {308, 5, 56, 21}},
        {1079, "QLineEdit", {294, 49, 56, 21}},
        {1084, "UpDownControl", {342, 47, 17, 23}},
        {1096, "DatePicker", {89, 78, 186, 21}},
        {1097, "TimeField", {294, 78, 56, 21}},
        {1112, "QLabel", {99, 111, 42, 16}},
        {1000, "QPlainTextEdit", {11, 150, 356, 167}},
    };
    // Every listed control must exist, be of the named Qt class, sit exactly at its rectangle, and
    // carry its id.
    for (const Expect& e : controls) {
        QWidget* w = dlg.control(e.id);
        ASSERT_NE(w, nullptr) << e.id;
        EXPECT_STREQ(w->metaObject()->className(), e.className) << e.id;
        EXPECT_EQ(w->geometry(), e.place) << e.id;
        // The resource id is stored on the widget as the "controlId" property, which is what lets
        // control(id) find it.
        EXPECT_EQ(w->property("controlId").toInt(), e.id);
        // Controls are direct children of the dialog, even those drawn inside a group frame.
        EXPECT_EQ(w->parentWidget(), &dlg);
    }
    // A drop-down keeps its natural height; the template's is the open list's.
    auto* type = dlg.control<QComboBox>(1051);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->geometry().topLeft(), QPoint(122, 49));
    EXPECT_EQ(type->width(), 153);
    EXPECT_LE(type->height(), 224);
    EXPECT_FALSE(type->isEditable());
    ASSERT_EQ(type->count(), 13);
    EXPECT_EQ(type->itemText(2), "Quotidienne (temps partiel)");
    // No type is preselected, so the dialog's own code has to pick one.
    EXPECT_EQ(type->currentIndex(), -1);
    EXPECT_EQ(dlg.control<QComboBox>(1052)->count(), 5);

    EXPECT_TRUE(dlg.control<QPushButton>(1039)->isDefault());
    EXPECT_EQ(dlg.control(1039)->toolTip(), "Pour enregistrer");
    EXPECT_EQ(dlg.control(1079)->toolTip(),
              "Choissisez la fréquence d'une note de type \"Toutes les x.....\"");

    auto* text = dlg.control<QPlainTextEdit>(1000);
    EXPECT_EQ(text->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    auto* count = dlg.control<QLineEdit>(1079);
    QString input = "12a";
    int pos = 0;
    // The validator accepts digits only; pos is not looked at by these checks.
    EXPECT_EQ(count->validator()->validate(input, pos), QValidator::Invalid);
    input = "120";
    EXPECT_EQ(count->validator()->validate(input, pos), QValidator::Acceptable);

    auto* spin = dlg.control<UpDownControl>(1084);
    // The spin steps the count field, from 0 to 10000 and wrapping past either end.
    EXPECT_EQ(spin->buddy(), count);
    EXPECT_EQ(spin->lowest(), 0);
    EXPECT_EQ(spin->highest(), 10000);
    EXPECT_TRUE(spin->wraps());

    auto* date = dlg.control<DatePicker>(1096);
    EXPECT_TRUE(date->hasCheckBox());
    EXPECT_TRUE(date->hasDate());

    auto* delay = dlg.control<QTimeEdit>(1098);
    delay->setTime(QTime(9, 5));
    EXPECT_EQ(delay->text(), "9:05");
    // The dialog holds 22 controls in all, more than the ones checked above.
    EXPECT_EQ(dlg.controls().ids().size(), 22);
}

TEST_F(ResourceDialogTest, PauseDialogSpinRadiosAndFrame)
{
    ResourceDialog dlg(*FindDialog(282), nullptr, kBase);
    EXPECT_EQ(dlg.windowTitle(), "Pause (plus d'alertes)");
    // Equal minimum and maximum sizes mean this dialog cannot be resized.
    EXPECT_EQ(dlg.minimumSize(), QSize(279, 153));
    EXPECT_EQ(dlg.maximumSize(), QSize(279, 153));

    // The right-aligned spin sits on its buddy's right end; the buddy gives up that width.
    auto* hours = dlg.control<QLineEdit>(1116);
    auto* spin = dlg.control<UpDownControl>(1117);
    ASSERT_TRUE(hours && spin);
    // The buddy is 48 px wide in the template and gives up the spin's 15 px, leaving 33, so the
    // spin starts at x = 159 + 33 = 192.
    EXPECT_EQ(hours->geometry(), QRect(159, 65, 48 - 15, 21));
    EXPECT_EQ(spin->geometry(), QRect(159 + 33, 65, 15, 21));

    hours->setText("24");
    spin->step(+1);
    // The hours range tops out at 24: one step up from 24 gives 1, and one step down from 1 gives
    // 24 again.
    EXPECT_EQ(hours->text(), "1") << "wraps from the top to the bottom";
    spin->step(-1);
    EXPECT_EQ(hours->text(), "24");
    hours->setText("7");
    // Up and Down keys in the buddy step it just as the spin's arrows do: 7 goes to 8, then two
    // presses down give 6.
    QTest::keyClick(hours, Qt::Key_Up);
    EXPECT_EQ(hours->text(), "8");
    QTest::keyClick(hours, Qt::Key_Down);
    QTest::keyClick(hours, Qt::Key_Down);
    EXPECT_EQ(hours->text(), "6");
    hours->setText("");
    spin->step(+1);
    // The last value held was 6, so a step up from an empty field gives 7.
    EXPECT_EQ(hours->text(), "7") << "an empty buddy steps from the last position";

    auto* without = dlg.control<QRadioButton>(1114);
    auto* with = dlg.control<QRadioButton>(1115);
    without->setChecked(true);
    with->setChecked(true);
    // Radios sharing a parent are exclusive, so checking 1115 unchecks 1114.
    EXPECT_FALSE(without->isChecked());
    EXPECT_TRUE(dlg.control<QPushButton>(1)->isDefault());
    EXPECT_EQ(dlg.control<QPushButton>(2)->text(), "Cancel");
}

TEST_F(ResourceDialogTest, DatePickerCheckBoxMeansNoDate)
{
    DatePicker picker(true);
    int changes = 0;
    QObject::connect(&picker, &DatePicker::changed, [&] { ++changes; });
    picker.setHasDate(false);
    EXPECT_FALSE(picker.hasDate());
    EXPECT_FALSE(picker.dateEdit()->isEnabled());
    picker.setHasDate(true);
    EXPECT_TRUE(picker.dateEdit()->isEnabled());
    picker.setDate(QDate(2005, 3, 13));
    EXPECT_EQ(picker.date(), QDate(2005, 3, 13));
    // Each of the three calls, two setHasDate and one setDate, emits changed once.
    EXPECT_EQ(changes, 3);

    DatePicker plain(false);
    plain.setHasDate(false);
    // Without a check box a picker always has a date, and setHasDate(false) is ignored.
    EXPECT_TRUE(plain.hasDate());
}

TEST_F(ResourceDialogTest, PickerFormats)
{
    struct Case {
        const char* picker;
        const char* qt;
        QTime time;
        const char* shown;
    } cases[] = {
        {"H':'mm", "H':'mm", QTime(21, 30), "21:30"},
        {"h':'mm' 'tt", "h':'mm' 'AP", QTime(21, 30), "9:30 PM"},
        {"h':'mm' 'tt", "h':'mm' 'AP", QTime(9, 30), "9:30 AM"},
        {"HH'h'mm", "HH'h'mm", QTime(7, 5), "07h05"},
        {"H':'mm", "H':'mm", QTime(0, 0), "0:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PickerFormatToQt(c.picker), c.qt);
        QTimeEdit edit;
        // The C locale fixes the AM/PM text, so the expected strings do not depend on the system
        // language.
        edit.setLocale(QLocale::c());
        edit.setDisplayFormat(PickerFormatToQt(c.picker));
        edit.setTime(c.time);
        EXPECT_EQ(edit.text(), c.shown) << c.picker;
    }
    // A format ending inside a quote gets a closing quote added, so Qt does not take the rest as a
    // literal.
    EXPECT_EQ(PickerFormatToQt("H'h"), "H'h'") << "an open quote is closed";
    EXPECT_EQ(PickerFormatToQt("dddd d MMMM yyyy"), "dddd d MMMM yyyy");
}

TEST_F(ResourceDialogTest, EnglishModuleDialogAndMissingTemplate)
{
    ASSERT_TRUE(LoadResourceLibrary(std::string(SABLO_BIN_DIR) + "/en/res.dll"));
    ResourceDialog pause(282);
    EXPECT_TRUE(pause.hasTemplate());
    EXPECT_EQ(pause.windowTitle(), "Pause (no more alerts)");
    EXPECT_EQ(pause.control<QRadioButton>(1114)->text(), "Without reminder");
    // Measured from the real dialog font.
    EXPECT_GT(pause.builder().baseUnits().x, 0);
    EXPECT_GT(pause.builder().baseUnits().y, pause.builder().baseUnits().x);

    ResourceDialog missing(4242);
    // An unknown id still gives a dialog, only with no template and no controls, so control()
    // returns nullptr.
    EXPECT_FALSE(missing.hasTemplate());
    EXPECT_EQ(missing.control(1), nullptr);
}

}   // namespace
