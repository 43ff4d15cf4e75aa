/*
 * Puts together the text of a failed start-up: a sentence chosen by the step, the file and the
 * error where known, then the closing instruction. It only fills a value, whose exit code keeps
 * its default of 1; showStartupFailure displays it.
 */
#include "app/startup_failure.h"

#include <QDir>

StartupFailure describeStartupFailure(StartupFailure::Step step, const QString& file, const QString& error) {
    StartupFailure f;
    f.title = QStringLiteral("Démarrage impossible");
    f.file = QDir::toNativeSeparators(file);
    QString what;
    switch (step) {
    case StartupFailure::Step::LocalStore:
        what = QStringLiteral("Les réglages locaux de l'appareil ne peuvent pas être ouverts.");
        break;
    case StartupFailure::Step::Database:
        what = QStringLiteral("La base de données de la boutique ne peut pas être ouverte.");
        break;
    case StartupFailure::Step::Services:
        what = QStringLiteral("Un service de l'application n'a pas pu démarrer.");
        break;
    }
    f.message = what;
    // An empty file or error leaves out its whole paragraph, label included.
    if (!f.file.isEmpty()) f.message += QStringLiteral("\n\nFichier : ") + f.file;
    if (!error.isEmpty()) f.message += QStringLiteral("\n\nDétail : ") + error;
    f.message += QStringLiteral("\n\nL'application va se fermer. Conservez ce fichier et contactez le support.");
    return f;
}
