#pragma once

#include "PreparedReport.h"
#include "TextLayout.h"
#include "ValueSource.h"

namespace report {

// Turns a band and the values of its rows into what is drawn on a page. A text that shows the
// number of pages is laid out again once that number is known.
class BandPrinter
{
public:
    explicit BandPrinter(TextLayout& layout) : m_layout(layout) {}

    // `origin` is the band's top-left corner on the page; `pageNumber` counts from 1.
    void print(const Band& band, QPointF origin, const ValueSource& values, int pageNumber,
               PreparedPage& page);
    // Fills in the number of pages wherever a text waits for it.
    void resolveTotalPages(PreparedPage& page, int totalPages);

private:
    void printText(const TextObject& object, QPointF origin, const ValueSource& values, int pageNumber,
                   PreparedPage& page);
    static QString fieldText(const TextObject& object, const ValueSource& values, const QString& link,
                             const QString& field);

    TextLayout& m_layout;
};

} // namespace report
