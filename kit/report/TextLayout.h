#pragma once

#include "PreparedReport.h"
#include "TextMeasure.h"

namespace report {

// Sets a text object's text in its box: inset from the edges, broken into lines at spaces
// unless it is a single line, aligned, and cut by the box where it doesn't fit. An auto-width
// box first takes the width of its text.
class TextLayout
{
public:
    // The text's distance from the box's edges: 2 and 1 pixels at 96 dpi.
    static constexpr double InsetX = 2 * 25.4 / 96;
    static constexpr double InsetY = 1 * 25.4 / 96;

    explicit TextLayout(TextMeasure& measure) : m_measure(measure) {}

    // `origin` is the band's top-left corner on the page.
    PreparedText layout(const TextObject& object, QPointF origin, const QString& text);

private:
    QStringList lines(const TextObject& object, const QString& text, double width);
    void wrapParagraph(const TemplateFont& font, const QString& paragraph, double width, QStringList& out);
    void breakWord(const TemplateFont& font, const QString& word, double width, QStringList& out);

    TextMeasure& m_measure;
};

} // namespace report
