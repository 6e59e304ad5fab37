// Qt's own texts (standard dialogs, buttons of message boxes, context menus
// of text boxes) in the program's language.
#pragma once

#include <QString>

namespace platform {

// Loads Qt's translations for the locale (for example "zh_CN") from the Qt
// installation's translations folder into the running application. The
// program's own texts are Chinese already and are not touched.
// False when no translation of Qt for that locale is installed; the program
// then keeps Qt's English texts.
bool install_qt_translations(const QString& locale_name);

// Makes the locale (for example "zh_CN") the program's default QLocale: the
// month and day names of the date pickers' calendars, and the sizes, types
// and dates that the file and folder choosers show. The numbers the program
// reads and writes do not go through QLocale (use_c_number_format keeps the
// C library's to the decimal point), so they stay as they are; the locale of
// the environment remains QLocale::system().
void use_default_locale(const QString& locale_name);

}  // namespace platform
