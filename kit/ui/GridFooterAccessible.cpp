/*
 * Exposes a grid's footer row to accessibility tools as a row whose children are its footer cells,
 * one per footer cell. The cell interfaces are not made here: child() asks the grid's table
 * interface for a footer cell by column, and indexOfChild() maps a cell back to its column.
 * childAt() tests each child's rectangle in turn. The row's name is the footer's label; every
 * other text comes from the plain widget.
 */
#include "GridFooterAccessible.h"

#include "DBGrid.h"
#include "GridAccessible.h"
#include "GridFooter.h"

namespace ui {

GridFooterAccessible::GridFooterAccessible(GridFooter* footer)
    : QAccessibleWidget(footer, QAccessible::Footer)
{}

GridFooter* GridFooterAccessible::footer() const
{
    return static_cast<GridFooter*>(object());
}

DBGrid* GridFooterAccessible::grid() const
{
    // The footer's parent widget is the grid; when that parent is not a DBGrid, the cast yields
    // nullptr.
    return qobject_cast<DBGrid*>(footer()->parentWidget());
}

QString GridFooterAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name)
        return footer()->label();
    return QAccessibleWidget::text(t);
}

int GridFooterAccessible::childCount() const
{
    return footer()->cellCount();
}

QAccessibleInterface* GridFooterAccessible::child(int index) const
{
    GridAccessible* table = GridAccessible::of(grid());
    if (!table || index < 0 || index >= childCount())
        return nullptr;
    return table->cell(GridCellAccessible::Kind::Footer, -1, index);
}

int GridFooterAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* cell = dynamic_cast<const GridCellAccessible*>(child);
    if (!cell || cell->kind() != GridCellAccessible::Kind::Footer || !cell->isValid())
        return -1;
    // A footer cell's index among the children equals its column index, so child(indexOfChild(c))
    // returns the same column.
    return cell->columnIndex();
}

QAccessibleInterface* GridFooterAccessible::childAt(int x, int y) const
{
    for (int i = 0; i < childCount(); ++i)
        if (QAccessibleInterface* cell = child(i); cell && cell->rect().contains(x, y))
            return cell;
    return nullptr;
}

} // namespace ui
