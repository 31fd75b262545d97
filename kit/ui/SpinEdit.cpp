/*
 * Whole-number spin edit that keeps its number only as the line edit's text. Unbound, that text is
 * read on demand. Bound through a FieldLink, the text mirrors the field, and typed changes stay
 * pending until leaving or updateRecord writes them. m_showing marks text changes the control
 * makes itself, so that the link's change notices and userEdited ignore them. Every text change,
 * typed or set, goes through emitIfChanged, which compares value() with m_lastValue before it
 * emits valueChanged.
 */
#include "SpinEdit.h"

#include "DataErrors.h"
#include "FieldLink.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QScopedValueRollback>
#include <db/DataSet.h>
#include <db/Field.h>
#include <limits>

namespace ui {

SpinEdit::SpinEdit(QWidget* parent) : QAbstractSpinBox(parent), m_link(new FieldLink(this))
{
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setAccelerated(false);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Keystrokes and pastes that validate() rejects as Invalid are refused, and the system beep
    // sounds.
    connect(lineEdit(), &QLineEdit::inputRejected, this, [] { QApplication::beep(); });
    connect(lineEdit(), &QLineEdit::textEdited, this, &SpinEdit::userEdited);
    connect(lineEdit(), &QLineEdit::textChanged, this, &SpinEdit::emitIfChanged);
    // While the control is writing the field or starting an edit itself, the field's change notice
    // must not replace the text being typed.
    connect(m_link, &FieldLink::changed, this, [this] {
        if (!m_showing)
            showField();
    });
    connect(m_link, &FieldLink::stateChanged, this, &SpinEdit::updateReadOnly);
    setShownText(QString::number(m_minimum));
    // Starts equal to the shown text's value, so the first real change is the first valueChanged.
    m_lastValue = m_minimum;
}

void SpinEdit::setMinimum(int minimum)
{
    // The maximum is raised when needed: with 0..100, setMinimum(150) gives 150..150.
    setRange(minimum, std::max(minimum, m_maximum));
}

void SpinEdit::setMaximum(int maximum)
{
    setRange(std::min(m_minimum, maximum), maximum);
}

void SpinEdit::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = std::max(minimum, maximum);
    // Only an unbound, unfocused control has its text pulled into range at once. A focused one
    // keeps the user's typing until focus is left, and a bound one shows the field.
    if (!isBound() && !hasFocus()) {
        const int v = normalized();
        if (text() != QString::number(v))
            setShownText(QString::number(v));
    }
    emitIfChanged();
}

std::optional<qint64> SpinEdit::typedNumber() const
{
    QString t = text().trimmed();
    if (t.startsWith(u'+'))
        t.remove(0, 1);
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 number = t.toLongLong(&ok);
    if (ok)
        return number;
    // Digits beyond any integer: the bound on the side of its sign.
    const bool negative = t.startsWith(u'-');
    const QStringView digits = negative ? QStringView(t).mid(1) : QStringView(t);
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

int SpinEdit::value() const
{
    // This is clamped only to int, not to the range: "500" with a maximum of 100 still reads as
    // 500 until focus is left.
    const std::optional<qint64> number = typedNumber();
    if (!number)
        return m_minimum;
    return int(std::clamp<qint64>(*number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int SpinEdit::normalized() const
{
    const std::optional<qint64> number = typedNumber();
    if (!number)
        return m_minimum;
    return int(std::clamp<qint64>(*number, m_minimum, m_maximum));
}

void SpinEdit::setValue(int value)
{
    value = std::clamp(value, m_minimum, m_maximum);
    if (!isBound()) {
        setShownText(QString::number(value));
        return;
    }
    try {
        write(value);
    } catch (const std::exception& error) {
        reportError(error);
    }
    // The text is reshown from the field even after an error or a refused edit, so it matches what
    // is stored.
    showField();
}

void SpinEdit::setDataSource(db::DataSource* source)
{
    m_link->setDataSource(source);
}

db::DataSource* SpinEdit::dataSource() const
{
    return m_link->dataSource();
}

void SpinEdit::setDataField(const QString& fieldName)
{
    m_link->setFieldName(fieldName);
}

QString SpinEdit::dataField() const
{
    return m_link->fieldName();
}

db::Field* SpinEdit::field() const
{
    return m_link->field();
}

bool SpinEdit::isBound() const
{
    return m_link->dataSource() && !m_link->fieldName().isEmpty();
}

void SpinEdit::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    updateReadOnly();
}

void SpinEdit::updateReadOnly()
{
    // A bound control is also read-only while its link can't modify the field, whatever
    // setReadOnly said.
    QAbstractSpinBox::setReadOnly(m_readOnly || (isBound() && !m_link->canModify()));
}

void SpinEdit::setShownText(const QString& text)
{
    // Until this returns, the change counts as the control's own.
    QScopedValueRollback guard(m_showing, true);
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
}

void SpinEdit::showField()
{
    if (!isBound())
        return;
    // Any typed, unwritten text is discarded: the field's value replaces it.
    m_pending = false;
    updateReadOnly();
    const db::Field* f = m_link->field();
    // A missing field or a null value shows as an empty text.
    setShownText(!f || f->isNull() ? QString() : QString::number(f->value().toLongLong()));
}

// The first keystroke on a bound control starts the dataset's edit. The typed text is saved first
// and put back afterwards, in case starting the edit changed it. A failed or refused edit shows
// the field's value again.
void SpinEdit::userEdited()
{
    if (!isBound() || m_showing)
        return;
    if (!m_link->isEditing()) {
        const QString typed = text();
        bool editing = false;
        {
            QScopedValueRollback guard(m_showing, true);
            try {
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
        setShownText(typed);
    }
    // The text now differs from the field. It stays pending until focus is left, updateRecord
    // runs, or Escape or showField discards it.
    m_pending = true;
}

// Bound: starts the edit and writes the value (throws what the dataset throws).
void SpinEdit::write(int value)
{
    if (!isBound()) {
        setShownText(QString::number(value));
        return;
    }
    db::Field* f = m_link->field();
    if (!f)
        return;
    // The field's change notice must not reshow the text in the middle of the write. Callers call
    // showField afterwards.
    QScopedValueRollback guard(m_showing, true);
    // If the edit can't start, nothing is written and m_pending stays as it was.
    if (!m_link->edit())
        return;
    f->setValue(value);
    m_pending = false;
}

void SpinEdit::updateRecord()
{
    if (!isBound() || !m_pending)
        return;
    // Writes the typed value brought into range, then shows what the field now holds.
    write(normalized());
    showField();
}

void SpinEdit::step(int amount)
{
    // The base flag also covers a bound control whose link can't modify the field.
    if (isReadOnly() || QAbstractSpinBox::isReadOnly())
        return;
    // The sum is taken as qint64 so that INT_MAX plus a step doesn't wrap before it is clamped.
    const qint64 target = qint64(normalized()) + amount;
    const int value = int(std::clamp<qint64>(target, m_minimum, m_maximum));
    try {
        write(value);
    } catch (const std::exception& error) {
        reportError(error);
    }
    if (isBound())
        showField();
    // After the text is selected, the next keystroke replaces the whole number.
    selectAll();
}

void SpinEdit::stepBy(int steps)
{
    step(steps * m_singleStep);
}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const
{
    // Each direction is enabled only while the value can still move that way: with "100" in
    // 0..100, only down is enabled.
    if (m_readOnly || QAbstractSpinBox::isReadOnly() || (isBound() && !m_link->canModify()))
        return StepNone;
    StepEnabled enabled = StepNone;
    const int v = normalized();
    if (v < m_maximum)
        enabled |= StepUpEnabled;
    if (v > m_minimum)
        enabled |= StepDownEnabled;
    return enabled;
}

// This never returns Intermediate. An empty text or a lone sign is Acceptable, and it reads as the
// minimum.
QValidator::State SpinEdit::validate(QString& input, int& /*pos*/) const
{
    // A sign only before the digits: "1-2" could only ever read as the minimum.
    const QString t = input.trimmed();
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (!c.isDigit() && !(i == 0 && (c == u'+' || c == u'-')))
            return QValidator::Invalid;
    }
    return QValidator::Acceptable;
}

void SpinEdit::keyPressEvent(QKeyEvent* event)
{
    // The step keys go through step(), which writes at once when bound, instead of through the
    // base class.
    switch (event->key()) {
    case Qt::Key_Up:
        step(m_singleStep);
        break;
    case Qt::Key_Down:
        step(-m_singleStep);
        break;
    case Qt::Key_PageUp:
        step(m_pageStep);
        break;
    case Qt::Key_PageDown:
        step(-m_pageStep);
        break;
    case Qt::Key_Escape:
        // Escape discards only a pending typed value. Otherwise it passes on to the base class,
        // and so to the dialog.
        if (m_pending) {
            showField();
            break;
        }
        QAbstractSpinBox::keyPressEvent(event);
        return;
    default:
        QAbstractSpinBox::keyPressEvent(event);
        return;
    }
    event->accept();
}

void SpinEdit::focusOutEvent(QFocusEvent* event)
{
    // Losing focus to another window or to a popup doesn't count as leaving, so the typed text
    // stays pending.
    const bool leaving =
        event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
    QAbstractSpinBox::focusOutEvent(event);
    if (!leaving)
        return;
    if (!isBound()) {
        setShownText(QString::number(normalized()));
        return;
    }
    // An error from the write is reported here rather than thrown out of the event handler.
    try {
        updateRecord();
    } catch (const std::exception& error) {
        reportError(error);
    }
}

void SpinEdit::emitIfChanged()
{
    const int v = value();
    if (v == m_lastValue)
        return;
    m_lastValue = v;
    emit valueChanged(v);
}

void SpinEdit::reportError(const std::exception& error)
{
    // A connected errorOccurred handler takes the error instead of the standard data-error
    // message.
    if (isSignalConnected(QMetaMethod::fromSignal(&SpinEdit::errorOccurred)))
        emit errorOccurred(error);
    else
        showDataError(this, error);
}

} // namespace ui
