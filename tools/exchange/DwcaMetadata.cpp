/*
 * Tracks the dates and bounding box of the exported rows and writes the two XML files of a Darwin
 * Core Archive. meta() describes each table as core or extension, as tab-separated, newline-ended,
 * unquoted UTF-8 text with one header line, and lists its terms as fields. eml() writes the
 * dataset's title, publication day, abstract and the coverage gathered in DwcaCoverage. Both build
 * the XML in memory with QXmlStreamWriter and return the bytes.
 */
#include "DwcaMetadata.h"

#include "DwcaTable.h"
#include "NumberText.h"

#include <QXmlStreamWriter>
#include <algorithm>

namespace exchange {

void DwcaCoverage::addDate(const QDate& date)
{
    // Invalid dates are ignored; the first valid date sets both ends.
    if (!date.isValid())
        return;
    // Example: adding 2001-05-03 and then 1999-07-01 leaves first at 1999-07-01 and last at
    // 2001-05-03.
    if (!first.isValid() || date < first)
        first = date;
    if (!last.isValid() || date > last)
        last = date;
}

void DwcaCoverage::addPosition(double latitude, double longitude)
{
    // The first position sets all four bounds; later ones only widen them. Adding (60.5, 28.0) and
    // then (59.8, 29.2) gives south 59.8, north 60.5, west 28.0 and east 29.2.
    south = south ? std::min(*south, latitude) : latitude;
    north = north ? std::max(*north, latitude) : latitude;
    west = west ? std::min(*west, longitude) : longitude;
    east = east ? std::max(*east, longitude) : longitude;
}

namespace dwcametadata {

QByteArray meta(const QList<const DwcaTable*>& tables, const QString& emlFileName)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("archive"));
    xml.writeDefaultNamespace(QStringLiteral("http://rs.tdwg.org/dwc/text/"));
    xml.writeAttribute(QStringLiteral("metadata"), emlFileName);
    for (const DwcaTable* table : tables) {
        xml.writeStartElement(table->isCore() ? QStringLiteral("core") : QStringLiteral("extension"));
        xml.writeAttribute(QStringLiteral("encoding"), QStringLiteral("UTF-8"));
        // The value is the two characters backslash and t, not a tab character; the same holds for
        // "\\n" below.
        xml.writeAttribute(QStringLiteral("fieldsTerminatedBy"), QStringLiteral("\\t"));
        xml.writeAttribute(QStringLiteral("linesTerminatedBy"), QStringLiteral("\\n"));
        // An empty value states that fields are not enclosed in quotes.
        xml.writeAttribute(QStringLiteral("fieldsEnclosedBy"), QString());
        xml.writeAttribute(QStringLiteral("ignoreHeaderLines"), QStringLiteral("1"));
        xml.writeAttribute(QStringLiteral("rowType"), table->rowType());
        xml.writeStartElement(QStringLiteral("files"));
        xml.writeTextElement(QStringLiteral("location"), table->fileName());
        xml.writeEndElement();
        // The core names its ID column and each extension its core ID column, both at column 0,
        // which is also the index of the first term below.
        xml.writeEmptyElement(table->isCore() ? QStringLiteral("id") : QStringLiteral("coreid"));
        xml.writeAttribute(QStringLiteral("index"), QStringLiteral("0"));
        // Each term's position in terms() is its column index.
        for (qsizetype i = 0; i < table->terms().size(); ++i) {
            xml.writeEmptyElement(QStringLiteral("field"));
            xml.writeAttribute(QStringLiteral("index"), QString::number(i));
            xml.writeAttribute(QStringLiteral("term"), table->terms()[i].uri);
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

namespace {

// Wraps the ISO date in a calendarDate element inside the named element.
void writeDate(QXmlStreamWriter& xml, const QString& element, const QDate& date)
{
    xml.writeStartElement(element);
    xml.writeTextElement(QStringLiteral("calendarDate"), date.toString(Qt::ISODate));
    xml.writeEndElement();
}

} // namespace

QByteArray eml(const QString& title, const QString& abstract, const DwcaCoverage& coverage,
               const QDate& published)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    // The prefixes are declared before the root element, so the root and its schemaLocation
    // attribute are written with the eml and xsi prefixes.
    xml.writeNamespace(QStringLiteral("eml://ecoinformatics.org/eml-2.1.1"), QStringLiteral("eml"));
    xml.writeNamespace(QStringLiteral("http://purl.org/dc/terms/"), QStringLiteral("dc"));
    xml.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("xsi"));
    xml.writeStartElement(QStringLiteral("eml://ecoinformatics.org/eml-2.1.1"), QStringLiteral("eml"));
    xml.writeAttribute(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"),
                       QStringLiteral("schemaLocation"),
                       QStringLiteral("eml://ecoinformatics.org/eml-2.1.1 "
                                      "http://rs.gbif.org/schema/eml-gbif-profile/1.1/eml.xsd"));
    // Fixed identifiers, so the only part that changes between exports of the same data is the
    // day.
    xml.writeAttribute(QStringLiteral("packageId"), QStringLiteral("velmar-sea-survey"));
    xml.writeAttribute(QStringLiteral("system"), QStringLiteral("velmar"));
    xml.writeAttribute(QStringLiteral("scope"), QStringLiteral("system"));
    xml.writeAttribute(QStringLiteral("xml:lang"), QStringLiteral("eng"));

    xml.writeStartElement(QStringLiteral("dataset"));
    xml.writeTextElement(QStringLiteral("title"), title);
    xml.writeTextElement(QStringLiteral("pubDate"), published.toString(Qt::ISODate));
    xml.writeTextElement(QStringLiteral("language"), QStringLiteral("eng"));
    xml.writeStartElement(QStringLiteral("abstract"));
    xml.writeTextElement(QStringLiteral("para"), abstract);
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("coverage"));
    xml.writeStartElement(QStringLiteral("geographicCoverage"));
    xml.writeTextElement(QStringLiteral("geographicDescription"), QStringLiteral("Velmar Sea"));
    // addPosition sets all four bounds together, so testing west alone tells whether any position
    // was added.
    if (coverage.west) {
        xml.writeStartElement(QStringLiteral("boundingCoordinates"));
        xml.writeTextElement(QStringLiteral("westBoundingCoordinate"), numbertext::format(*coverage.west));
        xml.writeTextElement(QStringLiteral("eastBoundingCoordinate"), numbertext::format(*coverage.east));
        xml.writeTextElement(QStringLiteral("northBoundingCoordinate"), numbertext::format(*coverage.north));
        xml.writeTextElement(QStringLiteral("southBoundingCoordinate"), numbertext::format(*coverage.south));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    // addDate sets first and last together, so a valid first means last is valid too.
    if (coverage.first.isValid()) {
        xml.writeStartElement(QStringLiteral("temporalCoverage"));
        xml.writeStartElement(QStringLiteral("rangeOfDates"));
        writeDate(xml, QStringLiteral("beginDate"), coverage.first);
        writeDate(xml, QStringLiteral("endDate"), coverage.last);
        xml.writeEndElement();
        xml.writeEndElement();
    }
    // Closes the elements in reverse order of opening.
    xml.writeEndElement(); // coverage
    xml.writeEndElement(); // dataset
    xml.writeEndElement(); // eml
    xml.writeEndDocument();
    return out;
}

} // namespace dwcametadata
} // namespace exchange
