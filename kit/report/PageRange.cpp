/*
 * Parses a typed page list into sorted, unique indexes from 0, limited to the report's pages; the
 * page numbers in the text count from 1.
 */
#include "PageRange.h"

#include <QRegularExpression>
#include <set>

namespace report {

std::optional<PageRange> PageRange::parse(const QString& text, int pageCount)
{
    if (text.trimmed().isEmpty())
        return all(pageCount);
    // Each comma-separated part is a number, optionally followed by a dash and an optional end. At
    // most six digits keeps toInt within range.
    static const QRegularExpression Part(QStringLiteral("^\\s*(\\d{1,6})\\s*(?:(-)\\s*(\\d{1,6})?)?\\s*$"));
    std::set<int> chosen;
    for (const QString& part : text.split(u',')) {
        const QRegularExpressionMatch match = Part.match(part);
        if (!match.hasMatch())
            return std::nullopt;
        const int from = match.captured(1).toInt();
        const bool range = match.capturedLength(2) > 0;
        // For example, with 10 pages, "8-" gives 8 to 10, "3" gives 3 to 3, and "5-7" gives 5 to
        // 7.
        const int to = !range ? from : match.capturedLength(3) > 0 ? match.captured(3).toInt() : pageCount;
        if (from < 1 || to < from)
            return std::nullopt;
        // Pages past the count are dropped, not rejected: "9-12" of 10 pages chooses 9 and 10, and
        // "12" chooses none.
        for (int page = from; page <= std::min(to, pageCount); ++page)
            chosen.insert(page - 1);
    }
    // A list naming only pages beyond the count is refused.
    if (chosen.empty())
        return std::nullopt;
    PageRange result;
    result.m_pages.assign(chosen.begin(), chosen.end());
    return result;
}

PageRange PageRange::all(int pageCount)
{
    PageRange result;
    for (int i = 0; i < pageCount; ++i)
        result.m_pages.push_back(i);
    return result;
}

PageRange PageRange::single(int page)
{
    PageRange result;
    result.m_pages.push_back(page);
    return result;
}

} // namespace report
