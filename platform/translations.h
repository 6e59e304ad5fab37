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

}  // namespace platform
