/*
 * Turns a row value into text by one of three kinds of format: a date pattern, one C-style numeric
 * conversion, or a db::formatFloat pattern. The factories check the pattern (and the decimal
 * separator) and throw report::Error before any value is seen. apply hands NULL and invalid values
 * back as empty text, and a value of the wrong kind back as its display text. A printf format is
 * parsed once into flags, width, precision and conversion; applyPrintf builds the number text from
 * those, and pad fills it out to the width.
 */
#include "ValueFormat.h"

#include "Error.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <db/DateFormat.h>
#include <db/NumberFormat.h>

namespace report {

namespace {

// Only these metatypes count as numbers; a numeric string is left as its display text.
bool isNumber(const QVariant& value)
{
    // The types the data layer reads numbers as.
    static constexpr int NumberTypes[] = {QMetaType::Short,  QMetaType::UShort,   QMetaType::Int,
                                          QMetaType::UInt,   QMetaType::LongLong, QMetaType::ULongLong,
                                          QMetaType::Double, QMetaType::Float};
    return std::find(std::begin(NumberTypes), std::end(NumberTypes), value.typeId()) != std::end(NumberTypes);
}

// Keeps the other separators from db::separators() and swaps only the decimal one.
db::Separators withDecimal(QChar decimal)
{
    db::Separators separators = db::separators();
    separators.decimal = decimal;
    return separators;
}

// A null, digit or space separator would make the number text ambiguous, so it is refused at
// construction.
void checkSeparator(QChar decimal)
{
    if (decimal.isNull() || decimal.isDigit() || decimal.isSpace())
        throw Error(QStringLiteral("\"%1\" can't be a decimal separator").arg(decimal));
}

} // namespace

ValueFormat ValueFormat::date(const QString& pattern)
{
    if (pattern.isEmpty())
        throw Error(QStringLiteral("A date format needs a pattern"));
    ValueFormat format;
    format.m_kind = Kind::Date;
    format.m_pattern = pattern;
    return format;
}

ValueFormat ValueFormat::printf(const QString& pattern, QChar decimalSeparator)
{
    // Example: "%-08.2f" gives left-align, zero-pad, width 8, precision 2 and conversion 'f'; "%g"
    // gives width 0 and precision -1. Width takes at most two digits, so "%100d" fails.
    static const QRegularExpression Syntax(QStringLiteral("^%(-)?(0)?(\\d{0,2})(?:\\.(\\d{1,2}))?([dfeg])$"));
    const QRegularExpressionMatch match = Syntax.match(pattern);
    if (!match.hasMatch())
        throw Error(
            QStringLiteral("\"%1\" is not a format of one number (such as %2.2f or %g)").arg(pattern));
    checkSeparator(decimalSeparator);
    ValueFormat format;
    format.m_kind = Kind::Printf;
    format.m_pattern = pattern;
    format.m_decimal = decimalSeparator;
    format.m_leftAlign = match.capturedLength(1) > 0;
    format.m_zeroPad = match.capturedLength(2) > 0;
    format.m_width = match.captured(3).isEmpty() ? 0 : match.captured(3).toInt();
    // -1 marks "no precision"; each conversion picks its own default from it.
    format.m_precision = match.captured(4).isEmpty() ? -1 : match.captured(4).toInt();
    format.m_conversion = match.captured(5).at(0).toLatin1();
    return format;
}

ValueFormat ValueFormat::number(const QString& pattern, QChar decimalSeparator)
{
    if (pattern.isEmpty())
        throw Error(QStringLiteral("A number format needs a pattern"));
    checkSeparator(decimalSeparator);
    ValueFormat format;
    format.m_kind = Kind::Number;
    format.m_pattern = pattern;
    format.m_decimal = decimalSeparator;
    return format;
}

QString ValueFormat::apply(const QVariant& value, const QString& display) const
{
    // Checked before the kind, so even Kind::None gives empty text for NULL.
    if (!value.isValid() || value.isNull())
        return {};
    switch (m_kind) {
    case Kind::None:
        return display;
    case Kind::Date:
        if (value.typeId() == QMetaType::QDate)
            return db::formatDate(value.toDate(), m_pattern);
        if (value.typeId() == QMetaType::QDateTime)
            return db::formatDateTime(value.toDateTime(), m_pattern);
        return display;
    case Kind::Number:
        return isNumber(value) ? db::formatFloat(value.toDouble(), m_pattern, withDecimal(m_decimal))
                               : display;
    case Kind::Printf:
        return applyPrintf(value, display);
    }
    return display;
}

QString ValueFormat::applyPrintf(const QVariant& value, const QString& display) const
{
    if (!isNumber(value))
        return display;
    const double number = value.toDouble();
    // Infinities and NaN skip the conversion and go only through formatGeneral and pad.
    if (!std::isfinite(number))
        return pad(db::formatGeneral(number));
    QString text;
    switch (m_conversion) {
    case 'd':
        // llround rounds halves away from zero: 2.5 gives "3" and -2.5 gives "-3".
        text = QString::number(static_cast<qint64>(std::llround(number)));
        break;
    case 'f': {
        // Precision 2 gives the pattern "0.00", precision 0 gives "0", and no precision gives six
        // places, "0.000000".
        const int places = m_precision < 0 ? 6 : m_precision;
        const QString pattern =
            places > 0 ? QStringLiteral("0.") + QString(places, u'0') : QStringLiteral("0");
        text = db::formatFloat(number, pattern, withDecimal(m_decimal));
        break;
    }
    case 'e': {
        const int places = m_precision < 0 ? 6 : m_precision;
        // Example: 1234.5 with two places gives "1.23E+03", then the object's separator replaces
        // the point.
        text = QString::number(number, 'E', places);
        text.replace(u'.', m_decimal);
        break;
    }
    case 'g':
        // A precision of 0 is treated as 1 significant digit.
        text = db::formatGeneral(number, m_precision < 0 ? 15 : std::max(1, m_precision));
        text.replace(u'.', m_decimal);
        break;
    }
    return pad(text);
}

QString ValueFormat::pad(const QString& text) const
{
    // Non-printf formats keep width 0, so their text always comes back unchanged.
    if (text.size() >= m_width)
        return text;
    const qsizetype missing = m_width - text.size();
    // Left alignment wins over zero padding, as in "%-05d".
    if (m_leftAlign)
        return text + QString(missing, u' ');
    // Zeros go after a leading minus: "-1.5" at width 6 becomes "-001.5", not "00-1.5".
    if (m_zeroPad && m_conversion != 0) {
        const bool signed_ = text.startsWith(u'-');
        return (signed_ ? QStringLiteral("-") : QString()) + QString(missing, u'0') +
               text.mid(signed_ ? 1 : 0);
    }
    return QString(missing, u' ') + text;
}

} // namespace report
