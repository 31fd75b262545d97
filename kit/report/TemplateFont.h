#pragma once

#include <QColor>
#include <QFont>
#include <QString>

namespace report {

// A font as a template names it: family, size in points, style and colour.
struct TemplateFont
{
    QString family = QStringLiteral("Arial");
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    QColor colour = Qt::black;

    // The font to draw with at `pointSize` on a device of its own resolution. Families the
    // system lacks are drawn in their metric twins (Arial as Liberation Sans), and glyphs are
    // not hinted, so that widths scale with the resolution and every device breaks lines alike.
    QFont toQFont() const;
    QFont toQFont(double pointSize) const;

    friend bool operator==(const TemplateFont&, const TemplateFont&) = default;
};

size_t qHash(const TemplateFont& font, size_t seed = 0);

// The family drawn for `family`: its metric twin from fonts-liberation when there is one and it
// is installed (Arial is drawn as Liberation Sans), else the family itself.
QString drawnFamily(const QString& family);

} // namespace report
