/*
 * Reads one column's value for its dataset, either from the current row or edit buffer or from a
 * given row, and applies the NULL rules. It formats values as display or edit text and converts
 * typed or typed-in input back into the field's type before writing it to the edit buffer. Lookup
 * fields have no column of their own: they read through a key field of the same dataset into rows
 * of another dataset, and writing one writes that key. Calculated fields accept values only while
 * the dataset's Private has calcRow set. Every buffer write recalculates and then notifies the
 * record and the details.
 */
#include "Field.h"

#include "DataSetPrivate.h"
#include "DateFormat.h"
#include "Error.h"
#include "NumberFormat.h"

#include <QCoreApplication>
#include <cmath>
#include <fb/Charset.h>

namespace db {

namespace {

// Every message here is translated under the context "db::Field", so translations must be filed
// under that name.
QString tr(const char* text)
{
    return QCoreApplication::translate("db::Field", text);
}

// Builds the decimal part of a numeric pattern, e.g. n = 2 gives "00".
QString zeros(int n)
{
    return QString(n, u'0');
}

// Inclusive bounds of an integer type narrower than 64 bits.
struct Range
{
    qint64 low, high;
};

// LargeInt gets no entry: its bound is qint64 itself, and a double above it is stopped by the
// 9.2e18 test in converted().
std::optional<Range> rangeOf(FieldType type)
{
    switch (type) {
    case FieldType::SmallInt:
        return Range{-32768, 32767};
    case FieldType::Integer:
        return Range{std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
    default:
        return std::nullopt;
    }
}

// A typed text as messages quote it: a page pasted by mistake is cut, not shown whole.
QString quoted(const QString& text)
{
    constexpr qsizetype Shown = 40;
    // E.g. a 100-character text is quoted as its first 40 characters followed by "...".
    return text.size() <= Shown ? text : text.left(Shown) + QStringLiteral("...");
}

} // namespace

Field::Field(DataSet* dataSet, const QString& name, FieldKind kind, FieldType type, int size)
    : m_dataSet(dataSet), m_fieldName(name), m_kind(kind), m_type(type), m_size(size)
{}

// Decides right alignment in alignment(). Boolean and the date and time types count as
// non-numeric.
bool Field::isNumeric() const
{
    switch (m_type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Numeric:
        return true;
    default:
        return false;
    }
}

int Field::displayWidth() const
{
    // A width set above zero wins. Zero or less falls back to a default for the type.
    if (m_displayWidth > 0)
        return m_displayWidth;
    switch (m_type) {
    case FieldType::String:
        // A String whose size is 0 still gets a width of 1.
        return std::max(1, m_size);
    case FieldType::SmallInt:
        return 6;
    case FieldType::DateTime:
        return 19;
    default:
        return 10;
    }
}

Qt::Alignment Field::alignment() const
{
    return (isNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

bool Field::canModify() const
{
    // The field's own read-only flag, a calculated kind or an inactive dataset refuse first,
    // whatever the state.
    if (m_readOnly || m_kind == FieldKind::Calculated || !m_dataSet->isActive())
        return false;
    if (m_kind == FieldKind::Lookup) {
        // A lookup is written through its key, so it is modifiable only if that key field exists
        // and is writable.
        Field* key = keyField();
        if (!key || key->isReadOnly())
            return false;
    }
    switch (m_dataSet->state()) {
    case DataSetState::Insert:
    case DataSetState::Edit:
        return true;
    case DataSetState::Browse:
        // An empty dataset in Browse has no row to modify, so only the right to insert counts.
        if (m_dataSet->isEmpty())
            return m_dataSet->canInsert();
        return !m_dataSet->updateSql().isEmpty() &&
               m_dataSet->allowedUpdateKinds().testFlag(UpdateKind::Modify);
    default:
        return false;
    }
}

// --- values ---

QVariant Field::fromRaw(const QVariant& raw) const
{
    // Anything isNullValue calls NULL, including an invalid date or time, becomes an invalid
    // QVariant. With m_emptyStringAsNull set, an empty string does too.
    if (isNullValue(raw))
        return {};
    if (m_emptyStringAsNull && raw.userType() == QMetaType::QString && raw.toString().isEmpty())
        return {};
    return raw;
}

QVariant Field::rawValue() const
{
    // A lookup reads its key field's raw value and maps it through the lookup dataset.
    if (m_kind == FieldKind::Lookup) {
        Field* key = keyField();
        return key ? lookupValue(key->rawValue()) : QVariant();
    }
    const QVariant* values = m_dataSet->d->currentValues();
    // There is no value when the dataset has no current values or the field has no column index.
    if (!values || m_column < 0)
        return {};
    return values[m_column];
}

QVariant Field::value() const
{
    return fromRaw(rawValue());
}

bool Field::isNull() const
{
    return isNullValue(value());
}

QVariant Field::oldValue() const
{
    // Reads through storedValue rather than currentValues, then applies the same NULL rules as
    // value().
    return fromRaw(m_dataSet->d->storedValue(this));
}

QVariant Field::value(int row) const
{
    // Reads the given row directly without moving the current row. A lookup takes its key from the
    // key field's column in that row.
    if (m_kind == FieldKind::Lookup) {
        Field* key = keyField();
        return key ? lookupValue(m_dataSet->d->rawAt(row, key->m_column)) : QVariant();
    }
    return fromRaw(m_dataSet->d->rawAt(row, m_column));
}

bool Field::isNull(int row) const
{
    return isNullValue(value(row));
}

QString Field::displayText() const
{
    return format(value(), m_displayFormat, false);
}

QString Field::editText() const
{
    return format(value(), m_editFormat, true);
}

QString Field::displayText(int row) const
{
    return format(value(row), m_displayFormat, false);
}

QString Field::asString() const
{
    const QVariant v = value();
    if (isNullValue(v))
        return {};
    // Float and Numeric ignore the display format and use the general number form, so grouping
    // from a display pattern never appears. A LongLong held by a Numeric is printed as a plain
    // integer.
    switch (m_type) {
    case FieldType::Float:
    case FieldType::Numeric:
        if (v.userType() == QMetaType::LongLong)
            return QString::number(v.toLongLong());
        return formatGeneral(v.toDouble());
    default:
        return format(v, QString(), true);
    }
}

int Field::asInteger() const
{
    const QVariant v = value();
    // NULL gives 0. A double is rounded half away from zero, e.g. 2.5 gives 3 and -2.5 gives -3.
    if (isNullValue(v))
        return 0;
    if (v.userType() == QMetaType::Double)
        return int(std::llround(v.toDouble()));
    return v.toInt();
}

double Field::asFloat() const
{
    const QVariant v = value();
    return isNullValue(v) ? 0.0 : v.toDouble();
}

QString Field::format(const QVariant& value, const QString& fmt, bool forEdit) const
{
    // A NULL of any type gives empty text.
    if (isNullValue(value))
        return {};
    switch (m_type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
        // An integer field that holds a double is formatted as a float, with pattern "0" when none
        // is set.
        if (value.userType() == QMetaType::Double)
            return formatFloat(value.toDouble(), fmt.isEmpty() ? QStringLiteral("0") : fmt);
        return formatInteger(value.toLongLong(), fmt);
    case FieldType::Float:
        return fmt.isEmpty() ? formatGeneral(value.toDouble()) : formatFloat(value.toDouble(), fmt);
    case FieldType::Numeric: {
        if (value.userType() == QMetaType::LongLong)
            return formatInteger(value.toLongLong(), fmt);
        if (!fmt.isEmpty())
            return formatFloat(value.toDouble(), fmt);
        // With no pattern and m_decimals = 2, display uses "#,##0.00" and edit uses "0.00". Edit
        // text therefore carries no grouping separators.
        if (m_decimals <= 0)
            return formatGeneral(value.toDouble());
        return formatFloat(value.toDouble(),
                           (forEdit ? QStringLiteral("0.") : QStringLiteral("#,##0.")) + zeros(m_decimals));
    }
    case FieldType::Date:
        return formatDate(value.toDate(), fmt.isEmpty() ? defaultDateFormat() : fmt);
    case FieldType::DateTime:
        // Edit text of a DateTime always uses the fixed pattern "dd.mm.yyyy hh:nn:ss" unless a
        // format is set.
        return formatDateTime(value.toDateTime(), fmt.isEmpty()
                                                      ? (forEdit ? QStringLiteral("dd.mm.yyyy hh:nn:ss")
                                                                 : defaultDateTimeFormat())
                                                      : fmt);
    case FieldType::Time:
        return formatTime(value.toTime(), fmt.isEmpty() ? defaultTimeFormat() : fmt);
    case FieldType::Boolean:
        // These words are accepted back by converted(), which lower-cases them.
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Blob:
        return QStringLiteral("(BLOB)");
    default:
        return value.toString();
    }
}

// --- writing ---

QVariant Field::converted(const QVariant& value) const
{
    // NULL stays NULL for every type. Input that can't be converted throws Error and returns
    // nothing.
    if (isNullValue(value))
        return {};
    const bool isString = value.userType() == QMetaType::QString;
    const QString label = displayLabel();
    switch (m_type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt: {
        qint64 n = 0;
        if (isString) {
            const auto parsed = parseInteger(value.toString());
            if (!parsed)
                throw Error(tr("'%1' is not a valid integer value for field '%2'")
                                .arg(quoted(value.toString()), label));
            n = *parsed;
        } else if (value.userType() == QMetaType::Double || value.userType() == QMetaType::Float) {
            const double d = value.toDouble();
            // A double must be finite and whole, and no larger than 9.2e18 in size, so the cast to
            // qint64 can't overflow. E.g. 3.0 gives 3, while 3.5 is refused.
            if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9.2e18)
                throw Error(
                    tr("'%1' is not a valid integer value for field '%2'").arg(formatGeneral(d), label));
            n = qint64(d);
        } else {
            bool ok = false;
            n = value.toLongLong(&ok);
            if (!ok)
                throw Error(
                    tr("'%1' is not a valid integer value for field '%2'").arg(value.toString(), label));
        }
        // E.g. 40000 for a SmallInt is refused with "allowed range is -32768 to 32767". The range
        // set by setValueRange is checked after the type's own range.
        if (const auto range = rangeOf(m_type); range && (n < range->low || n > range->high))
            throw Error(tr("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                            .arg(n)
                            .arg(label)
                            .arg(range->low)
                            .arg(range->high));
        checkValueRange(double(n));
        if (m_type == FieldType::LargeInt)
            return QVariant(qlonglong(n));
        return QVariant(int(n));
    }
    case FieldType::Float:
    case FieldType::Numeric: {
        // A Numeric keeps a LongLong as it is and only checks its range.
        if (m_type == FieldType::Numeric && value.userType() == QMetaType::LongLong) {
            checkValueRange(double(value.toLongLong()));
            return value;
        }
        if (isString) {
            const auto parsed = parseFloat(value.toString());
            if (!parsed)
                throw Error(tr("'%1' is not a valid floating point value for field '%2'")
                                .arg(quoted(value.toString()), label));
            checkValueRange(*parsed);
            return QVariant(*parsed);
        }
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            throw Error(
                tr("'%1' is not a valid floating point value for field '%2'").arg(value.toString(), label));
        checkValueRange(d);
        return QVariant(d);
    }
    case FieldType::Date: {
        if (value.userType() == QMetaType::QDate)
            return value;
        // A date and time gives up its time part.
        if (value.userType() == QMetaType::QDateTime)
            return QVariant(value.toDateTime().date());
        const auto parsed = parseDate(value.toString());
        if (!parsed)
            throw Error(tr("'%1' is not a valid date for field '%2'").arg(value.toString(), label));
        return QVariant(*parsed);
    }
    case FieldType::DateTime: {
        if (value.userType() == QMetaType::QDateTime)
            return value;
        // A date alone becomes midnight of that day.
        if (value.userType() == QMetaType::QDate)
            return QVariant(QDateTime(value.toDate(), QTime(0, 0)));
        const auto parsed = parseDateTime(value.toString());
        if (!parsed)
            throw Error(tr("'%1' is not a valid date and time for field '%2'").arg(value.toString(), label));
        return QVariant(*parsed);
    }
    case FieldType::Time: {
        if (value.userType() == QMetaType::QTime)
            return value;
        if (value.userType() == QMetaType::QDateTime)
            return QVariant(value.toDateTime().time());
        const auto parsed = parseTime(value.toString());
        if (!parsed)
            throw Error(tr("'%1' is not a valid time for field '%2'").arg(value.toString(), label));
        return QVariant(*parsed);
    }
    case FieldType::Boolean: {
        if (!isString)
            return QVariant(value.toBool());
        // Text is trimmed and compared case-insensitively, e.g. " Yes " gives true. Any word other
        // than true, yes, 1, false, no or 0 throws.
        const QString t = value.toString().trimmed().toLower();
        if (t == QLatin1StringView("true") || t == QLatin1StringView("yes") || t == QLatin1StringView("1"))
            return QVariant(true);
        if (t == QLatin1StringView("false") || t == QLatin1StringView("no") || t == QLatin1StringView("0"))
            return QVariant(false);
        throw Error(tr("'%1' is not a valid boolean value for field '%2'").arg(value.toString(), label));
    }
    case FieldType::Blob:
        return QVariant(value.toByteArray());
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Unknown: {
        const QString text = value.toString();
        // Length is counted in characters and checked only for String, so Memo and Unknown are not
        // limited. E.g. size 10 with 11 characters throws.
        if (m_type == FieldType::String && m_size > 0 && text.size() > m_size)
            throw Error(tr("'%1' is too long for field '%2': it holds at most %3 characters")
                            .arg(text, label)
                            .arg(m_size));
        // Every character must be encodable in Windows-1251. The message names the first one that
        // isn't.
        if (const qsizetype at = fb::win1251::firstUnencodable(text); at >= 0)
            throw Error(tr("Field '%1' can't hold the character '%2': the database stores text in the "
                           "Windows-1251 character set")
                            .arg(label, fb::win1251::characterAt(text, at)));
        // An empty text turns into NULL only after it has passed both checks.
        if (m_emptyStringAsNull && text.isEmpty())
            return {};
        return QVariant(text);
    }
    }
    // Reached only when m_type holds a value outside the listed cases. The input is then returned
    // unchanged.
    return value;
}

void Field::setValueRange(double minimum, double maximum)
{
    // Nothing here checks that minimum is not above maximum.
    m_valueRange = {minimum, maximum};
}

void Field::checkValueRange(double value) const
{
    // Bounds are inclusive. With no range set, every value passes.
    if (m_valueRange && (value < m_valueRange->first || value > m_valueRange->second))
        throw Error(tr("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                        .arg(formatGeneral(value), displayLabel(), formatGeneral(m_valueRange->first),
                             formatGeneral(m_valueRange->second)));
}

void Field::setValue(const QVariant& value)
{
    DataSet::Private* d = m_dataSet->d.get();
    // While a row is being calculated, only calculated fields may be written. They go into calcRow
    // at their column, with no notification and no change to modified.
    if (d->calcRow) {
        if (m_kind != FieldKind::Calculated)
            throw Error(tr("Field '%1' cannot be modified while fields are calculated").arg(displayLabel()));
        // A calculated text only shows: cut to the field's size rather than fail the read.
        QVariant v = value;
        // E.g. size 5 and "Moscow" gives "Mosco".
        if (m_type == FieldType::String && m_size > 0 && v.userType() == QMetaType::QString)
            v = v.toString().left(m_size);
        d->calcRow[m_column] = converted(v);
        return;
    }
    if (m_kind == FieldKind::Calculated)
        throw Error(tr("Field '%1' cannot be modified").arg(displayLabel()));
    if (m_kind == FieldKind::Lookup) {
        Field* key = keyField();
        if (!key)
            throw Error(tr("Field '%1' has no key field").arg(displayLabel()));
        // NULL clears the key instead of searching the choices.
        if (isNullValue(value)) {
            key->setValue(QVariant());
            return;
        }
        // The first choice whose text matches exactly, including case, sets the key. When no
        // choice matches, the write throws.
        for (const LookupChoice& choice : lookupChoices())
            if (choice.text == value.toString()) {
                key->setValue(choice.key);
                return;
            }
        throw Error(tr("'%1' is not a valid choice for field '%2'").arg(value.toString(), displayLabel()));
    }
    // Plain fields need the dataset in Insert or Edit state. Browse throws here rather than
    // starting an edit.
    if (!d->editing())
        throw Error(tr("%1: Dataset not in edit or insert mode").arg(m_dataSet->objectName()));
    if (m_readOnly)
        throw Error(tr("Field '%1' cannot be modified").arg(displayLabel()));
    // converted() throws before the buffer is touched, so rejected input leaves both the buffer
    // and modified unchanged.
    d->buffer[m_column] = converted(value);
    d->modified = true;
    // Calculation runs over the buffer before the notifications, so listeners see calculated
    // fields that already reflect the new value.
    d->calculate(d->buffer.data());
    d->notifyRecord(this);
    d->notifyDetails(false);
}

void Field::setText(const QString& text)
{
    // For a lookup, empty text clears the key. Any other text must match a choice's text.
    if (m_kind == FieldKind::Lookup) {
        setValue(text.isEmpty() ? QVariant() : QVariant(text));
        return;
    }
    // Clearing the editor of a non-text field writes NULL. A text field receives the empty string,
    // which converted() may still turn into NULL.
    if (text.isEmpty() && !isText()) {
        setValue(QVariant());
        return;
    }
    setValue(QVariant(text));
}

bool Field::isValidChar(QChar c) const
{
    // Works per character, as a keystroke filter only. Whole input is validated by converted().
    switch (m_type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
        return c.isDigit() || c == u'+' || c == u'-';
    case FieldType::Float:
    case FieldType::Numeric:
        // The decimal separator is taken from separators(), not fixed to a dot.
        return c.isDigit() || c == u'+' || c == u'-' || c == separators().decimal || c == u'e' || c == u'E';
    case FieldType::Date:
        return c.isDigit() || c == u'.' || c == u'/' || c == u'-';
    case FieldType::DateTime:
    case FieldType::Time:
        // The letters A, P and M in either case allow AM/PM times.
        return c.isDigit() || c == u'.' || c == u'/' || c == u'-' || c == u':' || c == u' ' || c == u'A' ||
               c == u'P' || c == u'M' || c == u'a' || c == u'p' || c == u'm';
    default:
        return true;
    }
}

// --- lookups ---

Field* Field::keyField() const
{
    // An empty key name gives null. findField may also return null when the name matches no field.
    return m_keyFieldName.isEmpty() ? nullptr : m_dataSet->findField(m_keyFieldName);
}

QVariant Field::lookupValue(const QVariant& key) const
{
    // The result is NULL when there is no lookup dataset, the key is NULL, or either named field
    // is missing from the lookup dataset.
    if (!m_lookupDataSet || isNullValue(key))
        return {};
    Field* lookupKey = m_lookupDataSet->findField(m_lookupKeyFieldName);
    Field* result = m_lookupDataSet->findField(m_lookupResultFieldName);
    if (!lookupKey || !result)
        return {};
    // The row is found through lookupRow's index, kept per key field of the lookup dataset. A key
    // with no row gives NULL.
    const int row = m_lookupDataSet->d->lookupRow(lookupKey->index(), key);
    return row < 0 ? QVariant() : result->value(row);
}

QList<LookupChoice> Field::lookupChoices() const
{
    QList<LookupChoice> out;
    // An inactive or missing lookup dataset yields no choices, so a lookup's setValue with any
    // non-NULL text then throws.
    if (!m_lookupDataSet || !m_lookupDataSet->isActive())
        return out;
    Field* lookupKey = m_lookupDataSet->findField(m_lookupKeyFieldName);
    Field* result = m_lookupDataSet->findField(m_lookupResultFieldName);
    if (!lookupKey || !result)
        return out;
    // All rows are fetched first, so that recordCount and the loop cover the whole lookup dataset.
    m_lookupDataSet->fetchAll();
    const int n = m_lookupDataSet->recordCount();
    out.reserve(n);
    for (int row = 0; row < n; ++row)
        out.append({lookupKey->value(row), result->displayText(row)});
    return out;
}

} // namespace db
