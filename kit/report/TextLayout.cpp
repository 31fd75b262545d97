/*
 * Places one text object at a band origin. It breaks the text into lines, measures them with
 * m_measure, and can shrink the box to the widest line. It then sets each line's baseline by the
 * horizontal and vertical alignment inside the insets. lines either keeps each paragraph whole or
 * wraps it. wrapParagraph fills each line greedily with words and hands a word wider than the box
 * to breakWord. The result also records whether the lines overflow the box.
 */
#include "TextLayout.h"

#include <algorithm>

namespace report {

PreparedText TextLayout::layout(const TextObject& object, QPointF origin, const QString& text)
{
    PreparedText result;
    result.font = object.font;
    result.fill = object.fill;
    result.frame = object.frame;
    QRectF box = object.box.translated(origin);

    // The wrap width leaves InsetX free on both sides.
    const QStringList shown = lines(object, text, box.width() - 2 * InsetX);
    std::vector<double> widths;
    widths.reserve(shown.size());
    double widest = 0;
    for (const QString& line : shown) {
        widths.push_back(m_measure.width(object.font, line));
        widest = std::max(widest, widths.back());
    }
    // The box is reduced to the widest line plus insets. With right alignment the right edge stays
    // fixed, and with centring the centre stays fixed: a 50 mm box with a 30 mm width moves in 10
    // mm on each side. Otherwise the left edge stays.
    if (object.autoWidth) {
        const double width = widest + 2 * InsetX;
        if (object.horizontal & Qt::AlignRight)
            box.setLeft(box.right() - width);
        else if (object.horizontal & Qt::AlignHCenter)
            box.adjust((box.width() - width) / 2, 0, -(box.width() - width) / 2, 0);
        else
            box.setWidth(width);
    }
    result.box = box;

    const TextMeasure::Metrics& metrics = m_measure.metrics(object.font);
    // The first line takes its full height and each further line adds lineSpacing: three lines of
    // height 5 and spacing 6 make 17.
    const double block = shown.isEmpty() ? 0 : metrics.height + (shown.size() - 1) * metrics.lineSpacing;
    double top = box.top() + InsetY;
    // Centring ignores InsetY and uses the whole box height.
    if (object.vertical & Qt::AlignVCenter)
        top = box.top() + (box.height() - block) / 2;
    else if (object.vertical & Qt::AlignBottom)
        top = box.bottom() - InsetY - block;

    const double left = box.left() + InsetX;
    const double right = box.right() - InsetX;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        double x = left;
        if (object.horizontal & Qt::AlignRight)
            x = right - widths[i];
        else if (object.horizontal & Qt::AlignHCenter)
            x = (left + right - widths[i]) / 2;
        // Each line's y is its baseline: the block top plus the ascent, plus one lineSpacing per
        // earlier line.
        result.lines.push_back({shown[i], QPointF(x, top + metrics.ascent + i * metrics.lineSpacing)});
    }
    constexpr double Tolerance = 1e-6; // millimetres; sums of them aren't exact
    // Overflow is either a line wider than the inner width or a block reaching above or below the
    // box. A centred block taller than the box starts above it.
    result.overflows = widest > right - left + Tolerance || top < box.top() - Tolerance ||
                       top + block > box.bottom() + Tolerance;
    return result;
}

QStringList TextLayout::lines(const TextObject& object, const QString& text, double width)
{
    QStringList result;
    if (text.isEmpty())
        return result;
    const QStringList paragraphs = text.split(u'\n');
    for (QString paragraph : paragraphs) {
        // Drops the '\r' of CRLF line ends.
        if (paragraph.endsWith(u'\r'))
            paragraph.chop(1);
        // An auto-width box grows to fit, so its paragraphs are never wrapped.
        if (!object.wordWrap || object.autoWidth)
            result.append(paragraph);
        else
            wrapParagraph(object.font, paragraph, width, result);
    }
    return result;
}

void TextLayout::wrapParagraph(const TemplateFont& font, const QString& paragraph, double width,
                               QStringList& out)
{
    // A paragraph that fits is kept as it stands, spaces included. Otherwise splitting drops empty
    // parts, so runs of spaces shrink to one.
    if (m_measure.width(font, paragraph) <= width) {
        out.append(paragraph);
        return;
    }
    const QStringList words = paragraph.split(u' ', Qt::SkipEmptyParts);
    QString line;
    for (const QString& word : words) {
        const QString candidate = line.isEmpty() ? word : line + u' ' + word;
        if (m_measure.width(font, candidate) <= width) {
            line = candidate;
            continue;
        }
        if (!line.isEmpty())
            out.append(line);
        line.clear();
        if (m_measure.width(font, word) <= width) {
            line = word;
            continue;
        }
        QStringList pieces;
        breakWord(font, word, width, pieces);
        // The last piece of a broken word stays open as the current line, so the next word can
        // still join it.
        line = pieces.takeLast();
        out.append(pieces);
    }
    // When out is still empty, an empty line is appended even if line is empty.
    if (!line.isEmpty() || out.isEmpty())
        out.append(line);
}

// A word wider than the box is broken between characters, as much on each line as fits (at
// least one character, so that a very narrow box still makes progress).
void TextLayout::breakWord(const TemplateFont& font, const QString& word, double width, QStringList& out)
{
    QString rest = word;
    while (!rest.isEmpty()) {
        qsizetype take = 1;
        // Grows the piece one character at a time while the longer prefix still fits.
        while (take < rest.size() && m_measure.width(font, rest.left(take + 1)) <= width)
            ++take;
        // Keeps a surrogate pair together, even when the extra unit makes the piece wider than the
        // box.
        if (take < rest.size() && rest.at(take - 1).isHighSurrogate())
            ++take;
        out.append(rest.left(take));
        rest = rest.mid(take);
    }
}

} // namespace report
