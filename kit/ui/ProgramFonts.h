#pragma once

#include <QString>

namespace ui {

// The windows are drawn in Tahoma and the message hint in MS Sans Serif. The only copies on the
// system may be the ones that come with wine's fonts, in a folder fontconfig doesn't search, so
// the program registers them itself.
class ProgramFonts
{
public:
    // Registers regular and bold Tahoma unless the system already has the family. Returns
    // whether Tahoma is available afterwards.
    static bool registerTahoma();
    // The same for MS Sans Serif.
    static bool registerMsSansSerif();

    static QString tahomaFamily();
    static QString msSansSerifFamily();
};

} // namespace ui
