// The file and colour choosers: the same scenarios against the fake and the Qt platform, so
// that a window test answered by the fake means the same on the desktop. On Qt the dialogs
// are the real ones, answered as a user answers them: the file's name typed into the
// dialog's name field and Open clicked, the colour typed into its HTML field and OK
// clicked, or Cancel clicked.
#include "platform/fake/FakePlatform.h"
#include "platform/qt/QtPlatform.h"

#include "../support/ClickWhereDrawn.h"
#include "../support/TempFolder.h"

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// What the user sees of a chooser while it is open.
struct Seen {
    bool shown = false;
    std::string folder;
    std::string filter;    // the first of its filters
    bool mustExist = true;
    QObject* owner = nullptr;
    unsigned colour = 0;   // a colour chooser's starting colour, 0x00BBGGRR
};

// Answers the next chooser of a platform as its user would; nullopt is Cancel.
class Answerer {
public:
    virtual ~Answerer() = default;
    virtual Platform& platform() = 0;
    virtual void nextFile(std::optional<std::string> typed) = 0;
    virtual void nextColour(std::optional<unsigned> colour) = 0;
    // What the last chooser showed.
    virtual Seen seen() = 0;
};

class FakeAnswerer : public Answerer {
public:
    Platform& platform() override { return m_fake; }
    void nextFile(std::optional<std::string> typed) override
    {
        m_colourSeen = {};
        m_fake.queueOpenFile(std::move(typed));
    }
    void nextColour(std::optional<unsigned> colour) override
    {
        m_fake.queueColour(colour);
        m_fake.onDialog = [this](const std::string& line, QObject* owner) {
            m_colourSeen = {true, {}, {}, true, owner, unsigned(std::stoul(line.substr(line.rfind('|') + 1), nullptr, 16))};
        };
    }
    Seen seen() override
    {
        if (m_colourSeen.shown)
            return m_colourSeen;
        if (m_fake.fileChoosers().empty())
            return {};
        const FakePlatform::FileChooser& c = m_fake.fileChoosers().back();
        return {true, c.startFolder, c.filter.substr(0, c.filter.find(";;")), c.mustExist, c.owner, 0};
    }

private:
    FakePlatform m_fake;
    Seen m_colourSeen;
};

// The real dialogs: found on screen once they are the active modal window, then typed into
// and clicked where they are drawn.
class QtAnswerer : public Answerer {
public:
    Platform& platform() override { return m_qt; }
    void nextFile(std::optional<std::string> typed) override
    {
        whenShown([this, typed](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_TRUE(dialog) << "not a file dialog: " << modal->metaObject()->className();
            m_seen = {true, dialog->directory().absolutePath().toStdString(),
                      dialog->nameFilters().value(0).toStdString(), dialog->fileMode() == QFileDialog::ExistingFile,
                      dialog->parent(), 0};
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            ASSERT_TRUE(buttons);
            if (!typed) {
                ClickWhereDrawn(buttons->button(QDialogButtonBox::Cancel));
                return;
            }
            // The file's name typed in the folder the dialog shows, as the user does.
            const fs::path file(*typed);
            ASSERT_EQ(fs::path(m_seen.folder), file.parent_path()) << "the dialog is in another folder";
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(name);
            ClickWhereDrawn(name);
            QTest::keyClicks(name, QString::fromStdString(file.filename().string()));
            QPushButton* open = buttons->button(QDialogButtonBox::Open);
            ASSERT_TRUE(open && open->isEnabled()) << "Open is not offered for " << *typed;
            ClickWhereDrawn(open);
        });
    }
    void nextColour(std::optional<unsigned> colour) override
    {
        whenShown([this, colour](QWidget* modal) {
            auto* dialog = qobject_cast<QColorDialog*>(modal);
            ASSERT_TRUE(dialog) << "not a colour dialog: " << modal->metaObject()->className();
            const QColor start = dialog->currentColor();
            m_seen = {true, {}, {}, true, dialog->parent(),
                      unsigned(start.red()) | unsigned(start.green()) << 8 | unsigned(start.blue()) << 16};
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            ASSERT_TRUE(buttons);
            if (!colour) {
                ClickWhereDrawn(buttons->button(QDialogButtonBox::Cancel));
                return;
            }
            // The "HTML:" field: the one line of text that is not a spin box's.
            QLineEdit* html = nullptr;
            for (QLineEdit* e : dialog->findChildren<QLineEdit*>())
                if (!qobject_cast<QAbstractSpinBox*>(e->parentWidget()) && e->isVisible())
                    html = e;
            ASSERT_TRUE(html);
            ClickWhereDrawn(html);
            html->selectAll();
            char hex[8];
            std::snprintf(hex, sizeof hex, "#%02x%02x%02x", *colour & 0xFFu, (*colour >> 8) & 0xFFu,
                          (*colour >> 16) & 0xFFu);
            QTest::keyClicks(html, QString::fromLatin1(hex));
            ClickWhereDrawn(buttons->button(QDialogButtonBox::Ok));
        });
    }
    Seen seen() override { return m_seen; }

private:
    // Runs act on the next modal window once it is active; a dialog that act leaves open is
    // rejected so that no test hangs.
    void whenShown(std::function<void(QWidget*)> act)
    {
        m_seen = {};
        auto* poll = new QTimer(qApp);
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || !QTest::qWaitForWindowActive(modal))
                return;
            poll->stop();
            poll->deleteLater();
            act(modal);
            QApplication::processEvents();
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()); dialog == modal)
                dialog->reject();
        });
        poll->start();
    }

    QtPlatform m_qt;
    Seen m_seen;
};

class ChoosersContract : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (GetParam())
            answerer = std::make_unique<QtAnswerer>();
        else
            answerer = std::make_unique<FakeAnswerer>();
        owner.resize(300, 200);
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
        fs::create_directories(temp / "Mes sons");
        ASSERT_TRUE(WriteWholeFile(temp / "Mes sons" / "tada.wav", "RIFF"));
        ASSERT_TRUE(WriteWholeFile(temp / "Mes sons" / "gong.Wav", "RIFF"));
    }
    std::string path(const std::string& rel) const { return (temp / rel).string(); }
    Platform& platform() { return answerer->platform(); }

    TempFolder temp;
    QWidget owner;
    std::unique_ptr<Answerer> answerer;
};

TEST_P(ChoosersContract, AFileChosenComesBackAndTheDialogShowsItsFolderAndFilter)
{
    answerer->nextFile(path("Mes sons/tada.wav"));
    const auto chosen = platform().chooseOpenFile(&owner, "Wav Files (*.Wav)", "Wav", path("Mes sons"));
    EXPECT_EQ(chosen, path("Mes sons/tada.wav"));
    const Seen seen = answerer->seen();
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.folder, path("Mes sons"));
    EXPECT_EQ(seen.filter, "Wav Files (*.Wav)");
    EXPECT_TRUE(seen.mustExist);
    EXPECT_EQ(seen.owner, &owner);
}

TEST_P(ChoosersContract, CancelledFileChooserAnswersNothing)
{
    answerer->nextFile(std::nullopt);
    EXPECT_EQ(platform().chooseOpenFile(&owner, "Wav Files (*.Wav)", "Wav", path("Mes sons")), std::nullopt);
    EXPECT_TRUE(answerer->seen().shown);
}

TEST_P(ChoosersContract, ANameTypedWithoutSuffixTakesTheDefaultOne)
{
    answerer->nextFile(path("Mes sons/gong"));
    EXPECT_EQ(platform().chooseOpenFile(&owner, "Wav Files (*.Wav)", "Wav", path("Mes sons")), path("Mes sons/gong.Wav"));
}

TEST_P(ChoosersContract, ANewNameIsTakenWhenTheFileNeedNotExist)
{
    answerer->nextFile(path("Mes sons/copie.bak"));
    EXPECT_EQ(platform().chooseOpenFile(&owner, "Wav Files (*.Bak)", "Bak", path("Mes sons"), false),
              path("Mes sons/copie.bak"));
    EXPECT_FALSE(answerer->seen().mustExist);
}

TEST_P(ChoosersContract, AColourChosenComesBackAsBlueGreenRedAndCancelAnswersNothing)
{
    answerer->nextColour(0x3366CCu);
    EXPECT_EQ(platform().chooseColour(&owner, 0xE1FFFFu), 0x3366CCu);
    Seen seen = answerer->seen();
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.colour, 0xE1FFFFu) << "opened on the current colour";
    EXPECT_EQ(seen.owner, &owner);

    answerer->nextColour(std::nullopt);
    EXPECT_EQ(platform().chooseColour(&owner, 0x102030u), std::nullopt);
    EXPECT_EQ(answerer->seen().colour, 0x102030u);
}

INSTANTIATE_TEST_SUITE_P(Platforms, ChoosersContract, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Qt" : "Fake"; });

}   // namespace
