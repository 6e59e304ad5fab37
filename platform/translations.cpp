#include "platform/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform {

bool install_qt_translations(const QString& locale_name) {
    const QLocale locale(locale_name);
    // Kept for the life of the application: a removed translator takes its
    // texts with it. Loaded once, however often this is called.
    static QTranslator* translator = nullptr;
    if (translator) return true;
    auto* loaded = new QTranslator(QCoreApplication::instance());
    // "qt" is the catalogue that pulls in qtbase and the other modules' files.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!loaded->load(locale, QStringLiteral("qt"), QStringLiteral("_"), folder) &&
        !loaded->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        delete loaded;
        return false;
    }
    QCoreApplication::installTranslator(loaded);
    translator = loaded;
    return true;
}

void use_default_locale(const QString& locale_name) { QLocale::setDefault(QLocale(locale_name)); }

}  // namespace platform
