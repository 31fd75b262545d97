#pragma once

#include "ValueSource.h"

#include <QHash>
#include <QStringList>
#include <vector>

namespace report {

// The fields of one data link that a template uses, in the order a snapshot keeps them.
struct LinkColumns
{
    QStringList names;
    QHash<QString, int> index;
    std::vector<bool> needsDisplay; // read the display text too (objects without a format)

    void add(const QString& field, bool display)
    {
        const auto found = index.constFind(field);
        if (found != index.constEnd()) {
            needsDisplay[static_cast<size_t>(*found)] = needsDisplay[static_cast<size_t>(*found)] || display;
            return;
        }
        index.insert(field, static_cast<int>(names.size()));
        names.append(field);
        needsDisplay.push_back(display);
    }
};

// One row of a data band as it was read, with the rows of its detail bands that will print
// under it (one list per detail band). Looking ahead through a snapshot runs no statement twice.
struct RowSnapshot
{
    std::vector<CellValue> cells; // as LinkColumns::names
    std::vector<std::vector<RowSnapshot>> details;
};

} // namespace report
