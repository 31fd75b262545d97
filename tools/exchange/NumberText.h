#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace exchange {

// Numbers as exchanged files write and read them.
namespace numbertext {

// A double to the fifteen significant digits it holds for certain ("0.1", "12.5", "1e-05"), with ".".
QString format(double value);
// A plain decimal number with "." or "," as its separator ("12", "-3.5", "0,25"); no exponent,
// no thousands separators. Nothing for anything else.
std::optional<double> parse(QStringView text);

} // namespace numbertext
} // namespace exchange
