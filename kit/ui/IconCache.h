#pragma once

#include <QIcon>
#include <QString>
#include <functional>

namespace ui {

// An icon made once per run under `key` and kept until the application object goes away. Qt
// keeps an entry in its pixmap cache for every new picture it paints, so a window made for each
// showing with freshly drawn icons would leave more entries each time.
QIcon cachedIcon(const QString& key, const std::function<QIcon()>& make);

} // namespace ui
