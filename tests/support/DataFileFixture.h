#pragma once
// Small data files for tests, written as the program's files beside it are:
// Windows-1252 with CR LF line ends.

#include "platform/Cp1252.h"
#include "platform/Profile.h"
#include "platform/fake/FakePlatform.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <string>

// Writes utf8Lines ("\n" between lines) to path in Windows-1252 with CR LF.
inline void WriteDataFile(const QString& path, const std::string& utf8Lines)
{
    std::string text;
    for (char c : utf8Lines) {
        if (c == '\n')
            text += '\r';
        text += c;
    }
    const std::optional<std::string> bytes = Utf8ToCp1252(text);
    ASSERT_TRUE(bytes.has_value()) << "not a Windows-1252 text: " << utf8Lines;
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes->data(), qint64(bytes->size()));
}

// A fresh program folder for the data files beside the program, a fake platform whose
// program lies there, and a French user: the place the holiday and name-day files are read.
class ProgramFolderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        platform.setProgramPath((dir.path() + "/Sablo").toStdString());
        platform.setUserLocaleName("fr_FR.UTF-8");
        ClearProfileCache();
    }

    QTemporaryDir dir;
    FakePlatform platform;
};
