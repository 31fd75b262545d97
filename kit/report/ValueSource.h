#pragma once

#include <QString>
#include <QVariant>

namespace report {

// A field's value as a row holds it, with its display text for objects without a format.
struct CellValue
{
    QVariant value;
    QString display;
};

// Where a band's expressions find the values of the data links' fields.
class ValueSource
{
public:
    virtual ~ValueSource() = default;
    virtual CellValue cell(const QString& link, const QString& field) const = 0;
};

} // namespace report
