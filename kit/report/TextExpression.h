#pragma once

#include <QString>
#include <vector>

namespace report {

// The text of a text object: literal parts and bracketed expressions. An expression is a data
// link's field, `[frxDBDataset11."DEPTH"]`, the page number `[Page#]` or the number of pages
// `[Totalpages#]` (the two names in any letter case). Everything outside brackets prints as it
// stands, a lone "]" included.
class TextExpression
{
public:
    struct Segment
    {
        enum class Kind
        {
            Literal,
            Field,
            PageNumber,
            TotalPages
        };
        Kind kind = Kind::Literal;
        QString text; // Literal
        QString link; // Field
        QString field;
    };

    TextExpression() = default;
    // Throws report::Error for an unclosed bracket or an expression it doesn't know.
    static TextExpression parse(const QString& source);

    const QString& source() const { return m_source; }
    const std::vector<Segment>& segments() const { return m_segments; }
    bool usesTotalPages() const;

private:
    static Segment parseExpression(const QString& expression);

    QString m_source;
    std::vector<Segment> m_segments;
};

} // namespace report
