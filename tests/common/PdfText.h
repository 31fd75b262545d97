#pragma once
// Reads a PDF back as the tools of poppler-utils see it: the text of each page (pdftotext, in
// the order the page draws it) and the fonts the file uses (pdffonts).

#include <QProcess>
#include <QStringList>

namespace pdftext {

// Runs a poppler tool; its standard output, or a null string when it didn't run through.
inline QString run(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of each page, lines as the page draws them; empty when the file can't be read.
inline QStringList pages(const QString& file)
{
    const QString text =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), QStringLiteral("-enc"),
                                          QStringLiteral("UTF-8"), file, QStringLiteral("-")});
    if (text.isNull())
        return {};
    QStringList result = text.split(u'\f');
    if (!result.isEmpty() && result.last().trimmed().isEmpty())
        result.removeLast();
    return result;
}

// pdffonts' table: one line per font with its name, type and whether it is embedded.
inline QString fonts(const QString& file)
{
    return run(QStringLiteral("pdffonts"), {file});
}

} // namespace pdftext
