// The number format language and the reading of typed numbers: any format and any double give
// text without fault; a format built of digit places shows the value to its last place; typed
// text that is read back gives the same number again.
#include "FuzzCheck.h"

#include <bit>
#include <cmath>
#include <db/NumberFormat.h>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

db::Separators pickSeparators(FuzzedDataProvider& in)
{
    static const char16_t thousands[] = {u',', u' ', 0x00A0, u'\''};
    db::Separators s;
    s.decimal = u'.';
    s.thousands = QChar(thousands[in.ConsumeIntegralInRange<size_t>(0, std::size(thousands) - 1)]);
    return s;
}

QString number(double value)
{
    return db::formatGeneral(value, 17);
}

// Any format, any value.
void anyFormat(FuzzedDataProvider& in, const db::Separators& seps)
{
    const double value = std::bit_cast<double>(in.ConsumeIntegral<uint64_t>());
    const qint64 whole = in.ConsumeIntegral<qint64>();
    const int precision = in.ConsumeIntegralInRange(-2, 20);
    const std::string bytes = in.ConsumeRemainingBytesAsString();
    const QString format = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    (void)db::formatFloat(value, format, seps);
    (void)db::formatInteger(whole, format, seps);
    (void)db::formatGeneral(value, precision);
    // Seventeen digits name every double exactly.
    if (std::isfinite(value)) {
        const auto back = db::parseFloat(number(value), seps);
        FUZZ_CHECK(back && (*back == value), number(value));
    }
}

// "#,##0.00#" and the like: the text, read back, is the value within half its last place.
void placesFormat(FuzzedDataProvider& in, const db::Separators& seps)
{
    const double value = std::bit_cast<double>(in.ConsumeIntegral<uint64_t>());
    const int integerZeros = in.ConsumeIntegralInRange(0, 20);
    const bool grouped = in.ConsumeBool();
    const int fractionMin = in.ConsumeIntegralInRange(0, 20);
    const int fractionMax = fractionMin + in.ConsumeIntegralInRange(0, 20 - fractionMin);
    const bool scientific = in.ConsumeBool() && (integerZeros > 0 || fractionMax > 0);
    if (!std::isfinite(value) || std::fabs(value) >= 1e15)
        return;
    QString format = grouped ? QStringLiteral("#,##") : QStringLiteral("#");
    format += QString(integerZeros, u'0');
    if (fractionMax > 0)
        format += u'.' + QString(fractionMin, u'0') + QString(fractionMax - fractionMin, u'#');
    if (scientific)
        format += QStringLiteral("E+00");
    const QString text = db::formatFloat(value, format, seps);
    QString plain = text;
    plain.remove(seps.thousands);
    const QString where =
        number(value) + QStringLiteral(" \"") + format + QStringLiteral("\" -> \"") + text + u'"';
    // Half the last place shown, plus what the 15 digits the value is rounded from may hold.
    double lastPlace = std::pow(10.0, -fractionMax);
    // Only optional places ("#") and a value that rounds to zero: nothing is written.
    if (plain.isEmpty()) {
        FUZZ_CHECK(integerZeros == 0 && fractionMin == 0 && std::fabs(value) <= 0.5 * lastPlace * (1 + 1e-9),
                   where);
        return;
    }
    const auto back = db::parseFloat(plain, seps);
    FUZZ_CHECK(back, where);
    const QString point(seps.decimal);
    const int dot = int(plain.indexOf(point));
    const int exponent = int(plain.indexOf(u'E'));
    const int fractionDigits = dot < 0 ? 0 : (exponent < 0 ? int(plain.size()) : exponent) - dot - 1;
    FUZZ_CHECK(fractionDigits >= fractionMin && fractionDigits <= fractionMax, where);
    if (scientific) {
        FUZZ_CHECK(exponent > 0, where);
        const int digitsBefore = (dot < 0 ? exponent : dot) - (plain.startsWith(u'-') ? 1 : 0);
        FUZZ_CHECK(digitsBefore == std::max(integerZeros, 1), where);
        FUZZ_CHECK(value == 0 || plain.at(plain.startsWith(u'-') ? 1 : 0) != u'0', where);
        lastPlace *= std::pow(10.0, plain.mid(exponent + 1).toInt());
    }
    FUZZ_CHECK(std::fabs(*back - value) <= 0.5 * lastPlace * (1 + 1e-9) + std::fabs(value) * 1e-14, where);
}

// Typed text: whatever reads as a number reads the same once shown again.
void typedText(FuzzedDataProvider& in, const db::Separators& seps)
{
    const std::string bytes = in.ConsumeRemainingBytesAsString();
    const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    const auto value = db::parseFloat(text, seps);
    if (value) {
        FUZZ_CHECK(std::isfinite(*value), text);
        const auto again = db::parseFloat(number(*value), seps);
        FUZZ_CHECK(again && *again == *value, text);
    }
    const auto whole = db::parseInteger(text, seps);
    if (whole) {
        FUZZ_CHECK(db::parseInteger(QString::number(*whole), seps) == whole, text);
        // A whole number is a number too.
        FUZZ_CHECK(value && std::fabs(*value - double(*whole)) <= std::fabs(double(*whole)) * 1e-15, text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const db::Separators seps = pickSeparators(in);
    switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0:
        anyFormat(in, seps);
        break;
    case 1:
        placesFormat(in, seps);
        break;
    default:
        typedText(in, seps);
    }
    return 0;
}
