// Named parameters of statements: any text is taken apart without reading outside it, every
// parameter becomes one positional marker, and a NULL test stays a test of its own words.
#include "FuzzCheck.h"

#include <db/ParsedSql.h>

namespace {

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

QString shown(const QString& sql, const QString& made = {})
{
    return made.isNull() ? sql.left(300) : sql.left(300) + QStringLiteral("\n->\n") + made.left(300);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const db::ParsedSql parsed(sql);
    const auto& params = parsed.params();

    int previousEnd = 0;
    for (const db::ParsedSql::Param& p : params) {
        FUZZ_CHECK(p.start >= previousEnd && p.start < p.end && p.end <= sql.size(), shown(sql));
        FUZZ_CHECK(sql.at(p.start) == u':', shown(sql));
        if (p.nullTestable)
            FUZZ_CHECK(p.nullTestStart >= previousEnd && p.nullTestStart < p.start &&
                           sql.at(p.nullTestStart) == u'=',
                       shown(sql));
        previousEnd = p.end;
    }

    const QString positional = parsed.positionalSql();
    FUZZ_CHECK(db::ParsedSql(positional).params().empty(), shown(sql, positional));

    // Every NULL test rewritten: "IS NULL" is found where the '=' was, apart from the word before.
    const QString rewritten = parsed.positionalSql(~quint64(0));
    int from = 0;
    int out = 0;
    for (size_t k = 0; k < params.size(); ++k) {
        const db::ParsedSql::Param& p = params[k];
        if (k < 64 && p.nullTestable) {
            int at = out + (p.nullTestStart - from);
            if (p.nullTestStart > 0 && at < rewritten.size() && rewritten.at(at).isSpace() &&
                !sql.at(p.nullTestStart - 1).isSpace())
                ++at; // a blank put in to part it from the word before
            FUZZ_CHECK(rewritten.mid(at, 7) == QLatin1StringView("IS NULL"), shown(sql, rewritten));
            FUZZ_CHECK(at == 0 || !isIdentChar(rewritten.at(at - 1)), shown(sql, rewritten));
            out = at + 7;
        } else {
            out += p.start - from + 1;
        }
        from = p.end;
    }
    FUZZ_CHECK(rewritten.size() == out + (sql.size() - from), shown(sql, rewritten));
    FUZZ_CHECK(db::ParsedSql(rewritten).params().empty(), shown(sql, rewritten));

    // Read only for their own sake: they must stay inside the text.
    (void)parsed.names();
    (void)parsed.updateTable();
    (void)parsed.firstAssignedColumn();
    (void)parsed.whereClause();
    return 0;
}
