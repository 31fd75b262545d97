/*
 * Lookups over a template's bands, each a linear scan in file order. Bands refer to one another by
 * index, through master and footerOf, and these functions answer with indices too, -1 when there
 * is none. dataLinks() collects every link name the template uses, for the builder to check before
 * it starts.
 */
#include "Template.h"

namespace report {

int Template::bandOf(BandKind kind) const
{
    for (size_t i = 0; i < bands.size(); ++i)
        if (bands[i].kind == kind)
            return static_cast<int>(i);
    return -1;
}

int Template::indexOf(const QString& bandName) const
{
    for (size_t i = 0; i < bands.size(); ++i)
        if (bands[i].name == bandName)
            return static_cast<int>(i);
    return -1;
}

std::vector<int> Template::topDataBands() const
{
    std::vector<int> result;
    // A data band with no master is a master band; detail and sub-detail bands always carry one.
    for (size_t i = 0; i < bands.size(); ++i)
        if (bands[i].isData() && bands[i].master < 0)
            result.push_back(static_cast<int>(i));
    return result;
}

std::vector<int> Template::detailBands(int band) const
{
    std::vector<int> result;
    // Only direct children; sub-detail bands turn up when this is called on their detail band.
    for (size_t i = 0; i < bands.size(); ++i)
        if (bands[i].isData() && bands[i].master == band)
            result.push_back(static_cast<int>(i));
    return result;
}

int Template::footerOf(int band) const
{
    for (size_t i = 0; i < bands.size(); ++i)
        if (bands[i].kind == BandKind::Footer && bands[i].footerOf == band)
            return static_cast<int>(i);
    return -1;
}

QStringList Template::dataLinks() const
{
    QStringList links;
    auto add = [&links](const QString& link) {
        // Empty link names are skipped, and duplicates too, so the list keeps the order in which
        // names first appear.
        if (!link.isEmpty() && !links.contains(link))
            links.append(link);
    };
    for (const Band& band : bands) {
        add(band.dataLink);
        for (const ReportObject& object : band.objects) {
            const auto* text = std::get_if<TextObject>(&object);
            if (!text)
                continue;
            add(text->boundLink);
            for (const TextExpression::Segment& segment : text->text.segments())
                add(segment.link);
        }
    }
    return links;
}

} // namespace report
