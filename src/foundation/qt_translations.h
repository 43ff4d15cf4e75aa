#pragma once

#include <QString>

class QCoreApplication;

// Qt's own texts (file dialogs, standard buttons, context menus) in the screen's language:
// the qtbase catalogue of the application's locale, swapped on each live language switch.
namespace QtTranslations {

// Installs the catalogue of AppTranslations::locale() and follows its later changes for the
// application's lifetime. Calling it again does nothing.
void follow(QCoreApplication& app);

// The catalogue file for a locale in Qt's translations folder ("qtbase_fr.qm"), empty when
// that folder holds none for its language.
QString catalogueFor(const QString& locale);

}  // namespace QtTranslations
