/*
 * Loads a font family from files only when the font database lacks it. The folders are tried in
 * order; in each one, every listed file that exists is added, and the search stops at the first
 * folder after which the family is present. The result tells whether the family is available, and
 * the family names are fixed strings.
 */
#include "ProgramFonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QStringList>
#include <initializer_list>

namespace ui {

namespace {

QStringList fontFolders()
{
    QStringList folders{QStringLiteral(VELMAR_WINE_FONTS_DIR), QStringLiteral("/usr/share/wine/fonts"),
                        QStringLiteral("/usr/lib/wine/fonts")};
    // The configured folder may equal one of the system folders, and removing duplicates keeps it
    // from being scanned twice.
    folders.removeDuplicates();
    return folders;
}

bool hasFamily(const QString& family)
{
    // Family names are compared regardless of case.
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

bool registerFamily(const QString& family, std::initializer_list<const char*> files)
{
    // A family that is already installed needs no files loaded.
    if (hasFamily(family))
        return true;
    for (const QString& folder : fontFolders()) {
        const QDir dir(folder);
        for (const char* file : files) {
            const QString path = dir.filePath(QString::fromLatin1(file));
            if (QFile::exists(path))
                QFontDatabase::addApplicationFont(path);
        }
        if (hasFamily(family))
            return true;
    }
    return false;
}

} // namespace

QString ProgramFonts::tahomaFamily()
{
    return QStringLiteral("Tahoma");
}

QString ProgramFonts::msSansSerifFamily()
{
    return QStringLiteral("MS Sans Serif");
}

bool ProgramFonts::registerTahoma()
{
    return registerFamily(tahomaFamily(), {"tahoma.ttf", "tahomabd.ttf"});
}

bool ProgramFonts::registerMsSansSerif()
{
    return registerFamily(msSansSerifFamily(), {"ms_sans_serif.ttf"});
}

} // namespace ui
