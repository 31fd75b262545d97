#include "MainDataModule.h"

#include <fb/Error.h>

QPointer<TMainDataModule> MainDataModule;

namespace {

const char* const DefaultDatabase = "DATA_Velmar.fdb";
const char* const DatabaseVariable = "VELMAR_DATABASE";

} // namespace

TMainDataModule::TMainDataModule(QObject* parent) : TMainDataModule(Opening::BrowsingChains, parent) {}

TMainDataModule::TMainDataModule(Opening opening, QObject* parent) : QObject(parent), m_opening(opening)
{
    setObjectName(QStringLiteral("MainDataModule"));
    createZooplanktonChain();
    createZoobenthosChain();
    createMapAndChartData();
    createReportData();
    protectEditedRows();
    // The connection is stored connected: it opens while the module is set up.
    openConnection();
    DataModuleCreate();
}

TMainDataModule::~TMainDataModule()
{
    DataModuleDestroy();
}

QString TMainDataModule::databaseName()
{
    const QString configured = qEnvironmentVariable(DatabaseVariable).trimmed();
    return configured.isEmpty() ? QString::fromLatin1(DefaultDatabase) : configured;
}

fb::ConnectionParams TMainDataModule::connectionParams()
{
    fb::ConnectionParams params;
    params.database = databaseName();
    params.password = QStringLiteral("plumbline");
    params.user = QStringLiteral("SYSDBA");
    params.charset = QStringLiteral("WIN1251");
    params.dialect = 3;
    fb::applyLoginEnvironment(params);
    return params;
}

fb::TransactionOptions TMainDataModule::readTransactionOptions()
{
    // write, nowait, rec_version, read_committed: sees every committed change at once and
    // never waits for a lock.
    return fb::TransactionOptions{}
        .setIsolation(fb::Isolation::ReadCommitted)
        .setRecordVersion(true)
        .setWait(false)
        .setReadOnly(false);
}

fb::TransactionOptions TMainDataModule::writeTransactionOptions()
{
    // write, read committed, nowait: fails at once on another connection's lock. Not a
    // snapshot: commit retaining keeps a snapshot's view, in which a row that another user
    // stored since the transaction began can't be changed at all ("update conflicts with
    // concurrent update"), though nobody holds it.
    return fb::TransactionOptions{}
        .setIsolation(fb::Isolation::ReadCommitted)
        .setRecordVersion(true)
        .setWait(false)
        .setReadOnly(false);
}

void TMainDataModule::openConnection()
{
    if (connected())
        return;
    fb::Attachment attachment = fb::Attachment::attach(connectionParams());
    m_database.emplace(std::move(attachment));
    m_connectionLost = false;
    // Both transactions start on first use and stay active for the whole run.
    m_readTransaction.emplace(*m_database, readTransactionOptions());
    m_writeTransaction.emplace(*m_database, writeTransactionOptions());
    // A database that can only be read: nothing offers a change that would fail.
    if (m_database->isReadOnly())
        for (const auto& [dataSet, access] : m_dataSets)
            dataSet->setAllowedUpdateKinds({});
    pFIBDatabase1AfterConnect();
}

void TMainDataModule::closeConnection()
{
    if (!connected())
        return;
    // Nothing may outlive the attachment: the datasets' cursors and statements go first, then
    // both transactions end by rollback, so an edit that was never stored, or a row lock,
    // ends without effect.
    closeDatasets();
    for (auto* transaction : {&m_writeTransaction, &m_readTransaction}) {
        if (*transaction && (*transaction)->isActive()) {
            try {
                (*transaction)->rollback();
            } catch (const fb::Error&) {
                // A connection that is already gone has nothing left to roll back.
            }
        }
        transaction->reset();
    }
    try {
        m_database->detach();
    } catch (const fb::Error&) {
        // Detaching a lost connection fails; the handle is released all the same.
    }
    m_database.reset();
    pFIBDatabase1AfterDisconnect();
}

bool TMainDataModule::connected() const
{
    return m_database && m_database->isAttached();
}

bool TMainDataModule::isReadOnly() const
{
    return m_database && m_database->isReadOnly();
}

void TMainDataModule::restoreLostConnection()
{
    if (!m_connectionLost || !m_database)
        return;
    // Without waiting, as the connection's settings say. A failure leaves the connection lost
    // and is the failure of the operation that needed it; the next one tries again.
    fb::Attachment fresh = fb::Attachment::attach(connectionParams());
    // The datasets keep their rows, their current rows and an edit in progress; what they
    // prepared on the old connection goes. The objects stay where the datasets point to.
    for (const auto& [dataSet, access] : m_dataSets)
        dataSet->dropStatements();
    m_schemaInfo.reset();
    *m_readTransaction = fb::Transaction(fresh, readTransactionOptions());
    *m_writeTransaction = fb::Transaction(fresh, writeTransactionOptions());
    *m_database = std::move(fresh);
    m_connectionLost = false;
}

void TMainDataModule::protectEditedRows()
{
    // Every dataset that can be changed locks the row it edits, so that two users can't
    // overwrite each other's change; a cancelled edit lets go of its lock.
    for (const auto& [dataSet, access] : m_dataSets) {
        if (access != Access::Updates || !dataSet->canModify())
            continue;
        dataSet->setOptions(dataSet->options() | db::Option::ProtectedEdit);
        connect(dataSet, &db::DataSet::afterCancel, this, &TMainDataModule::releaseRowLocks);
    }
}

void TMainDataModule::releaseRowLocks()
{
    // The write transaction holds nothing but row locks between stored changes (each change is
    // committed at once), so rolling it back while no dataset edits loses nothing.
    for (const auto& [dataSet, access] : m_dataSets)
        if (access == Access::Updates && dataSet->isEditing())
            return;
    if (m_writeTransaction && m_writeTransaction->isActive() && connected()) {
        try {
            m_writeTransaction->rollback();
        } catch (const fb::Error&) {
            // A connection that is gone holds no locks any more.
        }
    }
}

fb::Attachment& TMainDataModule::pFIBDatabase1()
{
    if (!m_database)
        throw fb::Error(tr("The database is not connected."));
    return *m_database;
}

fb::Transaction& TMainDataModule::pFIBReadTransaction()
{
    if (!m_readTransaction)
        throw fb::Error(tr("The database is not connected."));
    return *m_readTransaction;
}

fb::Transaction& TMainDataModule::pFIBWriteTransaction()
{
    if (!m_writeTransaction)
        throw fb::Error(tr("The database is not connected."));
    return *m_writeTransaction;
}

void TMainDataModule::DataModuleCreate()
{
    openConnection();
}

void TMainDataModule::DataModuleDestroy()
{
    closeConnection();
    NewSampleParent.clear();
}

void TMainDataModule::pFIBDatabase1AfterConnect()
{
    bindDataSets();
    if (m_opening == Opening::ReportsOnly)
        return;
    try {
        // Their details follow in cascade.
        for (db::DataSet* dataSet : {dtsSeasons, dtsYears, dtsSamples2, dtsSediments, dtsSamplers})
            dataSet->open();
    } catch (...) {
        // The failure ends the module's creation: nothing may keep statements of the connection.
        closeDatasets();
        throw;
    }
}

void TMainDataModule::pFIBDatabase1AfterDisconnect()
{
    for (db::DataSet* dataSet : {dtsSeasons, dtsYears, dtsSamples2, dtsSediments, dtsSamplers})
        dataSet->close();
}

void TMainDataModule::closeDatasets()
{
    // Every dataset of the module closes here and lets go of its statements, before the
    // transactions end and the connection detaches. Masters close first, while their details
    // can still follow them: closing a master discards its edit, which moves its details.
    for (const auto& [dataSet, access] : m_dataSets) {
        try {
            dataSet->close();
        } catch (const std::exception&) {
            // A detail that can't follow a discarded edit any more is about to close anyway.
        }
    }
    for (const auto& [dataSet, access] : m_dataSets) {
        dataSet->setAttachment(nullptr);
        dataSet->setTransaction(nullptr);
        dataSet->setUpdateTransaction(nullptr);
    }
    m_schemaInfo.reset();
}
