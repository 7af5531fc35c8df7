// The fake's open-file, colour and print dialogs: answered from the test's script.

#include "platform/fake/FakePlatform.h"

#include <QPrinter>
#include <QString>

#include <cstdio>

namespace {

// Masks off everything above the low 24 bits and prints them as six upper-case hex digits, e.g.
// 0x1000FF gives "0000FF".
std::string Hex6(unsigned colour)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06X", colour & 0xFFFFFFu);
    return text;
}

} // namespace

std::optional<std::string> FakePlatform::chooseOpenFile(QObject* owner, const std::string& filter,
                                                        const std::string& defaultSuffix, const std::string& startFolder,
                                                        bool mustExist)
{
    // With an empty queue the answer stays nullopt, which plays Cancel.
    std::optional<std::string> answer;
    if (!m_openFiles.empty()) {
        answer = std::move(m_openFiles.front());
        m_openFiles.pop_front();
    }
    // The suffix is added only when the last path component has no '.': "/a.b/notes" with suffix
    // "txt" becomes "/a.b/notes.txt", while "/x/notes.csv" is returned unchanged.
    if (answer && !defaultSuffix.empty()) {
        const std::size_t slash = answer->rfind('/');
        const std::string name = slash == std::string::npos ? *answer : answer->substr(slash + 1);
        if (name.find('.') == std::string::npos)
            *answer += "." + defaultSuffix;
    }
    std::string line = "chooseOpenFile|" + filter + "|" + defaultSuffix;
    // The hook sees the line before the answer is appended.
    if (onDialog)
        onDialog(line, owner);
    calls.push_back(line + "|" + answer.value_or(""));
    // The full request, including startFolder and mustExist, is kept for fileChoosers(), because
    // the call line records only the filter and suffix.
    m_fileChoosers.push_back({filter, defaultSuffix, startFolder, mustExist, owner, answer});
    return answer;
}

std::optional<unsigned> FakePlatform::chooseColour(QObject* owner, unsigned colour)
{
    std::optional<unsigned> answer;
    if (!m_colours.empty()) {
        answer = m_colours.front();
        m_colours.pop_front();
    }
    std::string line = "chooseColour|" + Hex6(colour);
    if (onDialog)
        onDialog(line, owner);
    calls.push_back(line + "|" + (answer ? Hex6(*answer) : std::string()));
    return answer;
}

std::unique_ptr<QPrinter> FakePlatform::choosePrinter(QObject* owner)
{
    if (onDialog)
        onDialog("choosePrinter", owner);
    calls.push_back("choosePrinter|" + printPdfPath);
    // An empty printPdfPath plays Cancel and returns no printer.
    if (printPdfPath.empty())
        return nullptr;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(printPdfPath));
    printer->setCopyCount(1);
    printer->setResolution(kPrintResolution);
    return printer;
}
