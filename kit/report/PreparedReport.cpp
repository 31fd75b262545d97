/*
 * Gathers a prepared page's text lines in drawing order, skipping shapes and lines, and appends
 * empty pages to a report for its builder to fill.
 */
#include "PreparedReport.h"

namespace report {

QStringList PreparedPage::texts() const
{
    QStringList result;
    for (const PreparedItem& item : items)
        if (const auto* text = std::get_if<PreparedText>(&item))
            for (const TextLine& line : text->lines)
                result.append(line.text);
    return result;
}

PreparedReport::PreparedReport(std::shared_ptr<const Template> source, QSizeF pageSize)
    : m_source(std::move(source)), m_pageSize(pageSize)
{}

PreparedPage& PreparedReport::addPage()
{
    // The returned reference lasts only until the next addPage.
    return m_pages.emplace_back();
}

} // namespace report
