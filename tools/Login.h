#pragma once

#include <QString>
#include <fb/Attachment.h>
#include <optional>

namespace dbtool {

// The user and password of the tools' connections, as the program has them: the command line's
// when given, else ISC_USER and ISC_PASSWORD when set, else SYSDBA and the program's own password.
void applyLogin(fb::ConnectionParams& params, const std::optional<QString>& user = std::nullopt,
                const std::optional<QString>& password = std::nullopt);

} // namespace dbtool
