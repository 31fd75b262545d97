#include "IconCache.h"

#include <QCoreApplication>
#include <QHash>

namespace ui {

namespace {

// Freed before the window system goes, as pictures must be.
QHash<QString, QIcon>* icons = nullptr;

void releaseIcons()
{
    delete icons;
    icons = nullptr;
}

} // namespace

QIcon cachedIcon(const QString& key, const std::function<QIcon()>& make)
{
    if (!icons) {
        icons = new QHash<QString, QIcon>;
        qAddPostRoutine(releaseIcons);
    }
    auto found = icons->constFind(key);
    if (found == icons->constEnd())
        found = icons->insert(key, make());
    return *found;
}

} // namespace ui
