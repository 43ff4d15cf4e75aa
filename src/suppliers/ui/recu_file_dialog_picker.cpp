/*
 * Builds the dialog's type filter from the shared list of receipt extensions and turns the chosen
 * paths into file descriptions.
 */
#include "suppliers/ui/recu_file_dialog_picker.h"

#include "foundation/app_translations.h"

#include <QFileDialog>
#include <QFileInfo>

// Qt reads the space-separated patterns between the parentheses: extensions pdf and png give
// "(*.pdf *.PDF *.png *.PNG)" after the translated label.
QString RecuFileDialogPicker::nameFilter() {
    QStringList patterns;
    // Both cases: the dialog matches names as the file system does ("Scan.PNG").
    for (const QString& ext : RecuFilePicker::extensions()) patterns << QStringLiteral("*.") + ext << QStringLiteral("*.") + ext.toUpper();
    return AppTranslations::tr(QStringLiteral("supplier_receipt_files")) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
           QLatin1Char(')');
}

QCoro::Task<std::optional<QList<PickedFile>>> RecuFileDialogPicker::pickMany() {
    const QStringList paths =
        QFileDialog::getOpenFileNames(parent_, AppTranslations::tr(QStringLiteral("supplier_receipt_pick")), QString(), nameFilter());
    // A cancelled dialog gives an empty list, answered as no choice.
    if (paths.isEmpty()) co_return std::nullopt;
    QList<PickedFile> out;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        out.push_back(PickedFile{info.absoluteFilePath(), info.fileName(), info.size()});
    }
    co_return out;
}
