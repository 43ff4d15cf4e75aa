/*
 * Keeps one qtbase translator installed for the application's locale. follow() installs the first
 * and registers for locale changes; each change goes through install(), which removes the old
 * translator before loading the next.
 */
#include "foundation/qt_translations.h"

#include "foundation/app_translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace QtTranslations {

namespace {

QString folder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

void install(QCoreApplication& app, QPointer<QTranslator>& current, const QString& locale) {
    if (current) {
        QCoreApplication::removeTranslator(current);
        // Deleting clears the QPointer, so if the load below fails, current is null and the next
        // switch removes nothing.
        delete current;
    }
    auto* t = new QTranslator(&app);
    // A locale without a catalogue (the source texts are English) leaves Qt's own texts.
    if (!t->load(QLocale(locale), QStringLiteral("qtbase"), QStringLiteral("_"), folder())) {
        delete t;
        return;
    }
    QCoreApplication::installTranslator(t);
    current = t;
}

}  // namespace

QString catalogueFor(const QString& locale) {
    // Loaded only to learn which file Qt picks for the locale; it is never installed.
    QTranslator probe;
    if (!probe.load(QLocale(locale), QStringLiteral("qtbase"), QStringLiteral("_"), folder())) return {};
    return QDir(folder()).relativeFilePath(probe.filePath());
}

void follow(QCoreApplication& app) {
    static bool following = false;
    if (following) return;
    following = true;
    static QPointer<QTranslator> current;
    install(app, current, AppTranslations::locale());
    // app is held by reference, so it must outlive the locale notifications.
    AppTranslations::onLocaleChanged([&app](const QString& locale) { install(app, current, locale); });
}

}  // namespace QtTranslations
