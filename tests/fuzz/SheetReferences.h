#pragma once

#include <FieldReferences.h>

// A few stations and taxa for the field sheet trials: a station with a letter and one without,
// top-level taxa, sub-taxa, a taxon below a sub-taxon, and a name that two taxa share.
inline exchange::FieldReferences sheetReferences()
{
    exchange::FieldReferences lists;
    lists.stations = {{32, QString()}, {12, QStringLiteral("a")}, {7, QString::fromUtf8("б")}};
    lists.taxa = {{1, 0, QStringLiteral("Calanipeda aquaedulcis")},
                  {2, 0, QStringLiteral("Arctodiaptomus salinus")},
                  {10, 0, QStringLiteral("Moina mongolica")},
                  {10020, 2, QStringLiteral("Arctodiaptomus salinus, nauplii")},
                  {10021, 2, QStringLiteral("Arctodiaptomus salinus, adults")},
                  {10030, 10020, QStringLiteral("Below a sub-taxon")},
                  {40, 0, QStringLiteral("Rotatoria")},
                  {41, 0, QStringLiteral("rotatoria")}};
    return lists;
}
