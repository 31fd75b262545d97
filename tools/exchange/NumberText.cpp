/*
 * Converts doubles to and from the text of exchanged files. format writes up to fifteen
 * significant digits with a dot, and parse accepts only a plain decimal with a dot or a comma.
 */
#include "NumberText.h"

#include <charconv>

namespace exchange::numbertext {

QString format(double value)
{
    // Fifteen significant digits are what a double holds for certain; the shortest exact form
    // would write a stored sum such as 1680.2 + 2362.5 + 1474.6 as 5517.299999999999.
    char buffer[32];
    // chars_format::general picks the fixed or exponent form, for example 0.00001 gives "1e-05";
    // 32 chars hold fifteen digits, sign, point and exponent.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

std::optional<double> parse(QStringView text)
{
    QByteArray plain;
    plain.reserve(text.size());
    bool digits = false;
    bool separator = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Only ASCII digits are copied; other Unicode digits fall to the last branch and fail.
        if (c.isDigit() && c.unicode() < 128) {
            digits = true;
            plain.append(char(c.unicode()));
        } else if ((c == u'.' || c == u',') && !separator) {
            separator = true;
            plain.append('.');
        } else if ((c == u'-' || c == u'+') && i == 0) {
            plain.append(char(c.unicode()));
        } else {
            return std::nullopt;
        }
    }
    // Text with no digit, such as "", "-" or ",", gives nothing.
    if (!digits)
        return std::nullopt;
    const char* begin = plain.constData();
    // std::from_chars rejects a leading '+', so it is skipped and "+5" gives 5.
    if (*begin == '+')
        ++begin;
    double value = 0;
    const auto result = std::from_chars(begin, plain.constData() + plain.size(), value);
    // An out-of-range value or text left unconsumed gives nothing.
    if (result.ec != std::errc() || result.ptr != plain.constData() + plain.size())
        return std::nullopt;
    return value;
}

} // namespace exchange::numbertext
