#pragma once
// The text of a printed PDF as poppler's pdftotext reads it (one page, or
// all with page 0; laid out in columns on request): an independent reader of
// what a print wrote.

#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <string>

namespace qbtest {

enum class PdfLayout { Reading, Columns };

inline std::string PdfText(const std::string& path, int page = 0, PdfLayout layout = PdfLayout::Reading)
{
    QStringList args;
    if (layout == PdfLayout::Columns) args << "-layout";
    if (page > 0) args << "-f" << QString::number(page) << "-l" << QString::number(page);
    args << QString::fromStdString(path) << "-";
    QProcess tool;
    tool.start("pdftotext", args);
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0) return "<pdftotext failed>";
    return tool.readAllStandardOutput().toStdString();
}

// Pages in pdftotext's output: each ends with a form feed.
inline int PdfPages(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\f')); }

} // namespace qbtest
