#pragma once

#include <QString>
#include <QVariant>

namespace report {

// What the engine reads a report's data through: rows walked from the first to the end, and
// the values of the current row by column name. A cursor opens what it reads on first need;
// a detail's cursor that follows its master is the data's business, not the engine's.
class DataCursor
{
public:
    virtual ~DataCursor() = default;

    // To the first row (opening the data when needed); eof() when there is none.
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // The current row's value; an invalid QVariant for NULL. Throws report::Error for a column
    // the data doesn't have.
    virtual QVariant value(const QString& column) const = 0;
    // The value as the data shows it by itself, for objects with no format of their own.
    virtual QString displayText(const QString& column) const;
    // The report has been built: the data may be closed.
    virtual void close() {}
};

} // namespace report
