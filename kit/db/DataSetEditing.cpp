// New rows, edits, post, cancel, delete and single-row refresh.
#include "DataSetPrivate.h"
#include "DefaultValue.h"
#include "Error.h"

#include <fb/Attachment.h>
#include <fb/Error.h>
#include <fb/Transaction.h>

namespace db {

// True when any one of the three kinds is possible: an insert statement with Insert allowed, a
// delete statement with Delete allowed, or an update statement with Modify allowed. With no
// allowed kinds it is false even when all statements are set.
bool DataSet::canModify() const
{
    return canInsert() || canDelete() ||
           (!d->update.isEmpty() && d->allowedUpdates.testFlag(UpdateKind::Modify));
}

bool DataSet::canInsert() const
{
    return !d->insert.isEmpty() && d->allowedUpdates.testFlag(UpdateKind::Insert);
}

bool DataSet::canDelete() const
{
    return !d->remove.isEmpty() && d->allowedUpdates.testFlag(UpdateKind::Delete);
}

namespace {

// The db::Error names the dataset by its objectName(), so one message can tell apart several
// datasets on a form.
void requireActive(const DataSet* dataSet)
{
    if (!dataSet->isActive())
        throw Error(
            DataSet::tr("%1: Cannot perform this operation on a closed dataset").arg(dataSet->objectName()));
}

// A change that reached no row: deleted by another user, or stored by one after the update
// transaction began, which it can't see.
Error rowNotFound(const DataSet* dataSet)
{
    // Returned rather than thrown, so each caller throws it at the point where it found a zero row
    // count.
    return Error(DataSet::tr("%1: the row was not found in the database; another user may have changed or "
                             "deleted it. Read the data again.")
                     .arg(dataSet->objectName()));
}

// A row that another connection's transaction holds. The engine's own words open with
// "deadlock", which tells a user nothing, so a plain sentence goes first.
fb::Error heldByAnotherUser(const fb::Error& error)
{
    // The engine's codes, SQL state, SQL code and full message are carried over, so a handler can
    // still classify the error as a lock conflict.
    return fb::Error(
        DataSet::tr("Another user is editing this record. It can be changed once they have saved "
                    "or cancelled their change.") +
            QStringLiteral("\n\n") + error.message(),
        error.gdsCodes(), error.sqlState(), error.sqlCode(), error.fullMessage());
}

} // namespace

// Only lock conflicts get the plainer text. Any other fb::Error leaves through the bare throw with
// its own type and contents.
void DataSet::Private::executeChange(StatementCache& statement, StatementKind kind, fb::Transaction& tx,
                                     qint64* affected)
{
    try {
        execute(statement, kind, tx, affected);
    } catch (const fb::Error& error) {
        if (error.isLockConflict())
            throw heldByAnotherUser(error);
        throw;
    }
}

// Returns false only when post() was abandoned by a beforePost veto. An edit with no changes is
// cancelled instead of stored, and for a new row that removes the row. Errors from post()
// propagate to the caller.
bool DataSet::Private::checkBrowseMode()
{
    if (!editing())
        return true;
    if (modified)
        return q->post();
    q->cancel();
    return true;
}

bool DataSet::insert()
{
    requireActive(this);
    return d->startNewRow(false);
}

bool DataSet::append()
{
    requireActive(this);
    return d->startNewRow(true);
}

// The read-only check runs before checkBrowseMode, so a pending edit is not posted for an insert
// that can't happen. The veto is asked only after that edit has been stored or dropped.
bool DataSet::Private::startNewRow(bool atEnd)
{
    if (!q->canInsert())
        throw Error(tr("%1: Cannot insert into a read-only dataset").arg(q->objectName()));
    if (!checkBrowseMode())
        return false;
    Veto veto;
    emit q->beforeInsert(veto);
    if (veto.isAbandoned())
        return false;
    if (atEnd)
        fetch(-1);
    // Inserting into an empty dataset (current -1) puts the row at 0. Appending to 10 fetched rows
    // puts it at 10, after the rows that fetch(-1) read.
    const int position = atEnd ? rows.count() : std::max(current, 0);
    rows.insertRow(position);
    invalidateLookups();
    current = position;
    bof = eof = false;
    // The buffer starts with one null value per column. modified stays false, so a new row the
    // user never touched is cancelled, not posted, on the next move.
    buffer = QVariantList(rows.stride());
    state = DataSetState::Insert;
    modified = false;
    // Linked parameters and defaults are set before calculate(), so the calculated fields already
    // see them.
    applyNewRowValues();
    calculate(buffer.data());
    notifyState();
    notifyData();
    emit q->afterInsert();
    emit q->afterScroll();
    notifyDetails(false);
    return true;
}

// Parameter links are applied first, and a linked field is not given a default afterwards. For
// "CUST_ID=CUST", CUST_ID starts with the selection parameter CUST's value. The key field is left
// empty when a generator is set, so takeGeneratorValue() fills it at post time.
void DataSet::Private::applyNewRowValues()
{
    std::vector<Field*> linked;
    for (const QString& link : links) {
        // A link without "=", naming no data column or naming a parameter the selection lacks, is
        // skipped without error.
        const int eq = int(link.indexOf(u'='));
        if (eq < 0)
            continue;
        Field* f = q->findField(link.left(eq).trimmed());
        const QString param = link.mid(eq + 1).trimmed();
        if (!f || f->m_column < 0 || !select.parsed().hasParam(param))
            continue;
        QVariant value = selectParamValue(param);
        try {
            value = f->converted(value);
        } catch (const Error&) {
            // A value the field can't take as it is stays as the parameter gave it.
        }
        buffer[f->m_column] = value;
        linked.push_back(f);
    }
    // Taken once, so every date or time default of the new row gets the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    for (Field* f : fields) {
        if (f->kind() != FieldKind::Data || std::find(linked.begin(), linked.end(), f) != linked.end())
            continue;
        if (!generatorName.isEmpty() && ParsedSql::sameName(f->fieldName(), keyField))
            continue;
        // The field's own default expression wins over the database's column default.
        const QString expression =
            f->defaultExpression().isEmpty() ? f->m_databaseDefault : f->defaultExpression();
        if (expression.isEmpty())
            continue;
        if (auto value = evaluateDefault(expression, f->type(), now))
            buffer[f->m_column] = *value;
    }
}

// While already editing it returns true without emitting beforeEdit again. On an empty dataset it
// becomes an insert, with the insert rules and events.
bool DataSet::edit()
{
    requireActive(this);
    if (d->editing())
        return true;
    if (d->rows.count() == 0)
        return d->startNewRow(false);
    if (d->update.isEmpty() || !d->allowedUpdates.testFlag(UpdateKind::Modify))
        throw Error(tr("%1: Cannot modify a read-only dataset").arg(objectName()));
    Veto veto;
    emit beforeEdit(veto);
    if (veto.isAbandoned())
        return false;
    // The lock and re-read come before the buffer copy, so the edit starts from the stored values.
    // A failing lock throws before the state changes.
    if (d->options.testFlag(Option::ProtectedEdit)) {
        d->lockRow();
        d->refreshLockedRow();
    }
    const QVariant* row = d->rows.row(d->current);
    d->buffer = QVariantList(row, row + d->rows.stride());
    d->state = DataSetState::Edit;
    d->modified = false;
    d->notifyState();
    emit afterEdit();
    return true;
}

// The lock statement is built once and kept in lock. For table CUSTOMER and first assigned column
// NAME it is "UPDATE CUSTOMER SET NAME = NAME" followed by the update statement's WHERE clause,
// whose parameters bind like the update's.
void DataSet::Private::lockRow()
{
    if (lock.isEmpty()) {
        const QString table = q->updateTableName();
        const QString where = update.parsed().whereClause();
        const QString column = update.parsed().firstAssignedColumn();
        if (table.isEmpty() || where.isEmpty() || column.isEmpty())
            throw Error(tr("%1: the row can't be locked: the update statement names no table, column or "
                           "WHERE condition.")
                            .arg(q->objectName()));
        // The column keeps what the database holds, not what this dataset read: a value stored by
        // another user since then is not put back.
        lock.setSql(QStringLiteral("UPDATE %1 SET %2 = %2 %3").arg(table, column, where));
    }
    // Runs in the update transaction, so the lock lasts until that transaction ends. Zero affected
    // rows means the WHERE clause matched nothing.
    qint64 affected = 0;
    executeChange(lock, StatementKind::Lock, writeTx(), &affected);
    if (affected == 0)
        throw rowNotFound(q);
}

void DataSet::Private::refreshLockedRow()
{
    // The edit starts from what is stored now, which nobody else can change while the lock
    // holds: a change that another user stored after this dataset read the row is kept, not
    // overwritten by the old values.
    if (refresh.isEmpty())
        return;
    const QVariant* row = rows.row(current);
    const QVariantList before(row, row + rows.stride());
    // A false result means RefreshDeletedRecord removed the row. The controls and details are told
    // before the throw, since the row set has already changed.
    if (!refreshCurrentRow(false)) {
        notifyData();
        notifyDetails(false);
        throw rowNotFound(q);
    }
    row = rows.row(current);
    // Controls and details are told only when the re-read changed a value.
    if (!std::equal(before.cbegin(), before.cend(), row)) {
        notifyRecord(nullptr);
        notifyDetails(false);
    }
}

// On insert the generator's key field is skipped, because takeGeneratorValue() fills it only after
// this check. With emptyStringAsNull an empty text counts as empty too.
void DataSet::Private::checkRequired() const
{
    const bool inserting = state == DataSetState::Insert;
    for (Field* f : fields) {
        if (f->kind() != FieldKind::Data || !f->isRequired())
            continue;
        if (inserting && !generatorName.isEmpty() && ParsedSql::sameName(f->fieldName(), keyField))
            continue;
        const QVariant& v = buffer.at(f->m_column);
        const bool empty = isNullValue(v) || (f->emptyStringAsNull() && v.userType() == QMetaType::QString &&
                                              v.toString().isEmpty());
        if (empty)
            throw Error(tr("Field '%1' must have a value").arg(f->displayLabel()));
    }
}

// Runs only for an empty key, so a key the user or a link set is kept. The GEN_ID statement is
// prepared once and reused.
void DataSet::Private::takeGeneratorValue()
{
    if (generatorName.isEmpty() || keyField.isEmpty())
        return;
    Field* key = q->findField(keyField);
    if (!key || key->m_column < 0 || !isNullValue(buffer.at(key->m_column)))
        return;
    fb::Transaction& tx = writeTx();
    if (!generator)
        generator = std::make_unique<fb::Statement>(
            *attachment, tx, QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(generatorName));
    const auto row = generator->execute(tx);
    if (!row || row->isEmpty())
        throw Error(tr("%1: the generator %2 gave no value").arg(q->objectName(), generatorName));
    QVariant value = row->first();
    try {
        value = key->converted(value);
    } catch (const Error&) {
    }
    buffer[key->m_column] = value;
    // The key is shown before the insert runs.
    notifyRecord(key);
}

// Leaving the browse state untouched returns true. Each enabled control first writes its pending
// value through updateRecord. The copy of the source list keeps the loop valid if a handler
// changes the list.
bool DataSet::post()
{
    if (!d->editing())
        return true;
    if (!d->silent())
        for (DataSource* s : std::vector<DataSource*>(d->sources))
            if (s->isEnabled())
                emit s->updateRecord();
    if (!d->editing()) // a control's write was refused and the edit given up
        return true;
    Veto veto;
    emit beforePost(veto);
    if (veto.isAbandoned())
        return false;
    // The required check comes before the generator, so a row that fails it uses no generator
    // value.
    d->checkRequired();
    const bool inserting = d->state == DataSetState::Insert;
    StatementCache& statement = inserting ? d->insert : d->update;
    if (statement.isEmpty())
        throw Error(tr("%1: Cannot modify a read-only dataset").arg(objectName()));
    fb::Transaction& tx = d->writeTx();
    if (inserting)
        d->takeGeneratorValue();
    qint64 affected = 0;
    d->executeChange(statement, inserting ? StatementKind::Insert : StatementKind::Update, tx, &affected);
    // An update that found no row must not pass for a stored change.
    if (!inserting && affected == 0 && statement.parsed().updateTable().size())
        throw rowNotFound(this);
    // commitRetaining() commits the change and keeps the transaction's context for the next
    // statement.
    if (d->autoCommit)
        tx.commitRetaining();

    // Stored: the edit buffer becomes the row.
    d->rows.setRow(d->current, d->buffer.constData());
    d->buffer.clear();
    d->state = DataSetState::Browse;
    d->modified = false;
    d->invalidateLookups();
    d->notifyState();
    // After a post without AutoCommit the re-read uses the update transaction, which alone sees
    // the uncommitted change.
    const bool kept = d->refreshCurrentRow(true);
    if (kept)
        d->notifyRecord(nullptr);
    else
        d->notifyData();
    emit afterPost();
    // The refresh dropped the row: another one is current, which is a move like any other.
    if (!kept && d->current >= 0)
        emit afterScroll();
    d->notifyDetails(false);
    // The master's refresh() first posts or cancels the master's own edit through checkBrowseMode.
    if (d->detailConditions.testFlag(DetailCondition::ForceMasterRefresh))
        if (DataSet* m = master(); m && m->isActive())
            m->refresh();
    return true;
}

// A cancelled insert removes its row and the current row moves as removeRow() sets it. A cancelled
// edit keeps the stored row unchanged.
void DataSet::cancel()
{
    if (!d->editing())
        return;
    const bool wasInsert = d->state == DataSetState::Insert;
    d->buffer.clear();
    d->state = DataSetState::Browse;
    d->modified = false;
    d->notifyState();
    if (wasInsert) {
        d->removeRow(d->current);
        d->notifyData();
    } else {
        d->notifyRecord(nullptr);
    }
    emit afterCancel();
    d->notifyDetails(false);
}

// Example: with 5 rows and the current at 4, removing gives 4 rows with the current at 3. Removing
// the only row gives current -1 with bof and eof both true.
void DataSet::Private::removeRow(int row)
{
    rows.removeRow(row);
    invalidateLookups();
    if (current >= rows.count())
        current = rows.count() - 1;
    bof = current <= 0;
    eof = rows.count() == 0;
}

// A new row is only cancelled, with no delete statement and no beforeDelete. An edit in progress
// is discarded before the delete.
bool DataSet::remove()
{
    requireActive(this);
    if (d->state == DataSetState::Insert) {
        cancel();
        return true;
    }
    if (d->state == DataSetState::Edit)
        cancel();
    if (d->rows.count() == 0)
        throw Error(tr("%1: Cannot perform this operation on an empty dataset").arg(objectName()));
    if (!canDelete())
        throw Error(tr("%1: Cannot delete from a read-only dataset").arg(objectName()));
    Veto veto;
    emit beforeDelete(veto);
    if (veto.isAbandoned())
        return false;
    fb::Transaction& tx = d->writeTx();
    qint64 affected = 0;
    d->executeChange(d->remove, StatementKind::Delete, tx, &affected);
    // The row stays in the dataset when the database deleted nothing.
    if (affected == 0)
        throw rowNotFound(this);
    if (d->autoCommit)
        tx.commitRetaining();
    d->removeRow(d->current);
    d->notifyData();
    emit afterDelete();
    if (d->current >= 0)
        emit afterScroll();
    d->notifyDetails(false);
    if (d->detailConditions.testFlag(DetailCondition::ForceMasterRefresh))
        if (DataSet* m = master(); m && m->isActive())
            m->refresh();
    return true;
}

// Returns false only when the refresh statement found no row and RefreshDeletedRecord removed it.
// Without that option, a missing row keeps its old values. Output columns are matched to the
// dataset's columns by alias or name. Outputs with no match are ignored, and unmatched dataset
// columns keep their values.
bool DataSet::Private::refreshCurrentRow(bool afterPost)
{
    if (refresh.isEmpty() || current < 0)
        return true;
    requireConnection();
    // Without AutoCommit the stored change is visible only to the update transaction.
    fb::Transaction& tx = afterPost && !autoCommit && writeTransaction ? *writeTransaction : *readTransaction;
    const QVariantList values = valuesFor(refresh, StatementKind::Refresh);
    // One prepared statement is kept per NULL pattern of the parameter values, so "= :P" can run
    // as IS NULL.
    const quint64 mask = refresh.nullMask(values, !options.testFlag(Option::NoForceIsNull));
    fb::Statement& statement = refresh.statement(*attachment, tx, mask);
    const auto row = statement.execute(tx, refresh.positional(values, mask));
    if (!row) {
        if (options.testFlag(Option::RefreshDeletedRecord)) {
            removeRow(current);
            return false;
        }
        return true;
    }
    const fb::ColumnList& outputs = statement.outputs();
    for (size_t j = 0; j < outputs.size() && qsizetype(j) < row->size(); ++j) {
        const QString name = outputs[j].alias.isEmpty() ? outputs[j].name : outputs[j].alias;
        for (size_t c = 0; c < columns.size(); ++c) {
            const QString own = columns[c].alias.isEmpty() ? columns[c].name : columns[c].alias;
            if (ParsedSql::sameName(own, name)) {
                rows.at(current, int(c)) = row->at(qsizetype(j));
                break;
            }
        }
    }
    // The row's values may have changed, so cached lookups are dropped and calculated fields are
    // recomputed.
    invalidateLookups();
    calculate(rows.row(current));
    return true;
}

// A vetoed post leaves without refreshing. Without a refresh statement the whole selection runs
// again. With no current row only afterRefresh is emitted.
void DataSet::refresh()
{
    requireActive(this);
    if (!d->checkBrowseMode())
        return;
    if (d->refresh.isEmpty()) {
        fullRefresh();
        return;
    }
    if (d->current < 0) {
        emit afterRefresh();
        return;
    }
    const bool kept = d->refreshCurrentRow(false);
    if (kept)
        d->notifyRecord(nullptr);
    else
        d->notifyData();
    emit afterRefresh();
    if (!kept && d->current >= 0)
        emit afterScroll();
    d->notifyDetails(false);
}

// An empty dataset (current -1) asks the re-read to return to row 0.
void DataSet::fullRefresh()
{
    requireActive(this);
    if (!d->checkBrowseMode())
        return;
    d->reread(std::max(d->current, 0));
    emit afterRefresh();
}

} // namespace db
