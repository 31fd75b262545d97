/*
 * Measures text in millimetres against a 1×1 image set to ReferenceDpi, so every result is the
 * same whatever the output device. Each font gets one heap Entry, made on first use, that holds
 * its QFontMetricsF, its ascent, height and line spacing in millimetres, and a cache of widths by
 * text. Because the hash stores shared pointers, an Entry reference stays valid when later fonts
 * are added and the hash grows.
 */
#include "TextMeasure.h"

namespace report {

namespace {

constexpr double MmPerInch = 25.4;
// Enough words for a long report; beyond it the cache starts again rather than grow.
constexpr qsizetype MaxWidthsPerFont = 20000;

// Example: 1200 reference pixels give 1200 × 25.4 / 1200 = 25.4 mm.
double toMm(double referencePixels)
{
    return referencePixels * MmPerInch / TextMeasure::ReferenceDpi;
}

} // namespace

TextMeasure::TextMeasure() : m_reference(1, 1, QImage::Format_RGB32)
{
    // 1200 / 25.4 × 1000 = 47244.09, rounded to 47244 dots per metre, so the image reports 1200
    // dpi to the metrics.
    const int dotsPerMeter = qRound(ReferenceDpi / MmPerInch * 1000);
    m_reference.setDotsPerMeterX(dotsPerMeter);
    m_reference.setDotsPerMeterY(dotsPerMeter);
}

TextMeasure::Entry& TextMeasure::entry(const TemplateFont& font)
{
    auto found = m_fonts.find(font);
    if (found != m_fonts.end())
        return **found;
    auto created = std::make_shared<Entry>();
    created->metrics = std::make_unique<QFontMetricsF>(font.toQFont(), &m_reference);
    created->mm.ascent = toMm(created->metrics->ascent());
    created->mm.height = toMm(created->metrics->height());
    created->mm.lineSpacing = toMm(created->metrics->lineSpacing());
    return **m_fonts.insert(font, created);
}

const TextMeasure::Metrics& TextMeasure::metrics(const TemplateFont& font)
{
    return entry(font).mm;
}

double TextMeasure::width(const TemplateFont& font, const QString& text)
{
    Entry& e = entry(font);
    const auto found = e.widths.constFind(text);
    if (found != e.widths.constEnd())
        return *found;
    // Clears every cached width of this font at once rather than evicting, so memory stays
    // bounded; later widths are measured again.
    if (e.widths.size() >= MaxWidthsPerFont)
        e.widths.clear();
    const double mm = toMm(e.metrics->horizontalAdvance(text));
    e.widths.insert(text, mm);
    return mm;
}

} // namespace report
