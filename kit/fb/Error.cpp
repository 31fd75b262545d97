/*
 * Builds Error values and classifies them by the database error codes they carry. Each classifier
 * asks whether any of its codes appears anywhere in the error's code list, not only as the primary
 * code. An error without codes is therefore never a lock conflict, a lost connection or a user
 * exception.
 */
#include "Error.h"

#include <algorithm>

namespace fb {

namespace {
// Codes from iberror.h, kept here so that users of this header need no Firebird include.
constexpr long GdsDeadlock = 335544336L;
constexpr long GdsLockConflict = 335544345L;
constexpr long GdsUpdateConflict = 335544451L;
constexpr long GdsLockTimeout = 335544510L;
constexpr long GdsExcept = 335544517L;
constexpr long GdsConnectionLost[] = {
    335544648L, // conn_lost
    335544721L, // network_error
    335544722L, // net_connect_err
    335544726L, // net_read_err
    335544727L, // net_write_err
    335544741L, // lost_db_connection
    335544528L, // shutdown
    335544856L, // att_shutdown
};
} // namespace

// what() holds the shown message converted with QString::toStdString, which yields UTF-8.
Error::Error(const QString& message, std::vector<long> gdsCodes, QString sqlState, int sqlCode,
             QString fullMessage)
    : std::runtime_error(message.toStdString()), m_message(message), m_fullMessage(std::move(fullMessage)),
      m_gdsCodes(std::move(gdsCodes)), m_sqlState(std::move(sqlState)), m_sqlCode(sqlCode)
{}

bool Error::hasCode(long gdsCode) const
{
    // A linear search over every code, in any position.
    return std::find(m_gdsCodes.begin(), m_gdsCodes.end(), gdsCode) != m_gdsCodes.end();
}

bool Error::isLockConflict() const
{
    return hasCode(GdsLockConflict) || hasCode(GdsUpdateConflict) || hasCode(GdsDeadlock) ||
           hasCode(GdsLockTimeout);
}

bool Error::isConnectionLost() const
{
    return std::any_of(std::begin(GdsConnectionLost), std::end(GdsConnectionLost),
                       [this](long code) { return hasCode(code); });
}

bool Error::isUserException() const
{
    return hasCode(GdsExcept);
}

} // namespace fb
