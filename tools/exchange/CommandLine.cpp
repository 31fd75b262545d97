/*
 * Builds and checks the arguments of one command. The constructor registers help, the positional
 * names and the shared --user and --password options, and addDateWindow may add --from and --till;
 * parse then checks the arguments before the command reads positionals, dates or database().
 * Output goes through two process-wide text streams. usageError and guarded flush standard output
 * before writing to standard error, so earlier output appears first, and they return exit statuses
 * from ExchangeCommands.
 */
#include "CommandLine.h"

#include "DateText.h"
#include "ExchangeCommands.h"

#include <Login.h>
#include <QRegularExpression>
#include <fb/Error.h>
#include <stdexcept>

namespace exchange {

// m_user and m_password are kept as members so that database() can query the parser with the same
// option objects.
CommandLine::CommandLine(const QString& command, const QString& description, const QStringList& positionals)
    : m_command(command), m_names(positionals),
      m_user(QStringLiteral("user"), QStringLiteral("Database user name (default: ISC_USER, else SYSDBA)."),
             QStringLiteral("NAME")),
      m_password(QStringLiteral("password"),
                 QStringLiteral("Database password, for a server connection (default: ISC_PASSWORD, else the "
                                "program's own)."),
                 QStringLiteral("PASSWORD"))
{
    m_parser.setApplicationDescription(description);
    m_parser.addHelpOption();
    // Each positional gets an empty description; help lists the names only.
    for (const QString& name : positionals)
        m_parser.addPositionalArgument(name, {});
    m_parser.addOptions({m_user, m_password});
}

// Must run before parse, because the parser recognises only options added before it parses;
// m_dateWindow tells parse to check the two dates.
void CommandLine::addDateWindow()
{
    m_dateWindow = true;
    m_parser.addOptions(
        {{QStringLiteral("from"), QStringLiteral("First day, yyyy-mm-dd or dd.mm.yyyy."),
          QStringLiteral("DATE")},
         {QStringLiteral("till"), QStringLiteral("Last day, both days included."), QStringLiteral("DATE")}});
}

// A function-local static, created on first use and shared by every CommandLine.
QTextStream& CommandLine::out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& CommandLine::err()
{
    static QTextStream stream(stderr);
    return stream;
}

int CommandLine::usageError(const QString& message)
{
    // Flushing standard output first keeps anything already printed ahead of the error message.
    out().flush();
    err() << "velmar-db: " << message << "\nTry 'velmar-db COMMAND --help' for usage.\n";
    err().flush();
    return ExchangeCommands::exitUsage;
}

// Checks run in order: parser errors, help, positional count, then dates; the first that ends the
// command returns its status.
std::optional<int> CommandLine::parse(const QStringList& arguments)
{
    if (!m_parser.parse(arguments))
        return usageError(m_parser.errorText());
    if (m_parser.isSet(QStringLiteral("help"))) {
        // The parser names the program by its path; the usage line names the command.
        QString help = m_parser.helpText();
        // The pattern is anchored to the start, so only the first "Usage: <program path>" is
        // replaced by the program name and this command.
        help.replace(QRegularExpression(QStringLiteral("^Usage: \\S+")),
                     QStringLiteral("Usage: velmar-db ") + m_command);
        out() << help;
        out().flush();
        return ExchangeCommands::exitSuccess;
    }
    m_positional = m_parser.positionalArguments();
    // The count must match exactly; with names {"DATABASE", "FILE"} and one argument given, the
    // message reads "'backup' takes DATABASE FILE." for the command backup.
    if (m_positional.size() != m_names.size())
        return usageError(QStringLiteral("'%1' takes %2.").arg(m_command, m_names.join(u' ')));
    if (m_dateWindow) {
        // Each pair holds an option name and a pointer to its member, so both dates share one
        // check; an option that is not given leaves its date invalid, meaning no bound.
        for (const auto& [name, date] :
             {std::pair{QStringLiteral("from"), &m_from}, {QStringLiteral("till"), &m_till}}) {
            if (!m_parser.isSet(name))
                continue;
            *date = parseDate(m_parser.value(name));
            if (!date->isValid())
                return usageError(QStringLiteral("--%1 takes a date as yyyy-mm-dd or dd.mm.yyyy, not '%2'.")
                                      .arg(name, m_parser.value(name)));
        }
        // Compared only when both are given; an equal --from and --till is accepted, giving a
        // one-day window.
        if (m_from.isValid() && m_till.isValid() && m_from > m_till)
            return usageError(QStringLiteral("--from is later than --till."));
    }
    return std::nullopt;
}

fb::ConnectionParams CommandLine::database(int index) const
{
    fb::ConnectionParams params;
    // QStringList::value gives an empty string for an index past the end.
    params.database = positional(index);
    // Options that are not given are passed as nullopt, which leaves the choice of defaults to
    // applyLogin.
    dbtool::applyLogin(params, m_parser.isSet(m_user) ? std::optional(m_parser.value(m_user)) : std::nullopt,
                       m_parser.isSet(m_password) ? std::optional(m_parser.value(m_password)) : std::nullopt);
    return params;
}

int CommandLine::guarded(const std::function<int()>& work)
{
    try {
        const int status = work();
        // Flushing here puts the command's output ahead of whatever the caller prints next.
        out().flush();
        return status;
    } catch (const fb::Error& e) {
        out().flush();
        err() << "velmar-db: " << e.message() << Qt::endl;
    } catch (const std::exception& e) {
        out().flush();
        err() << "velmar-db: " << QString::fromUtf8(e.what()) << Qt::endl;
    }
    return ExchangeCommands::exitFailure;
}

} // namespace exchange
