// Texts of notes being written when the program is made to stop: kept beside the data file,
// named once by the next start.
#include "notes/UnsavedNotes.h"
#include "res/ResourceModule.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(UnsavedNotes, EachTextGetsAFileOfItsOwnAndTheNextStartNamesThoseStillThereOnce)
{
    ResetResourceModule();
    TempFolder temp;
    const std::string data = (temp / "Sablo.dat").string();
    WriteWholeFile(data, "notes");
    const std::time_t now = 1796000000;
    const std::string first = KeepUnsavedNoteText(data, "Rappeler L\xc3\xa9" "a\r\n\xc3\xa0 midi", now);
    const std::string second = KeepUnsavedNoteText(data, "Acheter du pain", now); // the same second
    const std::string third = KeepUnsavedNoteText(data, "Arroser", now);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    ASSERT_FALSE(third.empty());
    EXPECT_EQ(first.rfind(data + ".unsaved-", 0), 0u) << first;
    EXPECT_NE(first, second);
    EXPECT_EQ(ReadWholeFile(first), "Rappeler L\xc3\xa9" "a\r\n\xc3\xa0 midi");
    EXPECT_EQ(ReadWholeFile(second), "Acheter du pain");
    EXPECT_EQ(ReadWholeFile(data), "notes") << "the data file is left alone";

    std::filesystem::remove(second); // the user took it meanwhile
    const std::vector<std::string> named = TakeUnsavedNoteFiles(data);
    EXPECT_EQ(named, (std::vector<std::string>{first, third}));
    EXPECT_FALSE(std::filesystem::exists(UnsavedNotesListPath(data)));
    EXPECT_TRUE(TakeUnsavedNoteFiles(data).empty()) << "named once";
    EXPECT_TRUE(std::filesystem::exists(first)) << "the texts stay for the user";

    const std::string message = UnsavedNotesMessage(named);
    EXPECT_EQ(message.rfind("Sablo a été arrêté pendant que des notes étaient en cours d'écriture.", 0), 0u) << message;
    EXPECT_NE(message.find("\n" + first + "\n" + third), std::string::npos) << message;

    // A folder that refuses new files: nothing kept, and nothing claimed.
    EXPECT_EQ(KeepUnsavedNoteText((temp / "absent" / "Sablo.dat").string(), "x", now), "");
}

} // namespace
