/*
 * Builds a temporary database from a script, attaches to it and opens two no-wait transactions: a
 * read-committed, record-version one that datasets read through and a concurrency one that their
 * updates run in. Every dataset and source made here is a child of one QObject. The destructor
 * unprepares and deletes them, ends both transactions and only then detaches.
 */
#include "ui_DataFixture.h"

#include "SqlProbe.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <db/Separators.h>
#include <fb/Statement.h>

DataFixture::DataFixture(const QString& script) : m_database(script), m_attachment(m_database.attach())
{
    db::useProgramSeparators();
    m_read = std::make_unique<fb::Transaction>(m_attachment, fb::TransactionOptions()
                                                                 .setIsolation(fb::Isolation::ReadCommitted)
                                                                 .setRecordVersion(true)
                                                                 .setWait(false));
    m_write = std::make_unique<fb::Transaction>(
        m_attachment, fb::TransactionOptions().setIsolation(fb::Isolation::Concurrency).setWait(false));
}

DataFixture::~DataFixture()
{
    // Every dataset, nested ones included, is unprepared while both transactions and the
    // attachment still exist.
    for (auto* ds : m_owner.findChildren<db::DataSet*>())
        ds->unprepare();
    // Sources go before the datasets they point to.
    qDeleteAll(m_owner.findChildren<db::DataSource*>(Qt::FindDirectChildrenOnly));
    qDeleteAll(m_owner.findChildren<db::DataSet*>(Qt::FindDirectChildrenOnly));
    // The transactions end before the attachment detaches.
    m_read.reset();
    m_write.reset();
    m_attachment.detach();
}

db::DataSet* DataFixture::dataSet(const QString& name)
{
    auto* ds = new db::DataSet(&m_owner);
    ds->setObjectName(name);
    ds->setAttachment(&m_attachment);
    ds->setTransaction(m_read.get());
    ds->setUpdateTransaction(m_write.get());
    ds->setAutoCommit(true);
    return ds;
}

db::DataSource* DataFixture::source(db::DataSet* dataSet)
{
    auto* s = new db::DataSource(&m_owner);
    s->setDataSet(dataSet);
    return s;
}

QVariant DataFixture::stored(const QString& sql)
{
    // Uses the database's connection parameters rather than m_attachment, so the value comes from
    // a separate connection.
    return sqlprobe::value(m_database.params(), sql);
}

void DataFixture::execute(const QString& sql)
{
    sqlprobe::execute(m_database.params(), sql);
}

void showActive(QWidget* window)
{
    window->show();
    window->activateWindow();
    // A window that never becomes active only logs a warning, and the test goes on.
    if (!QTest::qWaitForWindowActive(window))
        qWarning("window not active");
}
