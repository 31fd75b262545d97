/*
 * Splits SQL script text into statements and runs them. Splitter walks the text once, keeping its
 * position and a 1-based line count. Comments and quoted text inside a statement are carried into
 * it, so a terminator inside them is not matched, and SET TERM statements change the terminator
 * instead of being output. run executes the statements in order in one waiting transaction and, on
 * an Error, rolls back and rethrows with the statement's line attached.
 */
#include "Script.h"

#include "Attachment.h"
#include "Error.h"
#include "Statement.h"
#include "Transaction.h"

#include <QFile>
#include <QRegularExpression>

namespace fb {

namespace {

class Splitter
{
public:
    explicit Splitter(const QString& text) : m_text(text) {}

    std::vector<Script::Statement> split()
    {
        std::vector<Script::Statement> out;
        // A SET TERM can change the terminator to several characters. It is therefore matched as a
        // whole substring, not as one character.
        QString terminator = QStringLiteral(";");
        qsizetype start = -1; // first significant character of the current statement
        int startLine = 0;
        QString current;
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            // The comment is consumed up to, but not including, its newline. That newline is then
            // handled as a space or as an ordinary character below.
            if (c == u'-' && peek(1) == u'-') {
                skipLineComment(current, start >= 0);
                continue;
            }
            if (c == u'/' && peek(1) == u'*') {
                skipBlockComment(current, start >= 0);
                continue;
            }
            // Whitespace is dropped only before a statement starts; inside one it is kept and
            // trimmed at the end.
            if (start < 0 && c.isSpace()) {
                advance();
                continue;
            }
            if (start < 0) {
                start = m_pos;
                startLine = m_line;
            }
            if (c == u'\'' || c == u'"') {
                takeQuoted(current, c);
                continue;
            }
            // After "SET TERM ^ ;", for example, "END^" ends at the caret, while a ';' inside the
            // body is kept as an ordinary character.
            if (m_text.mid(m_pos, terminator.size()) == terminator) {
                m_pos += terminator.size();
                const QString statement = current.trimmed();
                current.clear();
                start = -1;
                if (statement.isEmpty())
                    continue;
                // SET TERM is consumed here and never reaches run. For example, "SET TERM ^ ;"
                // ends at ';' with "^" captured, and the caret applies from the next character on.
                if (auto newTerm = setTerm(statement)) {
                    terminator = *newTerm;
                    continue;
                }
                out.push_back({statement, startLine});
                continue;
            }
            current += c;
            advance();
        }
        const QString rest = current.trimmed();
        if (!rest.isEmpty()) {
            if (!setTerm(rest))
                out.push_back({rest, startLine});
        }
        return out;
    }

private:
    QChar peek(qsizetype ahead) const
    {
        return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : QChar();
    }

    void advance()
    {
        if (m_text[m_pos] == u'\n')
            ++m_line;
        ++m_pos;
    }

    void skipLineComment(QString& current, bool inStatement)
    {
        while (m_pos < m_text.size() && m_text[m_pos] != u'\n') {
            if (inStatement)
                current += m_text[m_pos];
            advance();
        }
    }

    void skipBlockComment(QString& current, bool inStatement)
    {
        const int line = m_line;
        const qsizetype end = m_text.indexOf(QStringLiteral("*/"), m_pos + 2);
        if (end < 0)
            throw Error(QStringLiteral("The comment that begins at line %1 is not closed.").arg(line));
        while (m_pos < end + 2) {
            if (inStatement)
                current += m_text[m_pos];
            advance();
        }
    }

    // A literal ('...') or quoted name ("..."); a doubled quote stands for itself.
    void takeQuoted(QString& current, QChar quote)
    {
        const int line = m_line;
        current += quote;
        advance();
        for (;;) {
            if (m_pos >= m_text.size())
                throw Error(
                    QStringLiteral("The quoted text that begins at line %1 is not closed.").arg(line));
            const QChar c = m_text[m_pos];
            current += c;
            advance();
            // A doubled quote, as in 'it''s', is copied as both characters and the scan goes on. A
            // single quote ends the text.
            if (c == quote) {
                if (peek(0) == quote) {
                    current += quote;
                    advance();
                    continue;
                }
                return;
            }
        }
    }

    static std::optional<QString> setTerm(const QString& statement)
    {
        static const QRegularExpression re(QStringLiteral("^SET\\s+TERM(?:INATOR)?\\s+(\\S+)\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
        const auto m = re.match(statement);
        if (!m.hasMatch())
            return std::nullopt;
        return m.captured(1);
    }

    const QString& m_text;
    qsizetype m_pos = 0;
    int m_line = 1;
};

bool isIsqlSetting(const QString& statement)
{
    static const QRegularExpression re(
        QStringLiteral("^SET\\s+(SQL\\s+DIALECT|NAMES|AUTODDL|ECHO|BAIL|LIST|HEADING|COUNT|STATS|PLAN|"
                       "PLANONLY|WARNINGS|WNG|BLOB|BLOBDISPLAY|WIDTH|TIME|SQLDA_DISPLAY|ROWCOUNT)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(statement).hasMatch();
}

bool startsWithWord(const QString& statement, const QString& word)
{
    // The pattern is built on each call because the word varies. "COMMIT WORK" matches, while any
    // other trailing text makes the line an ordinary statement.
    const QRegularExpression re(QStringLiteral("^%1(\\s+WORK)?$").arg(word),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(statement).hasMatch();
}

} // namespace

Script::Script(const QString& text) : m_statements(Splitter(text).split()) {}

Script Script::fromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Can't read the script %1: %2").arg(path, file.errorString()));
    return Script(QString::fromUtf8(file.readAll()));
}

void Script::run(Attachment& attachment, const std::function<void()>& beforeEachStatement) const
{
    Transaction transaction(attachment, TransactionOptions().setWait(true));
    for (const Statement& s : m_statements) {
        // The callback also runs before skipped settings and before COMMIT or ROLLBACK. A throw
        // from it bypasses the catch below, so the rollback then comes from the Transaction's
        // destructor.
        if (beforeEachStatement)
            beforeEachStatement();
        try {
            if (isIsqlSetting(s.text))
                continue;
            if (startsWithWord(s.text, QStringLiteral("COMMIT"))) {
                transaction.commit();
                continue;
            }
            if (startsWithWord(s.text, QStringLiteral("ROLLBACK"))) {
                transaction.rollback();
                continue;
            }
            fb::Statement statement(attachment, transaction, s.text);
            statement.execute(transaction);
            // commitRetaining keeps the same transaction open, so later statements see the objects
            // this DDL made.
            if (statement.type() == StatementType::Ddl)
                transaction.commitRetaining();
        } catch (const Error& e) {
            transaction.rollback();
            throw Error(QStringLiteral("%1\n(script line %2)").arg(e.message()).arg(s.line), e.gdsCodes(),
                        e.sqlState(), e.sqlCode(),
                        e.fullMessage() + QStringLiteral("\n(script line %1)").arg(s.line));
        }
    }
    // commit returns at once when no transaction is active.
    transaction.commit();
}

} // namespace fb
