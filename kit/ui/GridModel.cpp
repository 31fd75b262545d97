/*
 * Turns a data source's signals into model notifications. A change of activation, dataset or data
 * resets the model through rebuild(). Appended rows become row inserts. A change of the current
 * record becomes dataChanged for that one row. m_columns, the parallel m_fields and m_rowCount are
 * the shared state, and every notification runs inside announce(): while one runs, further
 * rebuilds or appends are only flagged, then replayed once it ends. Cells are read and written
 * through their fields; writes reach only the current row, after the data source starts its edit,
 * and exceptions go to reportError().
 */
#include "GridModel.h"

#include <db/DataSet.h>
#include <db/DataSource.h>
#include <db/Field.h>

namespace ui {

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

void GridModel::setDataSource(db::DataSource* source)
{
    // The same source again keeps its connections and spares the views a reset.
    if (source == m_source)
        return;
    // The old source's signals must stop reaching this model before another source takes its
    // place.
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_source = source;
    connectSource();
    rebuild();
}

db::DataSource* GridModel::dataSource() const
{
    return m_source;
}

db::DataSet* GridModel::activeDataSet() const
{
    // An inactive source counts as having no dataset, so every reader below returns empty or
    // nullptr.
    if (!m_source || !m_source->isActive())
        return nullptr;
    return m_source->dataSet();
}

void GridModel::connectSource()
{
    if (!m_source)
        return;
    // Structural changes reset the model, appends insert rows, and a record change repaints one
    // row. The source's connections end with the source, so on its destruction the list is emptied
    // rather than disconnected later, and the model is rebuilt.
    m_connections << connect(m_source, &db::DataSource::activeChanged, this, &GridModel::rebuild)
                  << connect(m_source, &db::DataSource::dataSetChanged, this, &GridModel::rebuild)
                  << connect(m_source, &db::DataSource::dataChanged, this, &GridModel::rebuild)
                  << connect(m_source, &db::DataSource::rowsAppended, this, &GridModel::onRowsAppended)
                  << connect(m_source, &db::DataSource::recordChanged, this, &GridModel::onRecordChanged)
                  << connect(m_source, &QObject::destroyed, this, [this] {
                         m_connections.clear();
                         rebuild();
                     });
}

void GridModel::setColumns(const QList<GridColumn>& columns)
{
    m_declared = columns;
    rebuild();
}

template <typename Notify> void GridModel::announce(Notify notify)
{
    m_announcing = true;
    notify();
    m_announcing = false;
    if (m_rebuildPending) {
        // A pending rebuild wins over a pending append, because a reset recounts the rows anyway.
        m_rebuildPending = m_appendPending = false;
        rebuild();
    } else if (m_appendPending) {
        m_appendPending = false;
        onRowsAppended();
    }
}

bool GridModel::valid(const QModelIndex& index) const
{
    // Rejects indexes of other models, child indexes, and indexes beyond the current row or column
    // counts, such as those left over after a shrink.
    return index.isValid() && index.model() == this && !index.parent().isValid() &&
           index.row() < m_rowCount && index.column() < m_columns.size();
}

void GridModel::rebuild()
{
    if (m_announcing) {
        m_rebuildPending = true;
        return;
    }
    announce([this] {
        beginResetModel();
        db::DataSet* dataSet = activeDataSet();
        // Declared columns always win. With none declared and an open dataset whose fields are A
        // (visible), B (hidden) and C (visible), the columns are A and C.
        if (!m_declared.isEmpty() || !dataSet) {
            m_columns = m_declared;
        } else {
            m_columns.clear();
            for (db::Field* f : dataSet->fields())
                if (f->isVisible())
                    m_columns << GridColumn(f->fieldName());
        }
        // Fields are resolved inside the reset, so views never see m_fields out of step with
        // m_columns.
        resolveFields();
        m_rowCount = dataSet ? dataSet->recordCount() : 0;
        endResetModel();
    });
}

void GridModel::resolveFields()
{
    // m_fields always has one slot per column; the slots stay nullptr while no dataset is open.
    m_fields.assign(size_t(m_columns.size()), nullptr);
    db::DataSet* dataSet = activeDataSet();
    if (!dataSet)
        return;
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        m_fields[size_t(i)] = dataSet->findField(m_columns.at(i).fieldName());
}

void GridModel::onRowsAppended()
{
    // Rows only ever come at the end; the dataset's count is the truth (an announcement may
    // repeat rows already shown).
    if (m_announcing) {
        m_appendPending = true;
        return;
    }
    db::DataSet* dataSet = activeDataSet();
    const int count = dataSet ? dataSet->recordCount() : 0;
    // A shrink can't be told as an insert, so the model resets. An equal count is a repeated
    // announcement and changes nothing. Example: 50 rows shown and 75 in the dataset inserts rows
    // 50 to 74.
    if (count < m_rowCount) {
        rebuild();
        return;
    }
    if (count == m_rowCount)
        return;
    announce([this, count] {
        beginInsertRows({}, m_rowCount, count - 1);
        m_rowCount = count;
        endInsertRows();
    });
}

void GridModel::onRecordChanged()
{
    db::DataSet* dataSet = activeDataSet();
    // A count that differs from the rows shown means rows changed without an append, so the whole
    // model is rebuilt.
    if (!dataSet || dataSet->recordCount() != m_rowCount) {
        rebuild();
        return;
    }
    const int row = dataSet->currentRow();
    if (row >= 0 && row < m_rowCount && !m_columns.isEmpty())
        emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
    emit currentRecordChanged();
}

db::Field* GridModel::field(int column) const
{
    // Checking the dataset as well means a column yields no field while the source is inactive,
    // even before the rebuild that follows.
    if (column < 0 || size_t(column) >= m_fields.size() || !activeDataSet())
        return nullptr;
    return m_fields[size_t(column)];
}

db::Field* GridModel::findField(const QString& name) const
{
    db::DataSet* dataSet = activeDataSet();
    return dataSet ? dataSet->findField(name) : nullptr;
}

int GridModel::columnOf(const QString& fieldName) const
{
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void GridModel::setEditable(bool editable)
{
    if (editable == m_editable)
        return;
    m_editable = editable;
    // An empty role list means every role changed, so views ask each cell again.
    if (m_rowCount > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_rowCount - 1, int(m_columns.size()) - 1), {});
}

bool GridModel::canWrite(int column) const
{
    const db::Field* f = field(column);
    // The column is in range here, because field() returned non-null only for an index inside
    // m_fields, which matches m_columns in size.
    if (!m_editable || !f || m_columns.at(column).isReadOnly())
        return false;
    const db::DataSet* dataSet = f->dataSet();
    if (f->kind() == db::FieldKind::Calculated || f->isReadOnly() || !dataSet->canModify())
        return false;
    // A lookup field takes its value through its key field, so it is writable only when that key
    // field is.
    if (f->kind() == db::FieldKind::Lookup) {
        const db::Field* key = f->keyField();
        return key && !key->isReadOnly();
    }
    return true;
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!valid(index))
        return {};
    const db::Field* f = field(index.column());
    const db::DataSet* dataSet = activeDataSet();
    // A row beyond the dataset's count, which can happen before a rebuild catches up, reads as
    // empty.
    if (!f || index.row() >= dataSet->recordCount())
        return {};
    try {
        switch (role) {
        case Qt::DisplayRole:
            return f->displayText(index.row());
        case Qt::EditRole:
            // Only the current row is edited, so only it offers the field's edit text; other rows
            // edit from their display text.
            return index.row() == dataSet->currentRow() ? f->editText() : f->displayText(index.row());
        case Qt::TextAlignmentRole:
            return int(f->alignment() | Qt::AlignVCenter);
        case Qt::ForegroundRole:
            // Without a colour callback, the invalid QVariant leaves the view's own colour.
            return m_rowFontColor ? m_rowFontColor(index.row()) : QVariant();
        default:
            return {};
        }
    } catch (const std::exception&) {
        // A cell that can't be read (a lookup list that failed) shows empty; the failure
        // itself surfaces where the user acted.
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical || section < 0 || section >= m_columns.size())
        return {};
    const GridColumn& column = m_columns.at(section);
    switch (role) {
    case Qt::DisplayRole: {
        // Header text falls back in order: the column's title, then the field's display label,
        // then the bare field name.
        if (!column.title().isEmpty())
            return column.title();
        const db::Field* f = field(section);
        return f ? f->displayLabel() : column.fieldName();
    }
    case Qt::TextAlignmentRole: {
        Qt::Alignment a = column.titleAlignment();
        // A vertical alignment is added only when none is given. Example: AlignRight becomes
        // AlignRight | AlignVCenter.
        if (!(a & Qt::AlignVertical_Mask))
            a |= Qt::AlignVCenter;
        if (column.titleWordWrap())
            return int(a) | Qt::TextWordWrap;
        return int(a);
    }
    default:
        return {};
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!valid(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // A read-only column still opens its editor (for its cell button); the delegate makes the
    // editor read-only.
    const db::Field* fld = field(index.column());
    if (m_editable && fld)
        f |= Qt::ItemIsEditable;
    return f;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!valid(index))
        return false;
    const db::DataSet* dataSet = activeDataSet();
    // Rows other than the current one are refused silently, without starting an edit.
    if (!dataSet || index.row() != dataSet->currentRow())
        return false;
    try {
        if (role == LookupKeyRole)
            return writeLookupKey(index.column(), value);
        if (role == Qt::EditRole)
            return writeText(index.column(), value.toString());
    } catch (const std::exception& e) {
        // The exception goes no further than the handler, and setData then returns false.
        reportError(e);
    }
    return false;
}

bool GridModel::writeText(int column, const QString& text)
{
    db::Field* f = field(column);
    // canWrite() is checked before edit(), so a column that takes no input never starts an edit.
    // m_source is set here because field() returns non-null only while a dataset is active.
    if (!f || !canWrite(column) || !m_source->edit())
        return false;
    f->setText(text);
    return true;
}

bool GridModel::writeLookupKey(int column, const QVariant& key)
{
    db::Field* f = field(column);
    if (!f || f->kind() != db::FieldKind::Lookup || !canWrite(column) || !m_source->edit())
        return false;
    // canWrite() has already confirmed that a lookup field has a key field, so keyField() is
    // non-null here.
    f->keyField()->setValue(key);
    return true;
}

bool GridModel::beginEdit()
{
    if (!activeDataSet())
        return false;
    try {
        return m_source->edit();
    } catch (const std::exception& e) {
        reportError(e);
        return false;
    }
}

bool GridModel::canFetchMore(const QModelIndex& parent) const
{
    const db::DataSet* dataSet = activeDataSet();
    // A view asking for more rows while a notification is running is refused; otherwise the row
    // counts would change during that notification.
    return !parent.isValid() && dataSet && !m_announcing && dataSet->canFetchMore();
}

void GridModel::fetchMore(const QModelIndex& parent)
{
    db::DataSet* dataSet = activeDataSet();
    if (parent.isValid() || !dataSet || m_announcing)
        return;
    try {
        dataSet->fetchMore();
    } catch (const std::exception& e) {
        reportError(e);
    }
    // Rows arrive through rowsAppended; a dataset whose controls are disabled stays silent.
    onRowsAppended();
}

void GridModel::reportError(const std::exception& error) const
{
    // Without a handler, the failure is dropped.
    if (m_errorHandler)
        m_errorHandler(error);
}

} // namespace ui
