#pragma once

#include <QDate>

namespace fb {
class Attachment;
class Transaction;
} // namespace fb

namespace exchange {

class DwcaTables;

// What one half of the collection (zooplankton or zoobenthos) adds to the archive. The events
// come first, then the occurrences; the measurements go along with both.
class DwcaSource
{
public:
    DwcaSource(const fb::Attachment& db, fb::Transaction& transaction, const QDate& from, const QDate& till)
        : m_db(db), m_transaction(transaction), m_from(from), m_till(till)
    {}
    virtual ~DwcaSource() = default;

    virtual void addEvents(DwcaTables& tables) = 0;
    virtual void addOccurrences(DwcaTables& tables) = 0;

protected:
    const fb::Attachment& m_db;
    fb::Transaction& m_transaction;
    QDate m_from;
    QDate m_till;
};

} // namespace exchange
