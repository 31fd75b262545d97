#pragma once

#include <QDate>
#include <QString>

namespace fb {
class Attachment;
}

namespace exchange {

struct DwcaOptions
{
    bool plankton = true;
    bool benthos = true;
    QDate from; // invalid: no lower bound
    QDate till; // invalid: no upper bound
};

struct DwcaSummary
{
    qint64 events = 0;
    qint64 occurrences = 0;
    qint64 measurements = 0;
    qint64 eventsWithoutPosition = 0; // visits or samples of stations without coordinates

    qint64 rows() const { return events + occurrences + measurements; }
};

// Writes a Darwin Core Archive of the collection for OBIS and GBIF: event.txt (core),
// occurrence.txt, extendedmeasurementorfact.txt, eml.xml and meta.xml. Every ID is made from the
// database keys, so exports of the same data are equal except for the day in eml.xml.
class DwcaExporter
{
public:
    DwcaExporter(const fb::Attachment& db, DwcaOptions options);

    // Throws fb::Error or std::runtime_error; `zipFile` is replaced only by a complete archive.
    DwcaSummary write(const QString& zipFile, const QDate& today = QDate::currentDate());

private:
    QString title() const;

    const fb::Attachment& m_db;
    DwcaOptions m_options;
};

} // namespace exchange
