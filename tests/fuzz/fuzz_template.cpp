// Report templates as any bytes: a template is refused with a reason or read whole, and what is
// read holds together: names used once, bands above the bands that refer to them, columns on
// the page, and formats that apply to any value.
#include "FuzzCheck.h"

#include <QDate>
#include <cmath>
#include <limits>
#include <report/Error.h>
#include <report/TemplateReader.h>

namespace {

using report::Band;
using report::BandKind;

// A NaN or infinite value in position or size fails the check.
bool finite(const QRectF& box)
{
    return std::isfinite(box.x()) && std::isfinite(box.y()) && std::isfinite(box.width()) &&
           std::isfinite(box.height());
}

// The printable area must be at least 1 by 1, with 1 to 20 columns. Each column must start at 0 or
// later and fit inside the printable width, allowing 0.01 for rounding.
void checkPage(const report::PageSetup& page)
{
    const QRectF printable = page.printableRect();
    FUZZ_CHECK(finite(printable) && printable.width() >= 1 && printable.height() >= 1, QString());
    FUZZ_CHECK(page.columns() >= 1 && page.columns() <= 20, QString::number(page.columns()));
    FUZZ_CHECK(page.columnWidth >= 1, QString::number(page.columnWidth));
    for (double position : page.columnPositions)
        FUZZ_CHECK(position >= 0 && position + page.columnWidth <= printable.width() + 0.01,
                   QString::number(position));
}

// The band at index is checked against the whole template. Its height must fit on the page. It
// must be a data band exactly when it has a data link. A detail band's master must come earlier
// and be one level up, and every other band has master -1. A footer must follow the data band it
// belongs to and be the one the template's lookup returns.
void checkBand(const report::Template& t, int index)
{
    const Band& band = t.bands[size_t(index)];
    FUZZ_CHECK(band.height >= 0 && band.height <= t.page.printableRect().height(), band.name);
    FUZZ_CHECK(band.isData() == !band.dataLink.isEmpty(), band.name);
    if (band.kind == BandKind::DetailData || band.kind == BandKind::SubdetailData) {
        // master < index is what keeps a band below the band it refers to.
        FUZZ_CHECK(band.master >= 0 && band.master < index, band.name);
        const BandKind above =
            band.kind == BandKind::DetailData ? BandKind::MasterData : BandKind::DetailData;
        FUZZ_CHECK(t.bands[size_t(band.master)].kind == above, band.name);
    } else {
        FUZZ_CHECK(band.master == -1, band.name);
    }
    if (band.kind == BandKind::Footer) {
        FUZZ_CHECK(band.footerOf >= 0 && band.footerOf < index && t.bands[size_t(band.footerOf)].isData(),
                   band.name);
        // This checks the link in reverse: asking the template for the footer of that data band
        // must return this very band.
        FUZZ_CHECK(t.footerOf(band.footerOf) == index, band.name);
    }
    // These kinds occur once, so the lookup by kind must land on this band.
    if (band.kind == BandKind::ReportTitle || band.kind == BandKind::PageHeader ||
        band.kind == BandKind::PageFooter)
        FUZZ_CHECK(t.bandOf(band.kind) == index, band.name);
    if (band.needsDetailRows)
        FUZZ_CHECK(!t.detailBands(index).empty(), band.name);
}

// The values a report's fields hold, and some no field should.
void applyFormats(const report::TextObject& text)
{
    // A null value, NaN, minus infinity, a huge double, a near-minimal 64-bit integer, dates at
    // both far ends and a string. The results are thrown away, since apply only has to cope with
    // each of them.
    static const QVariant values[] = {QVariant(),
                                      QVariant(0.0),
                                      QVariant(-1234.5678),
                                      QVariant(1e300),
                                      QVariant(std::numeric_limits<double>::quiet_NaN()),
                                      QVariant(-std::numeric_limits<double>::infinity()),
                                      QVariant(qint64(-9223372036854775807LL)),
                                      QVariant(QDate(2024, 3, 5)),
                                      QVariant(QDateTime(QDate(1, 1, 1), QTime(23, 59, 59, 999))),
                                      QVariant(QStringLiteral("text"))};
    for (const QVariant& value : values)
        (void)text.format.apply(value, QStringLiteral("shown"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The whole input is read as the template's XML.
    const QByteArray xml(reinterpret_cast<const char*>(data), qsizetype(size));
    report::Template t;
    try {
        t = report::TemplateReader::read(xml);
    } catch (const report::TemplateError& e) {
        FUZZ_CHECK(!e.reason().isEmpty(), QString());
        return 0;
    }
    checkPage(t.page);
    QStringList names;
    // names gathers every band name and every object name, to check later that no name appears
    // twice.
    for (int i = 0; i < int(t.bands.size()); ++i) {
        const Band& band = t.bands[size_t(i)];
        checkBand(t, i);
        names << band.name;
        for (const report::ReportObject& object : band.objects) {
            std::visit([&names](const auto& o) { names << o.name; }, object);
            if (const auto* text = std::get_if<report::TextObject>(&object)) {
                FUZZ_CHECK(finite(text->box) && text->font.pointSize >= 1, text->name);
                applyFormats(*text);
            }
        }
    }
    // removeDuplicates returns how many copies it dropped, so 0 means every name is unique; two
    // empty names would also fail.
    FUZZ_CHECK(names.removeDuplicates() == 0, names.join(u' '));
    const QStringList links = t.dataLinks();
    // The list is copied because removeDuplicates changes what it works on and links is const.
    FUZZ_CHECK(QStringList(links).removeDuplicates() == 0, links.join(u' '));
    return 0;
}
