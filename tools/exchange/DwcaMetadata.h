#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace exchange {

class DwcaTable;

// What the exported data cover, gathered while the rows are written.
struct DwcaCoverage
{
    QDate first;
    QDate last;
    std::optional<double> west, east, south, north;

    void addDate(const QDate& date);
    void addPosition(double latitude, double longitude);
};

// The archive's descriptor (meta.xml) and its dataset description (eml.xml).
namespace dwcametadata {

QByteArray meta(const QList<const DwcaTable*>& tables, const QString& emlFileName);
// `published` is the day of the export, the only part that changes between exports of the same data.
QByteArray eml(const QString& title, const QString& abstract, const DwcaCoverage& coverage,
               const QDate& published);

} // namespace dwcametadata
} // namespace exchange
