// The date format language and the reading of typed dates and times: any format shows any
// date and time without fault; the formats a user types back in read back as the same moment;
// typed text that reads as a date or time reads the same once shown again.
#include "FuzzCheck.h"

#include <db/DateFormat.h>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

// The dates the database can hold.
QDateTime pickMoment(FuzzedDataProvider& in)
{
    // Julian day numbers from 1 January of year 1 through 31 December 9999, both ends included.
    const qint64 day =
        in.ConsumeIntegralInRange(QDate(1, 1, 1).toJulianDay(), QDate(9999, 12, 31).toJulianDay());
    // 0 to 86,399,999, so the time can land anywhere up to the last millisecond of the day.
    const int msecs = in.ConsumeIntegralInRange(0, 24 * 3600 * 1000 - 1);
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(msecs));
}

// Nothing is compared here: the trial passes as long as the three calls return. The format takes
// every byte that is left, so no other value can be drawn after it.
void anyFormat(FuzzedDataProvider& in)
{
    const QDateTime moment = pickMoment(in);
    const std::string bytes = in.ConsumeRemainingBytesAsString();
    const QString format = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    (void)db::formatDateTime(moment, format);
    (void)db::formatDate(moment.date(), format);
    (void)db::formatTime(moment.time(), format);
}

// A format whose output must parse back. shows is the finest unit the text keeps, and twoDigitYear
// marks a "yy" year.
struct TypedFormat
{
    const char* format;
    enum Shows
    {
        Day,
        Minute,
        Second
    } shows;
    bool twoDigitYear;
};

// Formats whose text a user may type back into a field.
void roundTrip(FuzzedDataProvider& in)
{
    static const TypedFormat formats[] = {
        {"dd.mm.yyyy", TypedFormat::Day, false},
        {"d.m.yyyy", TypedFormat::Day, false},
        {"dd/mm/yyyy", TypedFormat::Day, false},
        {"d-m-yy", TypedFormat::Day, true},
        {"dd.mm.yyyy hh:nn", TypedFormat::Minute, false},
        {"dd.mm.yyyy hh:mm:ss", TypedFormat::Second, false},
        {"dd.mm.yyyy hh:mm AMPM", TypedFormat::Minute, false},
        {"d.m.yyyy h:n:s am/pm", TypedFormat::Second, false},
        {"dd.mm.yy h:mm a/p", TypedFormat::Minute, true},
    };
    const TypedFormat& f = formats[in.ConsumeIntegralInRange<size_t>(0, std::size(formats) - 1)];
    QDateTime moment = pickMoment(in);
    // For a two-digit year, moments outside 1950 to 2049 end the trial without a check.
    if (f.twoDigitYear && (moment.date().year() < 1950 || moment.date().year() > 2049))
        return;
    const QTime t = moment.time();
    // The moment is cut down to what the format shows, so an exact comparison can hold. For
    // example, 13:45:27.318 becomes 00:00 for Day, 13:45:00 for Minute and 13:45:27 for Second;
    // milliseconds are always dropped.
    moment.setTime(f.shows == TypedFormat::Day
                       ? QTime(0, 0)
                       : QTime(t.hour(), t.minute(), f.shows == TypedFormat::Second ? t.second() : 0));
    const QString format = QString::fromLatin1(f.format);
    const QString text = db::formatDateTime(moment, format);
    // The parse gets no format, so the text must be recognised from its own shape.
    const auto back = db::parseDateTime(text);
    FUZZ_CHECK(back && *back == moment, moment.toString(Qt::ISODate) + QStringLiteral(" \"") + format +
                                            QStringLiteral("\" -> \"") + text + u'"');
}

// Each of the three readings is tried on its own. Whatever is read must be valid, and it must read
// back the same after being shown in the default or fixed format.
void typedText(FuzzedDataProvider& in)
{
    const std::string bytes = in.ConsumeRemainingBytesAsString();
    const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    if (const auto date = db::parseDate(text)) {
        FUZZ_CHECK(date->isValid(), text);
        FUZZ_CHECK(db::parseDate(db::formatDate(*date, db::defaultDateFormat())) == date, text);
    }
    if (const auto time = db::parseTime(text)) {
        FUZZ_CHECK(time->isValid(), text);
        FUZZ_CHECK(db::parseTime(db::formatTime(*time, db::defaultTimeFormat())) == time, text);
    }
    if (const auto moment = db::parseDateTime(text)) {
        FUZZ_CHECK(moment->isValid(), text);
        // The moment is shown to the second in a fixed format and parsed again, which must give
        // back an equal moment.
        const QString shown = db::formatDateTime(*moment, QStringLiteral("dd.mm.yyyy hh:nn:ss"));
        FUZZ_CHECK(db::parseDateTime(shown) == moment, text + QStringLiteral(" -> ") + shown);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    // The first value drawn picks the trial: 0 and 1 pick the first two, and any other value picks
    // typedText.
    switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0:
        anyFormat(in);
        break;
    case 1:
        roundTrip(in);
        break;
    default:
        typedText(in);
    }
    return 0;
}
