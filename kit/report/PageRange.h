#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace report {

// A choice of pages as a person types it: "1-3, 5, 8-" (numbers from 1; a range open at the
// end runs to the last page). An empty text means every page.
class PageRange
{
public:
    // Nothing when the text is not such a list or names no page of `pageCount`.
    static std::optional<PageRange> parse(const QString& text, int pageCount);
    static PageRange all(int pageCount);
    static PageRange single(int page);

    // Page indexes from 0, ascending, each once.
    const std::vector<int>& pages() const { return m_pages; }

private:
    std::vector<int> m_pages;
};

} // namespace report
