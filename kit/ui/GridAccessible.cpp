/*
 * Exposes a DBGrid to assistive technology as a table. A factory installed once maps the grid and
 * its footer to their interfaces. Children are numbered row by row, with a title row and an
 * indicator column ahead of the data and the footer as one extra child while it shows. Cell
 * interfaces are made on demand, registered with QAccessible and cached under a key built from
 * kind, row and column. The cache is emptied when rows or columns change and when the interface is
 * destroyed.
 */
#include "GridAccessible.h"

#include "DBGrid.h"
#include "GridFooter.h"
#include "GridFooterAccessible.h"
#include "GridIndicatorHeader.h"
#include "GridModel.h"
#include "GridTitleHeader.h"

namespace ui {

namespace {

using Kind = GridCellAccessible::Kind;

qint64 cellKey(Kind kind, int row, int column)
{
    // Kind goes above bit 56, row+1 in bits 28–55 and column+1 in the low bits. The +1 turns -1
    // (title row, indicator column) into 0. For example, kind 1, row 4, column 2 gives
    // (1<<56)|(5<<28)|3.
    return (qint64(kind) << 56) | (qint64(row + 1) << 28) | qint64(column + 1);
}

QAccessibleInterface* factory(const QString& className, QObject* object)
{
    if (className == QLatin1StringView("ui::DBGrid"))
        if (auto* grid = qobject_cast<DBGrid*>(object))
            return new GridAccessible(grid);
    if (className == QLatin1StringView("ui::GridFooter"))
        if (auto* footer = qobject_cast<GridFooter*>(object))
            return new GridFooterAccessible(footer);
    // Any other class gets nullptr, which leaves it to Qt's other interfaces.
    return nullptr;
}

} // namespace

GridAccessible::GridAccessible(DBGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {}

GridAccessible::~GridAccessible()
{
    clearCells();
}

void GridAccessible::install()
{
    // The function-local static runs the lambda once, so repeated install calls add the factory
    // only once.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

GridAccessible* GridAccessible::of(DBGrid* grid)
{
    return grid ? dynamic_cast<GridAccessible*>(QAccessible::queryAccessibleInterface(grid)) : nullptr;
}

DBGrid* GridAccessible::grid() const
{
    return static_cast<DBGrid*>(object());
}

bool GridAccessible::hasFooter() const
{
    return grid()->footer() && !grid()->footer()->isHidden();
}

QAccessibleInterface* GridAccessible::cell(Kind kind, int row, int column) const
{
    const qint64 key = cellKey(kind, row, column);
    // A cached id returns the interface already registered. A new one is registered to get the id
    // that clearCells later deletes it by.
    if (const auto found = m_cells.constFind(key); found != m_cells.constEnd())
        return QAccessible::accessibleInterface(*found);
    auto* made = new GridCellAccessible(grid(), kind, row, column);
    m_cells.insert(key, QAccessible::registerAccessibleInterface(made));
    return made;
}

void GridAccessible::clearCells()
{
    for (const QAccessible::Id id : std::as_const(m_cells))
        QAccessible::deleteAccessibleInterface(id);
    m_cells.clear();
}

int GridAccessible::columnCount() const
{
    return grid()->gridModel()->columnCount();
}

int GridAccessible::rowCount() const
{
    return grid()->gridModel()->rowCount();
}

int GridAccessible::childCount() const
{
    // Three rows and two columns give (3+1)*(2+1) = 12 cells: the corner, 2 titles, 3 row marks
    // and 6 data cells. One more is added while the footer shows.
    return (rowCount() + 1) * (columnCount() + 1) + (hasFooter() ? 1 : 0);
}

QAccessibleInterface* GridAccessible::child(int index) const
{
    const int width = columnCount() + 1;
    const int cells = (rowCount() + 1) * width;
    if (index == cells && hasFooter())
        return QAccessible::queryAccessibleInterface(grid()->footer());
    if (index < 0 || index >= cells)
        return nullptr;
    // With width 3, index 7 gives row 7/3-1 = 1 and column 7%3-1 = 0, the first data cell of the
    // second row. Index 3 gives row 0, column -1, that row's mark.
    const int row = index / width - 1;
    const int column = index % width - 1;
    if (row < 0)
        return cell(column < 0 ? Kind::Corner : Kind::Title, -1, column);
    return column < 0 ? cell(Kind::RowMark, row, -1) : cell(Kind::Data, row, column);
}

int GridAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (!child)
        return -1;
    const int width = columnCount() + 1;
    // The footer is matched before the cast because its interface is no cell. Footer cells are
    // children of the footer, not of the grid.
    if (child->object() && child->object() == grid()->footer())
        return hasFooter() ? (rowCount() + 1) * width : -1;
    const auto* c = dynamic_cast<const GridCellAccessible*>(child);
    if (!c || !c->isValid() || c->kind() == Kind::Footer)
        return -1;
    switch (c->kind()) {
    case Kind::Corner:
        return 0;
    case Kind::Title:
        return c->columnIndex() + 1;
    case Kind::RowMark:
        return (c->rowIndex() + 1) * width;
    default:
        return (c->rowIndex() + 1) * width + c->columnIndex() + 1;
    }
}

QAccessibleInterface* GridAccessible::childAt(int x, int y) const
{
    const QPoint point(x, y);
    const DBGrid* g = grid();
    const auto contains = [&point](const QWidget* w) {
        return w->isVisible() && w->rect().contains(w->mapFromGlobal(point));
    };
    // x and y are screen coordinates, mapped into each part in turn. A point on the corner matches
    // no part and yields nullptr.
    if (hasFooter() && contains(g->footer()))
        return QAccessible::queryAccessibleInterface(g->footer());
    if (contains(g->viewport())) {
        const QModelIndex index = g->indexAt(g->viewport()->mapFromGlobal(point));
        return index.isValid() ? cell(Kind::Data, index.row(), index.column()) : nullptr;
    }
    if (contains(g->titleHeader())) {
        const int column = g->titleHeader()->logicalIndexAt(g->titleHeader()->mapFromGlobal(point));
        return column >= 0 ? cell(Kind::Title, -1, column) : nullptr;
    }
    if (contains(g->indicator())) {
        const int row = g->indicator()->logicalIndexAt(g->indicator()->mapFromGlobal(point));
        return row >= 0 ? cell(Kind::RowMark, row, -1) : nullptr;
    }
    return nullptr;
}

QAccessibleInterface* GridAccessible::focusChild() const
{
    const QModelIndex current = grid()->currentIndex();
    // While a cell editor holds the focus the grid itself lacks it, so no focused cell is
    // reported.
    if (!current.isValid() || !grid()->hasFocus())
        return nullptr;
    return cell(Kind::Data, current.row(), current.column());
}

void* GridAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessibleInterface* GridAccessible::cellAt(int row, int column) const
{
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return nullptr;
    return cell(Kind::Data, row, column);
}

int GridAccessible::selectedCellCount() const
{
    // Selected indexes are counted, so a whole selected row counts once per column.
    return int(grid()->selectionModel()->selectedIndexes().size());
}

QList<QAccessibleInterface*> GridAccessible::selectedCells() const
{
    QList<QAccessibleInterface*> cells;
    for (const QModelIndex& index : grid()->selectionModel()->selectedIndexes())
        cells << cell(Kind::Data, index.row(), index.column());
    return cells;
}

QString GridAccessible::columnDescription(int column) const
{
    return grid()->gridModel()->headerData(column, Qt::Horizontal).toString();
}

QList<int> GridAccessible::selectedColumns() const
{
    QList<int> columns;
    for (const QModelIndex& index : grid()->selectionModel()->selectedColumns())
        columns << index.column();
    return columns;
}

QList<int> GridAccessible::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : grid()->selectionModel()->selectedRows())
        rows << index.row();
    return rows;
}

bool GridAccessible::isColumnSelected(int column) const
{
    return grid()->selectionModel()->isColumnSelected(column);
}

bool GridAccessible::isRowSelected(int row) const
{
    return grid()->selectionModel()->isRowSelected(row);
}

bool GridAccessible::selectRow(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    const QModelIndex current = grid()->currentIndex();
    // The current column is kept so only the row changes; with no current index the first column
    // is used.
    grid()->setCurrentIndex(grid()->gridModel()->index(row, current.isValid() ? current.column() : 0));
    return true;
}

void GridAccessible::modelChange(QAccessibleTableModelChangeEvent* event)
{
    // Cells are found by position: after a change of the rows or columns they would name other
    // ones.
    if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged)
        clearCells();
}

} // namespace ui
