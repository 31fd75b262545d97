/*
 * Keeps a line edit in step with one field through a FieldLink. showField writes the field's text,
 * length limit and alignment into the edit; userEdited puts the dataset into edit state on the
 * first typed change and marks the text pending; updateRecord writes a pending text into the
 * field. m_showing is raised whenever the control itself changes the text or the record, so the
 * link's change notices and the edit's own textEdited don't loop back into showField or
 * userEdited. m_pending keeps showField from overwriting typed text on focus-in or a read-only
 * change.
 */
#include "DBEdit.h"

#include "DataErrors.h"
#include "InsertedText.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QScopedValueRollback>
#include <QTimer>
#include <db/DataSet.h>
#include <db/Field.h>

namespace ui {

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent), m_link(new FieldLink(this))
{
    // Change notices caused by this control's own writes are ignored; any other change of the row
    // replaces the shown text, pending or not.
    connect(m_link, &FieldLink::changed, this, [this] {
        if (!m_showing)
            showField();
    });
    connect(m_link, &FieldLink::stateChanged, this, &DBEdit::updateReadOnly);
    connect(this, &QLineEdit::textEdited, this, &DBEdit::userEdited);
    connect(this, &QLineEdit::inputRejected, this, [] { QApplication::beep(); });
    // Sets the length limit, alignment and read-only state before any field is bound.
    showField();
}

void DBEdit::setDataSource(db::DataSource* source)
{
    m_link->setDataSource(source);
}

db::DataSource* DBEdit::dataSource() const
{
    return m_link->dataSource();
}

void DBEdit::setDataField(const QString& fieldName)
{
    m_link->setFieldName(fieldName);
}

QString DBEdit::dataField() const
{
    return m_link->fieldName();
}

db::Field* DBEdit::field() const
{
    return m_link->field();
}

void DBEdit::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    updateReadOnly();
    // A pending text is not thrown away just because the switch changes.
    if (!m_pending)
        showField();
}

void DBEdit::updateReadOnly()
{
    QLineEdit::setReadOnly(m_readOnly || !m_link->canModify());
}

bool DBEdit::showsEditText() const
{
    return hasFocus() && !m_readOnly && m_link->canModify();
}

void DBEdit::showField()
{
    QScopedValueRollback guard(m_showing, true);
    m_pending = false;
    updateReadOnly();
    const db::Field* f = m_link->field();
    // A string field of size 20 limits the edit to 20 characters; any other field, or none, gets
    // 32767, the QLineEdit default.
    const int limit = f && f->type() == db::FieldType::String && f->size() > 0 ? f->size() : 32767;
    if (maxLength() != limit)
        setMaxLength(limit);
    // No field shows nothing; a focused, writable edit shows the edit text, otherwise the display
    // text.
    const QString text = !f ? QString() : showsEditText() ? f->editText() : f->displayText();
    if (QLineEdit::text() != text)
        setText(text);
    setAlignment(f ? f->alignment() | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
}

void DBEdit::userEdited(const QString& text)
{
    // Text set by showField emits no textEdited, but the guard also covers setText calls made
    // here.
    if (m_showing)
        return;
    if (!m_link->isEditing()) {
        // Starting the edit tells the controls to show the field again; keep what was typed.
        bool editing = false;
        {
            QScopedValueRollback guard(m_showing, true);
            try {
                // edit() may start editing the row, refuse, or throw; both failures restore the
                // field's own text, dropping the keystroke.
                editing = m_link->edit();
            } catch (const std::exception& error) {
                showField();
                reportError(error);
                return;
            }
        }
        if (!editing) {
            showField();
            return;
        }
        // If starting the edit changed the text, the typed text is put back; the guard keeps this
        // setText from counting as another edit.
        if (QLineEdit::text() != text) {
            QScopedValueRollback guard(m_showing, true);
            setText(text);
        }
    }
    // Set on every typed change, also when the row was already in edit state.
    m_pending = true;
}

void DBEdit::updateRecord()
{
    if (!m_pending)
        return;
    db::Field* f = m_link->field();
    if (!f) {
        // No field means nowhere to write, so the pending text is dropped.
        m_pending = false;
        return;
    }
    QScopedValueRollback guard(m_showing, true);
    // If the row can't be put into edit state, m_pending stays set and the typed text stays shown.
    if (!m_link->edit())
        return;
    f->setText(text()); // throws for an invalid text, which stays for the user to correct
    m_pending = false;
}

void DBEdit::writeValue(const QVariant& value)
{
    db::Field* f = m_link->field();
    if (!f || m_readOnly)
        return;
    try {
        QScopedValueRollback guard(m_showing, true);
        if (!m_link->edit())
            return;
        f->setValue(value);
    } catch (const std::exception& error) {
        reportError(error);
    }
    // Runs after success and after a reported failure alike, so the edit ends up showing what the
    // field really holds.
    showField();
}

void DBEdit::keyPressEvent(QKeyEvent* event)
{
    // showField clears m_pending and restores the field's text, which Esc then selects.
    if (event->key() == Qt::Key_Escape && m_pending) {
        showField();
        selectAll();
        event->accept();
        return;
    }
    // A character typed: printable, or both halves of one beyond the BMP (an emoji); a key
    // with Ctrl or Alt is a shortcut (Ctrl+A), whatever text it carries.
    const QString typed = event->text();
    const bool typing = !typed.isEmpty() && (typed.at(0).isPrint() || typed.at(0).isSurrogate()) &&
                        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const QString inserted = event->matches(QKeySequence::Paste) ? QApplication::clipboard()->text()
                             : typing                            ? typed
                                                                 : QString();
    const db::Field* f = m_link->field();
    // QLineEdit::isReadOnly is the effective state, including a field that can't be changed.
    if (f && !QLineEdit::isReadOnly() && !inserted.isEmpty() &&
        !insertionFits(*this, inserted, [f](QChar c) { return f->isValidChar(c); })) {
        event->accept();
        emit inputRejected();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DBEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Switches between display and edit text as the focus arrives, but never over typed text.
    if (!m_pending)
        showField();
}

void DBEdit::focusOutEvent(QFocusEvent* event)
{
    // Another window or a menu taking the focus for a while doesn't count as leaving.
    const bool leaving =
        event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
    QLineEdit::focusOutEvent(event);
    if (!leaving)
        return;
    // A thrown error keeps m_pending set, so the invalid text stays in the edit.
    try {
        updateRecord();
    } catch (const std::exception& error) {
        reportError(error);
        // Back to the edit for the correction, once the focus change has settled.
        QTimer::singleShot(0, this, [this] {
            setFocus(Qt::OtherFocusReason);
            selectAll();
        });
        return;
    }
    if (!m_pending)
        showField();
}

void DBEdit::reportError(const std::exception& error)
{
    // Listeners of errorOccurred take over reporting entirely; only without one does the standard
    // data error message show.
    if (isSignalConnected(QMetaMethod::fromSignal(&DBEdit::errorOccurred)))
        emit errorOccurred(error);
    else
        showDataError(this, error);
}

} // namespace ui
