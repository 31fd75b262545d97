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

// The first page that doesn't say "Page N (pages.size())" with its own number, or an empty text
// when every page does.
inline QString misnumberedPage(const QStringList& pages)
{
    for (qsizetype i = 0; i < pages.size(); ++i)
        if (!pages[i].contains(QStringLiteral("Page %1 (%2)").arg(i + 1).arg(pages.size())))
            return QStringLiteral("page %1: %2").arg(i + 1).arg(pages[i]);
    return {};
}

} // namespace pagelines
