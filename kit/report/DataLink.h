#pragma once

#include "DataCursor.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <db/DataSource.h>

namespace db {
class DataSet;
class Field;
} // namespace db

namespace report {

// A report's view of a data source: the cursor the template's expressions reach by the link's
// name (its objectName, e.g. "frxDBDataset10"). It opens the dataset when first read, walks it
// as the engine asks, and closes it when the report has been built. A dataset already open (a
// list a dialog left on its chosen row) is read where it stands until the engine walks it.
class DataLink : public QObject, public DataCursor
{
    Q_OBJECT
public:
    DataLink(const QString& name, db::DataSource* source, QObject* parent = nullptr);

    db::DataSource* dataSource() const { return m_source; }
    db::DataSet* dataSet() const;

    void first() override;
    void next() override;
    bool eof() const override;
    QVariant value(const QString& column) const override;
    QString displayText(const QString& column) const override;
    void close() override;

private:
    db::DataSet* requireDataSet() const;
    void ensureOpen() const;
    db::Field* field(const QString& column) const;

    QPointer<db::DataSource> m_source;
    // Fields made from the columns live only while the dataset is open.
    mutable QHash<QString, db::Field*> m_fields;
    mutable QPointer<db::DataSet> m_fieldsOf;
};

} // namespace report
