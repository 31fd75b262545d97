#pragma once

#include <QString>
#include <exception>
#include <functional>

// The program's single database error handler: turns a failure into the text that the
// application's error box shows. A database error shows the database's message (a user-defined
// exception of the database already reduced to its own text by the client layer); any other
// failure shows its description. An error that says the connection is gone starts the
// connection's lost-connection handling.
class DatabaseErrorHandler
{
public:
    DatabaseErrorHandler() = default;
    // `lostConnection` is the connection's lost-connection handling; without one, an error of a
    // lost connection is shown like any other.
    explicit DatabaseErrorHandler(std::function<void()> lostConnection);

    QString messageOf(const std::exception& error) const;
    QString messageOfUnknown() const;
    // After the error box: starts the lost-connection handling when the error calls for it.
    void handle(const std::exception& error) const;

private:
    bool isLostConnection(const std::exception& error) const;

    std::function<void()> m_lostConnection;
};
