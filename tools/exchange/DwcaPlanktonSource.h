#pragma once

#include "DwcaSource.h"

namespace exchange {

// Visits as parent events, their layers as child events and sub-layers as children of their
// layer; one occurrence per count and per listed sub-taxon count that holds a value.
class DwcaPlanktonSource : public DwcaSource
{
public:
    using DwcaSource::DwcaSource;
    void addEvents(DwcaTables& tables) override;
    void addOccurrences(DwcaTables& tables) override;
};

} // namespace exchange
