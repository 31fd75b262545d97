#pragma once

#include "DwcaSource.h"

namespace exchange {

// Benthos samples as events of their own, with their readings; one occurrence per count.
class DwcaBenthosSource : public DwcaSource
{
public:
    using DwcaSource::DwcaSource;
    void addEvents(DwcaTables& tables) override;
    void addOccurrences(DwcaTables& tables) override;
};

} // namespace exchange
