#pragma once

#include "TemplateObjects.h"

#include <QMarginsF>
#include <QSizeF>
#include <QStringList>
#include <vector>

namespace report {

enum class BandKind
{
    ReportTitle,   // once, at the top of the first page
    PageHeader,    // at the top of every page (but the first, unless onFirstPage)
    MasterData,    // once per row of its data link
    DetailData,    // once per row of its link, for each row of its master band
    SubdetailData, // likewise under a detail band
    Footer,        // after the rows of its data band
    PageFooter     // at the bottom of every page
};

struct Band
{
    QString name;
    BandKind kind = BandKind::MasterData;
    double height = 0; // millimetres
    QString dataLink;  // data bands
    int master = -1;   // detail and sub-detail bands: index of the band above
    int footerOf = -1; // footers: index of their data band
    // Rows of a data band with detail bands print only when a detail band prints at least one
    // row under them.
    bool needsDetailRows = false;
    bool onFirstPage = false; // page header
    std::vector<ReportObject> objects;

    bool isData() const
    {
        return kind == BandKind::MasterData || kind == BandKind::DetailData ||
               kind == BandKind::SubdetailData;
    }
};

// A page of the template: its paper, its margins and the columns of the data bands and footers.
// Title, page header and page footer span the printable width.
struct PageSetup
{
    QString name;
    QSizeF size{210, 297};
    QMarginsF margins{10, 10, 10, 10};
    double columnWidth = 190;
    std::vector<double> columnPositions{0}; // from the left margin

    QRectF printableRect() const { return QRectF(QPointF(0, 0), size).marginsRemoved(margins); }
    int columns() const { return static_cast<int>(columnPositions.size()); }
};

// A report template: data, read by TemplateReader, never changed while reports are built.
struct Template
{
    QString name;
    PageSetup page;
    std::vector<Band> bands; // in the file's order

    // The first band of that kind, or -1.
    int bandOf(BandKind kind) const;
    int indexOf(const QString& bandName) const;
    // Master bands: the data bands that no band is above, in order.
    std::vector<int> topDataBands() const;
    // The detail bands directly under `band`, in order.
    std::vector<int> detailBands(int band) const;
    // The footer of `band`, or -1.
    int footerOf(int band) const;
    // Every data link the template names (bands, bound objects, expressions), each once.
    QStringList dataLinks() const;
};

} // namespace report
