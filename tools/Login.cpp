/*
 * Fills connection credentials in rising priority: built-in defaults, then the environment through
 * applyLoginEnvironment, then the given arguments.
 */
#include "Login.h"

namespace dbtool {

void applyLogin(fb::ConnectionParams& params, const std::optional<QString>& user,
                const std::optional<QString>& password)
{
    params.user = QStringLiteral("SYSDBA");
    params.password = QStringLiteral("plumbline");
    fb::applyLoginEnvironment(params);
    if (user)
        params.user = *user;
    if (password)
        params.password = *password;
}

} // namespace dbtool
