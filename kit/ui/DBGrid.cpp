/*
 * Shows a dataset in a table view through GridModel and keeps the grid's current row and the
 * dataset's current row in step both ways. The dataset's scrolled signal moves the grid
 * (followDataSet), and a row chosen in the grid is applied to the dataset by a queued call
 * (moveDataSetToCurrentRow). m_following marks the grid's own following, so it starts no move
 * back; m_movePending lets updateRecord, edit and deleteCurrentRow settle a queued move first. An
 * open cell editor writes into its row before the row changes, and a refused text keeps the grid
 * there. Focus leaving for another widget of the window closes the editor and cancels an untouched
 * inserted row.
 */
#include "DBGrid.h"

#include "DataErrors.h"
#include "GridColumnWidths.h"
#include "GridDelegate.h"
#include "GridFooter.h"
#include "GridModel.h"
#include "GridSearchDialog.h"
#include "GridTitleHeader.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <db/DataSet.h>
#include <db/DataSource.h>
#include <db/Field.h>

namespace ui {

namespace {

// Shift is allowed, so Shift+A counts as typing; Ctrl, Alt or Meta make it a shortcut.
bool isTyping(const QKeyEvent* event)
{
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint() &&
           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

DBGrid::DBGrid(QWidget* parent)
    : QTableView(parent), m_model(new GridModel(this)), m_delegate(new GridDelegate(m_model, this)),
      m_titleHeader(new GridTitleHeader(this)), m_indicator(new GridIndicatorHeader(this))
{
    setHorizontalHeader(m_titleHeader);
    setVerticalHeader(m_indicator);
    setModel(m_model);
    setItemDelegate(m_delegate);
    // Hidden until layoutFooter finds it has cells to show.
    m_footer = new GridFooter(m_model, m_titleHeader, this);
    m_footer->hide();

    // The user can't drag the columns; fitColumns alone sets their widths, and sections may shrink
    // to one pixel.
    m_titleHeader->setSectionResizeMode(QHeaderView::Fixed);
    m_titleHeader->setMinimumSectionSize(1);
    // The row indicator asks rowMark for each row it paints.
    m_indicator->setMarkProvider([this](int row) { return rowMark(row); });

    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    setShowGrid(true);
    setGridStyle(Qt::SolidLine);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    setTabKeyNavigation(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    applyFontMetrics();
    // Runs once here and again on every palette change.
    keepSelectionVisible();
    applyMode();

    m_model->setErrorHandler([this](const std::exception& e) { report(e); });

    connect(m_delegate, &GridDelegate::cellButtonPressed, this, [this](int column) {
        // Out of the button's own press handling: the handler may open a dialog, which closes
        // the editor that holds the button.
        QMetaObject::invokeMethod(
            this, [this, column] { emit cellButtonPressed(column); }, Qt::QueuedConnection);
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // After a reset, columns are refitted, the footer is laid out again and the current cell
        // is taken back from the dataset.
        fitColumns();
        layoutFooter();
        followDataSet();
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] {
        // Only a grid without a current cell, such as one that had no rows, follows the dataset
        // when rows arrive.
        if (!currentIndex().isValid())
            followDataSet();
    });
    // The footer's cells move with the columns, so it repaints on horizontal scrolling.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    // Kept so the destructor can cut it before the children are destroyed.
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, &DBGrid::onFocusChanged);
}

DBGrid::~DBGrid()
{
    // The children go after this body; focus moving away from a dying editor must not reach
    // a grid that is half gone.
    disconnect(m_focusConnection);
    for (const auto& c : m_sourceConnections)
        disconnect(c);
}

// --- binding ---

void DBGrid::setDataSource(db::DataSource* source)
{
    // Cuts the old source's signals first, so a replaced source no longer moves this grid or
    // commits its editor.
    for (const auto& c : m_sourceConnections)
        disconnect(c);
    m_sourceConnections.clear();
    m_model->setDataSource(source);
    if (source) {
        m_sourceConnections << connect(source, &db::DataSource::scrolled, this, &DBGrid::followDataSet)
                            << connect(source, &db::DataSource::stateChanged, this,
                                       [this] { m_indicator->viewport()->update(); })
                            << connect(source, &db::DataSource::updateRecord, this, &DBGrid::commitEditor);
    }
    // Takes the new source's current row straight away.
    followDataSet();
}

db::DataSource* DBGrid::dataSource() const
{
    return m_model->dataSource();
}

void DBGrid::setRowFontColor(std::function<QColor(int row)> colour)
{
    m_model->setRowFontColor(std::move(colour));
    viewport()->update();
}

db::DataSet* DBGrid::dataSet() const
{
    return m_model->activeDataSet();
}

void DBGrid::setColumns(const QList<GridColumn>& columns)
{
    m_model->setColumns(columns);
    updateGeometries();
}

void DBGrid::addColumn(const GridColumn& column)
{
    // Builds on the declared columns and sets the whole list again.
    QList<GridColumn> columns = m_model->declaredColumns();
    columns << column;
    setColumns(columns);
}

const QList<GridColumn>& DBGrid::columns() const
{
    return m_model->columns();
}

int DBGrid::columnOf(const QString& fieldName) const
{
    return m_model->columnOf(fieldName);
}

void DBGrid::setTitleLines(int lines)
{
    m_titleHeader->setLines(lines);
    updateGeometries();
}

int DBGrid::titleLines() const
{
    return m_titleHeader->lines();
}

// --- modes ---

void DBGrid::setRowSelect(bool on)
{
    if (on == m_rowSelect)
        return;
    m_rowSelect = on;
    applyMode();
}

void DBGrid::setReadOnly(bool readOnly)
{
    if (readOnly == m_readOnly)
        return;
    m_readOnly = readOnly;
    applyMode();
}

void DBGrid::applyMode()
{
    // Editing needs both switches off; turning either on commits and closes an open editor first.
    const bool editing = !m_rowSelect && !m_readOnly;
    if (!editing)
        closeOpenEditor(true);
    m_model->setEditable(editing);
    setSelectionBehavior(m_rowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    setEditTriggers(editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                            : QAbstractItemView::NoEditTriggers);
    // Reselects the current cell under the new behaviour: the whole row with row select, only the
    // cell otherwise.
    if (currentIndex().isValid())
        selectionModel()->setCurrentIndex(
            currentIndex(), QItemSelectionModel::ClearAndSelect |
                                (m_rowSelect ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
}

RowMark DBGrid::rowMark(int row) const
{
    const db::DataSet* ds = dataSet();
    // Only the dataset's current row gets a mark; example: row 3 current in Insert state shows
    // RowMark::Insert, every other row RowMark::None.
    if (!ds || row != ds->currentRow())
        return RowMark::None;
    switch (ds->state()) {
    case db::DataSetState::Edit:
        return RowMark::Edit;
    case db::DataSetState::Insert:
        return RowMark::Insert;
    default:
        return RowMark::Current;
    }
}

QString DBGrid::footerText(int column) const
{
    return m_footer->text(column);
}

void DBGrid::setDeleteQuestion(DeleteQuestion question)
{
    // An empty function restores askDeleteRecord, so m_question is always callable.
    m_question = question ? std::move(question) : DeleteQuestion(askDeleteRecord);
}

void DBGrid::report(const std::exception& error)
{
    if (isSignalConnected(QMetaMethod::fromSignal(&DBGrid::errorOccurred)))
        emit errorOccurred(error);
    else
        showDataError(this, error);
}

// --- current row ---

void DBGrid::followDataSet()
{
    m_indicator->viewport()->update();
    const db::DataSet* ds = dataSet();
    // An empty dataset gives -1 and no dataset gives -1 too; both leave the grid's current cell
    // alone.
    const int row = ds ? ds->currentRow() : -1;
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Without a current cell the last column the user stood on is used, so following keeps the
    // column.
    const int column = currentIndex().isValid() ? currentIndex().column() : m_lastColumn;
    if (column >= m_model->columnCount())
        return;
    // Marks the coming setCurrentIndex as following, so currentChanged doesn't queue a move back
    // to the dataset.
    QScopedValueRollback following(m_following, true);
    // Example: the dataset moves to row 4 while the grid stands on (2, 3); the grid goes to (4,
    // 3).
    if (currentIndex().row() != row || !selectionModel()->isSelected(currentIndex()))
        setCurrentIndex(m_model->index(row, column));
    scrollTo(currentIndex());
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Only a user's row change with an open editor is checked; the editor writes into the previous
    // row first.
    if (!m_following && current.isValid() && previous.isValid() && current.row() != previous.row() &&
        !handOverOpenEditor(previous)) {
        // A text the field refuses keeps the grid on its row, the text in its editor for the
        // correction: moving on would store the row without it.
        QMetaObject::invokeMethod(this, &DBGrid::returnToRefusedText, Qt::QueuedConnection);
        return;
    }
    QTableView::currentChanged(current, previous); // closes (and commits) the previous editor
    m_indicator->viewport()->update();
    if (current.isValid())
        m_lastColumn = current.column();
    // Only one move is queued at a time; it reads the current row when it runs, so later clicks
    // before it runs are included.
    if (m_following || !current.isValid() || m_movePending)
        return;
    const db::DataSet* ds = dataSet();
    if (!ds || current.row() == ds->currentRow())
        return;
    m_movePending = true;
    QMetaObject::invokeMethod(this, &DBGrid::moveDataSetToCurrentRow, Qt::QueuedConnection);
}

void DBGrid::settlePendingMove()
{
    if (m_movePending)
        moveDataSetToCurrentRow();
}

void DBGrid::moveDataSetToCurrentRow()
{
    // Cleared first so a failed move doesn't leave a stale flag for settlePendingMove.
    m_movePending = false;
    db::DataSet* ds = dataSet();
    const int row = currentIndex().row();
    if (!ds || row < 0 || row == ds->currentRow())
        return;
    try {
        ds->setCurrentRow(row);
    } catch (const std::exception& e) {
        report(e);
    }
    // A failed post keeps the dataset where it was; the grid goes back there.
    followDataSet();
}

// --- editors ---

QWidget* DBGrid::cellEditor() const
{
    return m_delegate->openEditor();
}

void DBGrid::commitEditor()
{
    // Answers the data source's updateRecord signal, so a post also takes what the open editor
    // holds.
    if (QWidget* editor = m_delegate->openEditor())
        commitData(editor);
}

void DBGrid::updateRecord()
{
    // The queued move runs first so the editor's text goes into the row it belongs to.
    settlePendingMove();
    if (QWidget* editor = m_delegate->openEditor())
        m_delegate->writeEditor(editor, currentIndex());
}

bool DBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Opening triggered by CurrentChanged and a call without a trigger pass straight to the view.
    if (trigger != NoEditTriggers && trigger != CurrentChanged && index.isValid()) {
        // The editor writes into the dataset's current row: bring it to the cell's row first.
        settlePendingMove();
        const db::DataSet* ds = dataSet();
        // If the dataset couldn't move to the cell's row, for example because posting the old row
        // failed, no editor opens.
        if (!ds || ds->currentRow() != index.row())
            return false;
    }
    return QTableView::edit(index, trigger, event);
}

bool DBGrid::handOverOpenEditor(const QModelIndex& index)
{
    QWidget* editor = m_delegate->openEditor();
    // No editor means nothing to hand over, so the move may go on.
    if (!editor)
        return true;
    // Refused when the focus left it for the move, and reported then.
    if (GridDelegate::holdsRefusedText(editor))
        return false;
    try {
        // Writes into the row the editor was opened on, which is the previous row of the move.
        m_delegate->writeEditor(editor, index);
    } catch (const std::exception& e) {
        report(e);
        return false;
    }
    return true;
}

void DBGrid::returnToRefusedText()
{
    followDataSet();
    if (QWidget* editor = m_delegate->openEditor())
        editor->setFocus(Qt::OtherFocusReason);
}

// With commit false the editor's text is dropped, as deleteCurrentRow needs.
void DBGrid::closeOpenEditor(bool commit)
{
    if (QWidget* editor = m_delegate->openEditor()) {
        // A refused text was reported when the focus left the editor.
        if (commit && !GridDelegate::holdsRefusedText(editor))
            commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// --- focus ---

bool DBGrid::owns(const QWidget* widget) const
{
    // Walks up the parent chain, so cell editors, headers and the footer count as the grid.
    for (; widget; widget = widget->parentWidget())
        if (widget == this)
            return true;
    return false;
}

void DBGrid::onFocusChanged(QWidget*, QWidget* now)
{
    // A null focus, such as focus going to another application, changes nothing.
    if (!now)
        return;
    if (owns(now)) {
        if (!m_focusInside) {
            m_focusInside = true;
            emit entered();
        }
        return;
    }
    // Focus moving to another window, such as a dialog, is not leaving; the grid stays entered
    // until a widget of its own window gets the focus.
    if (m_focusInside && now->window() == window()) {
        m_focusInside = false;
        leaveGrid();
    }
}

void DBGrid::leaveGrid()
{
    closeOpenEditor(true);
    // An inserted row nothing was written into is cancelled when the user leaves the grid.
    if (db::DataSet* ds = dataSet(); ds && ds->state() == db::DataSetState::Insert && !ds->isModified()) {
        try {
            ds->cancel();
        } catch (const std::exception& e) {
            report(e);
        }
    }
    emit exited();
}

// --- keys ---

void DBGrid::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is removed so the Delete key of the keypad works with Ctrl too.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Delete && mods == Qt::ControlModifier) {
        deleteCurrentRow();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_F && mods == Qt::ControlModifier) {
        showSearchDialog();
        event->accept();
        return;
    }
    const QModelIndex current = currentIndex();
    // Only when no editor is open, the cell is editable and edit triggers are on.
    const bool canEdit = state() != EditingState && current.isValid() &&
                         (m_model->flags(current) & Qt::ItemIsEditable) && editTriggers() != NoEditTriggers;
    // Plain Return or Enter opens the editor instead of the view's own handling.
    if (canEdit && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        mods == Qt::NoModifier) {
        edit(current, EditKeyPressed, event);
        event->accept();
        return;
    }
    if (canEdit && isTyping(event)) {
        // A character the cell's field can't hold opens no editor.
        const db::Field* f = m_model->field(current.column());
        // Lookup fields and columns the model can't write skip the character check.
        if (f && f->kind() != db::FieldKind::Lookup && m_model->canWrite(current.column())) {
            for (const QChar c : event->text()) {
                if (!f->isValidChar(c)) {
                    QApplication::beep();
                    event->accept();
                    return;
                }
            }
        }
    }
    QTableView::keyPressEvent(event);
}

void DBGrid::keyboardSearch(const QString&)
{
    // Typing never jumps to another row: a move would post the row being edited.
}

// --- deleting and searching ---

bool DBGrid::deleteCurrentRow()
{
    // Settles a queued move so the deleted row is the one the grid shows.
    settlePendingMove();
    db::DataSet* ds = dataSet();
    if (m_readOnly || !ds || ds->isEmpty() || !ds->canDelete())
        return false;
    if (!m_question(this))
        return false;
    // Typed text in the row being deleted is thrown away, not written.
    closeOpenEditor(false);
    try {
        return ds->remove();
    } catch (const std::exception& e) {
        report(e);
        return false;
    }
}

void DBGrid::showSearchDialog()
{
    // The dialog is made once and kept as a child of the grid.
    if (!m_searchDialog) {
        m_searchDialog = new GridSearchDialog(this);
        connect(m_searchDialog, &GridSearchDialog::findRequested, this,
                [this](const GridSearchOptions& options) {
                    if (!findNext(options)) {
                        QApplication::beep();
                        m_searchDialog->setNotFound(true);
                    }
                });
    }
    // Titles are read again each time, since columns may have changed.
    QStringList titles;
    for (int i = 0; i < m_model->columnCount(); ++i)
        titles << m_model->headerData(i, Qt::Horizontal).toString();
    m_searchDialog->setColumnTitles(titles);
    m_searchDialog->setNotFound(false);
    m_searchDialog->show();
    m_searchDialog->raise();
    m_searchDialog->activateWindow();
    m_searchDialog->textEdit()->setFocus();
    m_searchDialog->textEdit()->selectAll();
}

bool DBGrid::findNext(const GridSearchOptions& options)
{
    const QModelIndex found = findNextMatch(m_model, currentIndex(), options);
    if (!found.isValid())
        return false;
    // The jump goes through currentChanged, which queues the dataset's move to the found row.
    setCurrentIndex(found);
    scrollTo(found);
    return true;
}

// --- layout ---

int DBGrid::defaultColumnWidth(int column) const
{
    const db::Field* f = m_model->field(column);
    const int characters = f ? f->displayWidth() : 10;
    // Example: displayWidth 60 is held to 40 characters; with an average width of 7 pixels that
    // gives 40 × 7 + 6 = 286. No field gives 10 × 7 + 6 = 76.
    return qBound(2, characters, 40) * fontMetrics().averageCharWidth() + 6;
}

void DBGrid::fitColumns()
{
    const QList<GridColumn>& columns = m_model->columns();
    // Skipped while the header's section count doesn't match the model's columns yet.
    if (m_titleHeader->count() != columns.size())
        return;
    std::vector<ColumnWidthRequest> requests;
    requests.reserve(size_t(columns.size()));
    for (int i = 0; i < columns.size(); ++i) {
        const GridColumn& c = columns.at(i);
        // A width of 0 or less asks for the field's default.
        requests.push_back({c.width() > 0 ? c.width() : defaultColumnWidth(i), c.isFixedWidth()});
    }
    const std::vector<int> widths = fitColumnWidths(requests, viewport()->width());
    // Only changed sections are resized, so an unchanged layout triggers no resize.
    for (int i = 0; i < columns.size(); ++i)
        if (m_titleHeader->sectionSize(i) != widths[size_t(i)])
            m_titleHeader->resizeSection(i, widths[size_t(i)]);
}

void DBGrid::layoutFooter()
{
    if (!m_footer)
        return;
    const bool shown = m_footer->hasCells();
    // Visibility changes only when it differs, so a laid-out footer isn't shown again needlessly.
    if (m_footer->isHidden() == shown)
        m_footer->setVisible(shown);
    if (!shown)
        return;
    // The footer lies over the bottom of the rows; the rows get as much room to scroll.
    const int height = m_footer->sizeHint().height();
    const QRect rows = viewport()->geometry();
    const int indicator = m_indicator->isHidden() ? 0 : m_indicator->width();
    m_footer->setIndicatorWidth(indicator);
    // Example: viewport at (30, 25), 400 × 300, indicator 20 wide, footer 22 high: the footer goes
    // to (10, 303), 420 × 22, under the indicator too.
    m_footer->setGeometry(rows.left() - indicator, rows.bottom() + 1 - height, rows.width() + indicator,
                          height);
    m_footer->raise();
    QScrollBar* bar = verticalScrollBar();
    // Example: rows 500 high, footer 22, viewport 300: maximum 222, so the last row can scroll
    // above the footer.
    const int maximum = qMax(0, m_indicator->length() + height - rows.height());
    if (bar->maximum() != maximum)
        bar->setRange(0, maximum);
}

void DBGrid::updateGeometries()
{
    QTableView::updateGeometries();
    fitColumns();
    layoutFooter();
}

void DBGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QTableView::scrollTo(index, hint);
    if (!m_footer || m_footer->isHidden() || !index.isValid())
        return;
    // Example: viewport 300 and footer 22 give a limit of 278; a cell ending at 290 scrolls up by
    // 12.
    const int limit = viewport()->height() - m_footer->height();
    const QRect cell = visualRect(index);
    if (cell.bottom() > limit)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + cell.bottom() - limit);
}

void DBGrid::applyFontMetrics()
{
    // Row height is the font's height plus 4; the minimum is lowered if needed so it never exceeds
    // the default.
    const int height = fontMetrics().height() + 4;
    m_indicator->setMinimumSectionSize(qMin(height, m_indicator->minimumSectionSize()));
    m_indicator->setDefaultSectionSize(height);
}

void DBGrid::keepSelectionVisible()
{
    QPalette p = palette();
    bool changed = false;
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
        // Inactive highlight colours are made equal to the active ones, so the selection stays
        // visible after the grid loses the focus.
        if (p.color(QPalette::Inactive, role) != p.color(QPalette::Active, role)) {
            p.setColor(QPalette::Inactive, role, p.color(QPalette::Active, role));
            changed = true;
        }
    }
    // setPalette raises a PaletteChange that calls this again, but then nothing differs, so it
    // stops there.
    if (changed)
        setPalette(p);
}

void DBGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    // Re-applies the highlight colours after a palette change and the row height after a font
    // change.
    if (event->type() == QEvent::PaletteChange)
        keepSelectionVisible();
    else if (event->type() == QEvent::FontChange)
        applyFontMetrics();
}

GridSearchDialog* DBGrid::searchDialog() const
{
    return m_searchDialog;
}

} // namespace ui
