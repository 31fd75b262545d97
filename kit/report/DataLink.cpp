/*
 * Adapts a data source's dataset to DataCursor. Every read goes through requireDataSet, which
 * throws report::Error when the source is gone or yields no dataset. ensureOpen opens an inactive
 * dataset and drops cached fields. field() caches column lookups for one dataset object and
 * forgets them when the source returns a different one. value and displayText give empty results
 * on an empty dataset.
 */
#include "DataLink.h"

#include "Error.h"

#include <db/DataSet.h>

namespace report {

DataLink::DataLink(const QString& name, db::DataSource* source, QObject* parent)
    : QObject(parent), m_source(source)
{
    setObjectName(name);
}

db::DataSet* DataLink::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

db::DataSet* DataLink::requireDataSet() const
{
    db::DataSet* dataSet = this->dataSet();
    if (!dataSet)
        throw Error(QStringLiteral("The data link %1 has no dataset").arg(objectName()));
    return dataSet;
}

void DataLink::ensureOpen() const
{
    db::DataSet* dataSet = requireDataSet();
    // Fields cached from an earlier opening belong to a closed dataset, so they are dropped before
    // reopening.
    if (!dataSet->isActive()) {
        m_fields.clear();
        dataSet->open();
    }
}

void DataLink::first()
{
    db::DataSet* dataSet = requireDataSet();
    if (!dataSet->isActive())
        ensureOpen();
    else
        dataSet->first();
}

void DataLink::next()
{
    requireDataSet()->next();
}

bool DataLink::eof() const
{
    const db::DataSet* dataSet = this->dataSet();
    // A missing or closed dataset reads as end of data, so a loop over it runs zero times.
    return !dataSet || !dataSet->isActive() || dataSet->eof();
}

db::Field* DataLink::field(const QString& column) const
{
    ensureOpen();
    db::DataSet* dataSet = requireDataSet();
    // The source may hand out a different dataset object, so fields cached from the old one are
    // dropped.
    if (m_fieldsOf != dataSet) {
        m_fields.clear();
        m_fieldsOf = dataSet;
    }
    const auto found = m_fields.constFind(column);
    if (found != m_fields.constEnd())
        return *found;
    db::Field* field = dataSet->findField(column);
    if (!field)
        throw Error(QStringLiteral("The data link %1 has no field \"%2\"").arg(objectName(), column));
    m_fields.insert(column, field);
    return field;
}

QVariant DataLink::value(const QString& column) const
{
    const db::Field* f = field(column);
    // The field is looked up even on an empty dataset, so an unknown column throws when there are
    // no rows too.
    return requireDataSet()->isEmpty() ? QVariant() : f->value();
}

QString DataLink::displayText(const QString& column) const
{
    const db::Field* f = field(column);
    return requireDataSet()->isEmpty() ? QString() : f->displayText();
}

void DataLink::close()
{
    m_fields.clear();
    if (db::DataSet* dataSet = this->dataSet())
        dataSet->close();
}

} // namespace report
