#pragma once

#include <QDate>
#include <QString>

namespace exchange {

// A date as researchers write it in sheets and on the command line: yyyy-mm-dd or dd.mm.yyyy.
inline QDate parseDate(const QString& text)
{
    QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        date = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    return date;
}

} // namespace exchange
