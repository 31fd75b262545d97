#pragma once

#include <QAccessibleWidget>

namespace ui {

class DBGrid;
class GridFooter;

// The footer row of a DBGrid as assistive technology reads it: a row named by its fixed text
// ("Total:"), one cell per column with the text the footer shows there, each described by its
// column's title. The last child of the grid's table.
class GridFooterAccessible : public QAccessibleWidget
{
public:
    explicit GridFooterAccessible(GridFooter* footer);

    QString text(QAccessible::Text t) const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    GridFooter* footer() const;
    DBGrid* grid() const;
};

} // namespace ui
