#pragma once

#include <QChar>
#include <QString>
#include <QVariant>

namespace report {

// How a text object turns a value into text:
//   Date    a date pattern of db::formatDate ("dd.mm.yyyy");
//   Printf  one C-style conversion: %[-][0][width][.precision] and d, f, e or g ("%2.2f", "%g");
//           %g without a precision gives up to 15 significant digits, the shorter of fixed and
//           scientific notation without trailing zeros;
//   Number  a pattern of db::formatFloat ("#0.00");
// with the object's own decimal separator. NULL gives the empty text.
class ValueFormat
{
public:
    enum class Kind
    {
        None,
        Date,
        Printf,
        Number
    };

    ValueFormat() = default;
    // Each throws report::Error for a pattern it can't use.
    static ValueFormat date(const QString& pattern);
    static ValueFormat printf(const QString& pattern, QChar decimalSeparator = u'.');
    static ValueFormat number(const QString& pattern, QChar decimalSeparator = u'.');

    Kind kind() const { return m_kind; }
    bool isNone() const { return m_kind == Kind::None; }
    const QString& pattern() const { return m_pattern; }
    QChar decimalSeparator() const { return m_decimal; }

    // `display` is the value's own display text, used where the format doesn't apply (no
    // format, or a value of another kind than the format's).
    QString apply(const QVariant& value, const QString& display) const;

private:
    QString applyPrintf(const QVariant& value, const QString& display) const;
    QString pad(const QString& text) const;

    Kind m_kind = Kind::None;
    QString m_pattern;
    QChar m_decimal = u'.';
    // A printf pattern, parsed.
    bool m_leftAlign = false;
    bool m_zeroPad = false;
    int m_width = 0;
    int m_precision = -1;
    char m_conversion = 0;
};

} // namespace report
