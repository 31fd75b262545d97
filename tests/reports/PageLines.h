#pragma once
// The lines of a report's pages as pdftotext reads them, and the station bars among them.

#include <QRegularExpression>
#include <QStringList>

namespace pagelines {

inline QStringList linesOf(const QStringList& pages)
{
    return pages.join(u'\n').split(u'\n', Qt::SkipEmptyParts);
}

// "Station 12a" and the like, in the order printed.
inline QStringList stationBars(const QStringList& pages)
{
    static const QRegularExpression Bar(QStringLiteral("^Station \\S+$"));
    QStringList bars;
    for (const QString& line : linesOf(pages))
        if (Bar.match(line.trimmed()).hasMatch())
            bars.append(line.trimmed());
    return bars;
}

} // namespace pagelines
