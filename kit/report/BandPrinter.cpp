/*
 * Turns each object of a band into items of a prepared page, placed at the band's origin. Texts
 * are laid out through the shared layout, while shapes and lines are only moved by the origin. A
 * text whose expression holds a total-pages segment can't be laid out until the page count is
 * known. For such a text, printText splits it at each of those segments, records a pending entry
 * with the item's index, and reserves an empty item in its place. resolveTotalPages later joins
 * the parts with the count and replaces that item. Pending entries point at the band's TextObject,
 * so the band must outlive resolveTotalPages.
 */
#include "BandPrinter.h"

namespace report {

void BandPrinter::print(const Band& band, QPointF origin, const ValueSource& values, int pageNumber,
                        PreparedPage& page)
{
    for (const ReportObject& object : band.objects) {
        if (const auto* text = std::get_if<TextObject>(&object)) {
            printText(*text, origin, values, pageNumber, page);
        } else if (const auto* shape = std::get_if<ShapeObject>(&object)) {
            page.items.emplace_back(
                PreparedShape{shape->kind, shape->box.translated(origin), shape->fill, shape->cornerRadius});
        } else if (const auto* line = std::get_if<LineObject>(&object)) {
            page.items.emplace_back(PreparedLine{line->from + origin, line->to + origin});
        }
    }
}

QString BandPrinter::fieldText(const TextObject& object, const ValueSource& values, const QString& link,
                               const QString& field)
{
    const CellValue cell = values.cell(link, field);
    // With no format of its own, a text shows the data's display text; otherwise the format
    // receives both the raw value and that display text.
    return object.format.isNone() ? cell.display : object.format.apply(cell.value, cell.display);
}

void BandPrinter::printText(const TextObject& object, QPointF origin, const ValueSource& values,
                            int pageNumber, PreparedPage& page)
{
    // A bound text shows a single field value and never waits for the page count.
    if (object.isBound()) {
        page.items.emplace_back(
            m_layout.layout(object, origin, fieldText(object, values, object.boundLink, object.boundField)));
        return;
    }
    QStringList parts;
    QString current;
    for (const TextExpression::Segment& segment : object.text.segments()) {
        switch (segment.kind) {
        case TextExpression::Segment::Kind::Literal:
            current += segment.text;
            break;
        case TextExpression::Segment::Kind::Field:
            current += fieldText(object, values, segment.link, segment.field);
            break;
        case TextExpression::Segment::Kind::PageNumber:
            current += QString::number(pageNumber);
            break;
        case TextExpression::Segment::Kind::TotalPages:
            parts.append(current);
            current.clear();
            break;
        }
    }
    // Without a total-pages segment the text is final now.
    if (parts.isEmpty()) {
        page.items.emplace_back(m_layout.layout(object, origin, current));
        return;
    }
    parts.append(current);
    // The index is taken before the placeholder is added, so it names the placeholder's slot.
    page.pending.push_back({page.items.size(), &object, origin, parts});
    page.items.emplace_back(PreparedText{}); // its place in the drawing order
}

void BandPrinter::resolveTotalPages(PreparedPage& page, int totalPages)
{
    const QString total = QString::number(totalPages);
    for (const PendingText& pending : page.pending) {
        const QString text = pending.parts.join(total);
        page.items[pending.item] = m_layout.layout(*pending.object, pending.origin, text);
    }
    // Cleared so a later call lays out nothing again.
    page.pending.clear();
}

} // namespace report
