#pragma once

#include <QCommandLineParser>
#include <QDate>
#include <QTextStream>
#include <exception>
#include <fb/Attachment.h>
#include <functional>
#include <optional>

namespace exchange {

// The arguments of one exchange command: its positional names, the connection options that
// every command shares (--user, --password) and, where asked, a date window (--from, --till).
class CommandLine
{
public:
    CommandLine(const QString& command, const QString& description, const QStringList& positionals);

    QCommandLineParser& parser() { return m_parser; }
    void addDateWindow();

    // Parses `arguments` (the command's name first). Returns the exit status when the command
    // must end here (help shown, or a usage error reported), nothing when it may go on.
    std::optional<int> parse(const QStringList& arguments);

    QString positional(int index) const { return m_positional.value(index); }
    // The connection to the database named by a positional argument (a file or a server string).
    fb::ConnectionParams database(int index) const;
    QDate from() const { return m_from; }
    QDate till() const { return m_till; }

    // Runs the command's work; a failure is reported on stderr and gives exit status 1.
    int guarded(const std::function<int()>& work);

    static QTextStream& out();
    static QTextStream& err();
    static int usageError(const QString& message);

private:
    QString m_command;
    QStringList m_names;
    QCommandLineParser m_parser;
    QCommandLineOption m_user;
    QCommandLineOption m_password;
    bool m_dateWindow = false;
    QStringList m_positional;
    QDate m_from;
    QDate m_till;
};

} // namespace exchange
