#pragma once

#include "TemplateFont.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QString>
#include <memory>

namespace report {

// Text measured in millimetres at one reference resolution, whatever device the pages go to
// later, so that the screen, the printer and the PDF break lines and pages alike. Widths are
// remembered per font, as reports repeat the same words on every page.
class TextMeasure
{
public:
    static constexpr int ReferenceDpi = 1200;

    struct Metrics
    {
        double ascent = 0;
        double height = 0;      // ascent and descent
        double lineSpacing = 0; // from one baseline to the next
    };

    TextMeasure();

    const Metrics& metrics(const TemplateFont& font);
    double width(const TemplateFont& font, const QString& text);

private:
    struct Entry
    {
        std::unique_ptr<QFontMetricsF> metrics;
        Metrics mm;
        QHash<QString, double> widths;
    };
    Entry& entry(const TemplateFont& font);

    QImage m_reference;
    QHash<TemplateFont, std::shared_ptr<Entry>> m_fonts;
};

} // namespace report
