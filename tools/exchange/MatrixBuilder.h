#pragma once

#include "SampleMatrix.h"

#include <QDate>
#include <QList>
#include <QPair>

namespace fb {
class Attachment;
}

namespace exchange {

struct MatrixOptions
{
    enum class Survey
    {
        Plankton,
        Benthos
    };
    enum class Measure
    {
        Abundance,
        Biomass
    };
    Survey survey = Survey::Plankton;
    Measure measure = Measure::Abundance;
    // Date windows, both days included; the samples of any of them. None: all samples.
    QList<QPair<QDate, QDate>> windows;
    // Zooplankton: each count in its taxon's column, whatever its sub-taxa hold. Without it a
    // count whose sub-taxon counts hold values is shown as those sub-taxa.
    bool rollup = false;
};

// Reads the samples and counts of the collection into a sample by taxon matrix.
class MatrixBuilder
{
public:
    MatrixBuilder(const fb::Attachment& db, MatrixOptions options);

    // The date windows of the seasons (zooplankton) or years (zoobenthos) named "YEAR" or
    // "YEAR/N" (the season's number); throws std::runtime_error for one the database lacks.
    QList<QPair<QDate, QDate>> seasonWindows(const QStringList& seasons) const;

    SampleMatrix build() const;

private:
    const fb::Attachment& m_db;
    MatrixOptions m_options;
};

} // namespace exchange
