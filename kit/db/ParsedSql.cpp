/*
 * Scans an SQL statement once into its words and its named parameters, skipping blanks, comments
 * and string literals, then answers questions from those lists: the distinct parameter names, the
 * statement with positional "?" markers, the target of an UPDATE, the first assigned column and
 * the top-level WHERE clause. The constructor runs parse(), so the other methods read only m_words
 * and m_params and never rescan. Each word keeps its upper-cased text (a quoted identifier keeps
 * its case), its span and its parenthesis depth. Each parameter keeps its span and whether it can
 * become a NULL test.
 */
#include "ParsedSql.h"

#include <QSet>

namespace db {

namespace {

bool isIdentStart(QChar c)
{
    // Words and parameter names start with a letter or underscore; digits and '$' may only follow.
    return c.isLetter() || c == u'_';
}
bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Keywords that begin a clause which is not a search condition.
bool endsCondition(const QString& word)
{
    static const QSet<QString> words = {
        QStringLiteral("SELECT"), QStringLiteral("FROM"),   QStringLiteral("ORDER"),
        QStringLiteral("GROUP"),  QStringLiteral("HAVING"), QStringLiteral("UNION"),
        QStringLiteral("PLAN"),   QStringLiteral("ROWS"),   QStringLiteral("RETURNING"),
        QStringLiteral("SET"),    QStringLiteral("VALUES"), QStringLiteral("INTO"),
        QStringLiteral("JOIN"),   QStringLiteral("FETCH"),  QStringLiteral("OFFSET"),
        QStringLiteral("FOR"),    QStringLiteral("WITH"),   QStringLiteral("MATCHING"),
    };
    return words.contains(word);
}

} // namespace

ParsedSql::ParsedSql(const QString& sql) : m_source(sql)
{
    parse();
}

void ParsedSql::parse()
{
    const QString& s = m_source;
    const int n = int(s.size());
    // inWhere[d] tells whether depth d is inside a WHERE condition: entry 0 is the top level, and
    // one entry is pushed per open parenthesis, so its size stays depth + 1.
    std::vector<bool> inWhere{false}; // per parenthesis depth
    int depth = 0;
    int lastSignificant = -1; // index of the last character outside blanks and comments
    int i = 0;
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'-' && i + 1 < n && s.at(i + 1) == u'-') {
            while (i < n && s.at(i) != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && s.at(i + 1) == u'*') {
            // An unterminated block comment swallows the rest of the text.
            const int end = int(s.indexOf(QStringLiteral("*/"), i + 2));
            i = end < 0 ? n : end + 2;
            continue;
        }
        // A string literal makes no token, and a doubled quote stays inside it. lastSignificant
        // ends on the closing quote (or n when unterminated), so a parameter after a string never
        // counts as following '='.
        if (c == u'\'') {
            ++i;
            while (i < n) {
                if (s.at(i) == u'\'') {
                    if (i + 1 < n && s.at(i + 1) == u'\'') {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            lastSignificant = i;
            ++i;
            continue;
        }
        // Stored without its quotes, with its case kept and marked quoted; an unterminated
        // identifier runs to the end of the text.
        if (c == u'"') {
            const int start = i;
            const int end = int(s.indexOf(u'"', i + 1));
            const int stop = end < 0 ? n : end;
            m_words.push_back({s.mid(start + 1, stop - start - 1), start, stop + 1, depth, true});
            lastSignificant = stop;
            i = stop + 1;
            continue;
        }
        if (c == u':' && i + 1 < n && (isIdentStart(s.at(i + 1)) || s.at(i + 1) == u'"')) {
            Param p;
            p.start = i;
            int j = i + 1;
            if (s.at(j) == u'"') {
                const int end = int(s.indexOf(u'"', j + 1));
                const int stop = end < 0 ? n : end;
                p.name = s.mid(j + 1, stop - j - 1);
                j = stop + 1;
            } else {
                while (j < n && isIdentChar(s.at(j)))
                    ++j;
                // Unquoted names are upper-cased, so :id and :ID are one parameter; a quoted name
                // keeps its case.
                p.name = s.mid(i + 1, j - i - 1).toUpper();
            }
            p.end = std::min(j, n);
            // Only a parameter right after '=' inside a WHERE condition is null-testable. For
            // "WHERE A = :P", nullTestStart is the index of '=', so positionalSql can replace "=
            // :P" with "IS NULL". The character before '=' rules out <=, >=, !=, ^= and ~=.
            if (inWhere[size_t(depth)] && lastSignificant >= 0 && s.at(lastSignificant) == u'=') {
                const QChar before = lastSignificant > 0 ? s.at(lastSignificant - 1) : QChar();
                if (before != u'<' && before != u'>' && before != u'!' && before != u'^' && before != u'~') {
                    p.nullTestable = true;
                    p.nullTestStart = lastSignificant;
                }
            }
            m_params.push_back(p);
            lastSignificant = p.end - 1;
            i = p.end;
            continue;
        }
        if (isIdentStart(c)) {
            int j = i;
            while (j < n && isIdentChar(s.at(j)))
                ++j;
            const QString word = s.mid(i, j - i).toUpper();
            m_words.push_back({word, i, j, depth, false});
            // WHERE turns the condition on at this depth and any keyword of endsCondition turns it
            // off, so a subquery's SELECT or FROM affects only its own depth.
            if (word == QLatin1StringView("WHERE"))
                inWhere[size_t(depth)] = true;
            else if (endsCondition(word))
                inWhere[size_t(depth)] = false;
            lastSignificant = j - 1;
            i = j;
            continue;
        }
        if (c == u'(') {
            ++depth;
            // A nested level starts with its parent's state, so "WHERE (A = :P)" still counts as a
            // condition; ')' restores the outer state, and a ')' with no open '(' is ignored so
            // depth never goes below 0.
            inWhere.push_back(inWhere.back());
        } else if (c == u')' && depth > 0) {
            --depth;
            inWhere.pop_back();
        }
        lastSignificant = i;
        ++i;
    }
}

QStringList ParsedSql::names() const
{
    QStringList out;
    for (const Param& p : m_params) {
        bool seen = false;
        // Keeps the first spelling of each name, in order of appearance.
        for (const QString& name : out)
            seen |= sameName(name, p.name);
        if (!seen)
            out << p.name;
    }
    return out;
}

bool ParsedSql::hasParam(const QString& name) const
{
    for (const Param& p : m_params)
        if (sameName(p.name, name))
            return true;
    return false;
}

QString ParsedSql::positionalSql(quint64 isNullMask) const
{
    QString out;
    out.reserve(m_source.size());
    int at = 0;
    for (size_t k = 0; k < m_params.size(); ++k) {
        const Param& p = m_params[k];
        // Bit k of isNullMask selects parameter k, so only the first 64 can become NULL tests; a
        // bit set for a parameter that isn't null-testable still gives "?". For example, "WHERE A
        // = :P AND B = :Q" with mask 2 gives "WHERE A = ? AND B IS NULL".
        const bool asNullTest = k < 64 && (isNullMask & (quint64(1) << k)) && p.nullTestable;
        const int from = asNullTest ? p.nullTestStart : p.start;
        out += QStringView(m_source).mid(at, from - at);
        // "A=:P" must not become "AIS NULL".
        if (asNullTest && from > 0 && !m_source.at(from - 1).isSpace())
            out += u' ';
        out += asNullTest ? QStringLiteral("IS NULL") : QStringLiteral("?");
        at = p.end;
    }
    out += QStringView(m_source).mid(at);
    return out;
}

QString ParsedSql::updateTable() const
{
    // The word after the first unquoted UPDATE is the table. A quoted name gets its quotes back,
    // so it can go into SQL as it stands.
    for (size_t k = 0; k + 1 < m_words.size(); ++k)
        if (!m_words[k].quoted && m_words[k].word == QLatin1StringView("UPDATE"))
            return m_words[k + 1].quoted ? u'"' + m_words[k + 1].word + u'"' : m_words[k + 1].word;
    return {};
}

QString ParsedSql::firstAssignedColumn() const
{
    for (size_t k = 0; k + 1 < m_words.size(); ++k) {
        if (m_words[k].quoted || m_words[k].word != QLatin1StringView("SET") || m_words[k].depth != 0)
            continue;
        // The column may be qualified (T.COL): take the last name before the '='.
        size_t j = k + 1;
        // Words are joined while only a '.' and blanks stand between them: for "SET T.COL = 1", j
        // moves from T to COL.
        while (j + 1 < m_words.size() &&
               m_source.mid(m_words[j].end, m_words[j + 1].start - m_words[j].end).trimmed() ==
                   QLatin1StringView("."))
            ++j;
        return m_words[j].quoted ? u'"' + m_words[j].word + u'"' : m_words[j].word;
    }
    return {};
}

QString ParsedSql::whereClause() const
{
    // The result runs from the top-level WHERE keyword to the end of the statement, so it includes
    // any ORDER BY or other clause after it; a WHERE inside a subquery is skipped by its depth.
    for (const Token& t : m_words)
        if (!t.quoted && t.depth == 0 && t.word == QLatin1StringView("WHERE"))
            return m_source.mid(t.start);
    return {};
}

} // namespace db
