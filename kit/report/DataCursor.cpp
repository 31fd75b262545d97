/*
 * Gives the default display text for cursors without their own. NULL or invalid values give an
 * empty string. Floating-point values, dates and date-times use the data layer's general and
 * default formats, and any other type gives its QVariant string.
 */
#include "DataCursor.h"

#include <db/DateFormat.h>
#include <db/NumberFormat.h>

namespace report {

QString DataCursor::displayText(const QString& column) const
{
    const QVariant v = value(column);
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return db::formatGeneral(v.toDouble());
    case QMetaType::QDate:
        return db::formatDate(v.toDate(), db::defaultDateFormat());
    case QMetaType::QDateTime:
        return db::formatDateTime(v.toDateTime(), db::defaultDateTimeFormat());
    default:
        return v.toString();
    }
}

} // namespace report
