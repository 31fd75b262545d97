/*
 * Builds the controls that pages share, each named and set up the same way. These are a group box
 * with its align layout and a flat navigator of fixed height showing the browse buttons. There is
 * also a row-selecting grid bound to a data source, and the standard columns for the date window
 * and for the station number.
 */
#include "PageControls.h"

#include <QGroupBox>
#include <QObject>
#include <ui/DBGrid.h>
#include <ui/DBNavigator.h>

namespace pagecontrols {

QGroupBox* groupBox(QWidget* parent, const char* name, const QString& caption, TAlignLayout** layout)
{
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    auto* l = new TAlignLayout(box);
    l->setClientMargins(GroupBoxClient);
    // The layout is made and parented to the box either way; `layout` may be null when the caller
    // needs no pointer to it.
    if (layout)
        *layout = l;
    return box;
}

ui::DBNavigator* navigator(QWidget* parent, const char* name, db::DataSource* source)
{
    auto* nav = new ui::DBNavigator(parent);
    nav->setObjectName(QLatin1String(name));
    nav->setFlat(true);
    nav->setShowHints(true);
    nav->setVisibleButtons(ui::DBNavigator::BrowseButtons);
    // A fixed height so every page's navigator takes the same row height whatever its layout
    // offers.
    nav->setFixedHeight(NavigatorHeight);
    nav->setDataSource(source);
    return nav;
}

ui::DBGrid* grid(QWidget* parent, const char* name, db::DataSource* source)
{
    auto* g = new ui::DBGrid(parent);
    g->setObjectName(QLatin1String(name));
    g->setRowSelect(true);
    g->setDataSource(source);
    return g;
}

QList<ui::GridColumn> dateWindowColumns()
{
    // The year column has a fixed 48 pixels; the two date columns keep the grid's default width.
    return {
        ui::GridColumn(QStringLiteral("YEAR")).setFixedWidth(48),
        ui::GridColumn(QStringLiteral("FROM_DATE")),
        ui::GridColumn(QStringLiteral("TILL_DATE")),
    };
}

ui::GridColumn stationNumberColumn()
{
    // The footer shows a count over the ID field, right-aligned. The cell button stays available
    // even though the cell text cannot be edited.
    return ui::GridColumn(QStringLiteral("STATION_NAME"))
        .setTitle(QObject::tr("No."))
        .setTitleAlignment(Qt::AlignCenter)
        .setFixedWidth(48)
        .setFooterCount(QStringLiteral("ID"))
        .setFooterAlignment(Qt::AlignRight | Qt::AlignVCenter)
        .setCellButton(true)
        // The database makes the name from number and letter: the dialog sets them, typing can't.
        .setReadOnly(true);
}

} // namespace pagecontrols
