#include "TemplateFont.h"

#include <QFontDatabase>
#include <QHash>

namespace report {

namespace {

// Families of the other platform's printed documents and their metric twins.
const std::pair<const char*, const char*> MetricTwins[] = {
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
};

QString twinOf(const QString& family)
{
    for (const auto& [original, twin] : MetricTwins)
        if (family.compare(QLatin1String(original), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(twin);
    return {};
}

bool installed(const QString& family)
{
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

} // namespace

QString drawnFamily(const QString& family)
{
    static QHash<QString, QString> known;
    const auto found = known.constFind(family);
    if (found != known.constEnd())
        return *found;
    QString drawn = family;
    // fontconfig's aliases would answer "Arial" with some font; the twin is asked for by name
    // so that the widths are Arial's whatever the system's aliases say.
    const QString twin = twinOf(family);
    if (!twin.isEmpty() && installed(twin))
        drawn = twin;
    known.insert(family, drawn);
    return drawn;
}

QFont TemplateFont::toQFont() const
{
    return toQFont(pointSize);
}

QFont TemplateFont::toQFont(double size) const
{
    QFont font;
    font.setFamilies({drawnFamily(family)});
    font.setPointSizeF(size);
    font.setBold(bold);
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

size_t qHash(const TemplateFont& font, size_t seed)
{
    return qHashMulti(seed, font.family, font.pointSize, font.bold, font.italic, font.colour.rgba());
}

} // namespace report
