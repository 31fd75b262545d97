/*
 * Turns exceptions into message texts and triggers lost-connection handling. fb::Error gets
 * special treatment, and a connection-lost error counts as lost only when a callback was given.
 * showApplicationError calls messageOf and then handle.
 */
#include "DatabaseErrorHandler.h"

#include <QCoreApplication>
#include <fb/Error.h>

DatabaseErrorHandler::DatabaseErrorHandler(std::function<void()> lostConnection)
    : m_lostConnection(std::move(lostConnection))
{}

QString DatabaseErrorHandler::messageOf(const std::exception& error) const
{
    if (const auto* dbError = dynamic_cast<const fb::Error*>(&error)) {
        // The explanation is used only when lostConnection handling exists. Without it, a lost
        // connection shows the database's message alone.
        if (isLostConnection(error))
            return QCoreApplication::translate(
                       "DatabaseErrorHandler",
                       "The connection to the database was lost. What was saved is "
                       "kept, and so is a change not yet saved: save it again once the "
                       "database can be reached.") +
                   QStringLiteral("\n\n") + dbError->message();
        return dbError->message();
    }
    // what() is decoded in the local 8-bit encoding; an empty or blank text becomes the "Unknown
    // error." message.
    const QString text = QString::fromLocal8Bit(error.what()).trimmed();
    return text.isEmpty() ? messageOfUnknown() : text;
}

QString DatabaseErrorHandler::messageOfUnknown() const
{
    return QCoreApplication::translate("DatabaseErrorHandler", "Unknown error.");
}

void DatabaseErrorHandler::handle(const std::exception& error) const
{
    // isLostConnection also checks that m_lostConnection is set, so an empty function is never
    // called.
    if (isLostConnection(error))
        m_lostConnection();
}

bool DatabaseErrorHandler::isLostConnection(const std::exception& error) const
{
    const auto* dbError = dynamic_cast<const fb::Error*>(&error);
    return m_lostConnection && dbError && dbError->isConnectionLost();
}
