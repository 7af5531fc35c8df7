#pragma once
// A test of files on the disk: a fresh folder (removed at the end, even after the test took
// its permissions away) where the data file "Sablo.dat" is to be written, and the writer's
// fault hook cleared after each test.

#include "platform/AtomicFile.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

class DiskFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_temp.path().empty());
        dir = m_temp.path();
        file = dir / "Sablo.dat";
    }
    void TearDown() override { SetFileWriteFaultHook(nullptr); }

    // The names of what the folder holds.
    std::set<std::string> names() const
    {
        std::set<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            out.insert(e.path().filename().string());
        return out;
    }

    TempFolder m_temp;
    std::filesystem::path dir, file;
};
