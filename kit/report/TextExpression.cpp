/*
 * Splits a text object's source into an ordered list of segments: runs of literal characters, and
 * bracketed expressions parsed into a field reference, the page number or the page count. parse
 * walks the string once and flushes the pending literal before each expression, so the segments
 * keep the order of the text; usesTotalPages then scans the finished list.
 */
#include "TextExpression.h"

#include "Error.h"

#include <QRegularExpression>

namespace report {

TextExpression TextExpression::parse(const QString& source)
{
    TextExpression result;
    result.m_source = source;
    QString literal;
    qsizetype i = 0;
    while (i < source.size()) {
        const QChar c = source.at(i);
        if (c != u'[') {
            literal += c;
            ++i;
            continue;
        }
        // Brackets don't nest: a '[' before the next ']' counts as unclosed, so "a[b[c]" throws at
        // position 2.
        const qsizetype close = source.indexOf(u']', i + 1);
        const qsizetype nested = source.indexOf(u'[', i + 1);
        if (close < 0 || (nested >= 0 && nested < close))
            throw Error(
                QStringLiteral("The bracket at position %1 of \"%2\" is not closed").arg(i + 1).arg(source));
        if (!literal.isEmpty()) {
            result.m_segments.push_back({Segment::Kind::Literal, literal, {}, {}});
            literal.clear();
        }
        // Passes only the text between the brackets: in "x[Page#]y", i is 1 and close is 7, giving
        // mid(2, 5) = "Page#".
        result.m_segments.push_back(parseExpression(source.mid(i + 1, close - i - 1)));
        i = close + 1;
    }
    // Flushes the literal that follows the last bracket, or the whole source if it has no
    // brackets.
    if (!literal.isEmpty())
        result.m_segments.push_back({Segment::Kind::Literal, literal, {}, {}});
    return result;
}

TextExpression::Segment TextExpression::parseExpression(const QString& expression)
{
    const QString trimmed = expression.trimmed();
    // Compared after trimming, so "[ page# ]" is also a page number.
    if (trimmed.compare(QLatin1String("Page#"), Qt::CaseInsensitive) == 0)
        return {Segment::Kind::PageNumber, {}, {}, {}};
    if (trimmed.compare(QLatin1String("TotalPages#"), Qt::CaseInsensitive) == 0)
        return {Segment::Kind::TotalPages, {}, {}, {}};
    // The link must be an identifier and the field any non-empty text without quotes; spaces
    // around the dot don't match.
    static const QRegularExpression FieldSyntax(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)\\.\"([^\"]+)\"$"));
    const QRegularExpressionMatch match = FieldSyntax.match(trimmed);
    if (!match.hasMatch())
        throw Error(QStringLiteral("[%1] is not an expression of the report: a field is written "
                                   "[link.\"FIELD\"], the page numbers [Page#] and [Totalpages#]")
                        .arg(expression));
    return {Segment::Kind::Field, {}, match.captured(1), match.captured(2)};
}

bool TextExpression::usesTotalPages() const
{
    for (const Segment& segment : m_segments)
        if (segment.kind == Segment::Kind::TotalPages)
            return true;
    return false;
}

} // namespace report
