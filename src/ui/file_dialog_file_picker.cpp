/*
 * Turns a pick request into a folder, multiple-file or single-file dialog and the choice into
 * entries with absolute path, name and size. The dialogs block until they close, so the coroutine
 * has nothing to await. A cancelled dialog gives an empty list, not an error.
 */
#include "ui/file_dialog_file_picker.h"

#include "foundation/app_translations.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

QString FileDialogFilePicker::pictureFilter() { return QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.bmp *.gif)"); }

QString FileDialogFilePicker::dialogFilter(const FilePick& request) {
    // The request's own filters win even for a picture; the image types stand in only when it has
    // none.
    if (request.nameFilters.isEmpty() && request.kind == FilePick::Kind::picture) return pictureFilter();
    return request.nameFilters.join(QStringLiteral(";;"));
}

QCoro::Task<std::vector<PickedFile>> FileDialogFilePicker::pick(FilePick request) {
    // The QPointer turns null when its widget is destroyed, so a parent gone since construction
    // falls back to the active window.
    QWidget* parent = parent_ ? parent_.data() : QApplication::activeWindow();
    const QString title = request.titleKey.isEmpty() ? QString() : AppTranslations::tr(request.titleKey);
    std::vector<PickedFile> out;
    if (request.kind == FilePick::Kind::folder) {
        const QString dir = QFileDialog::getExistingDirectory(parent, title);
        // A folder is reported with size 0.
        if (!dir.isEmpty()) out.push_back(PickedFile{QFileInfo(dir).absoluteFilePath(), QFileInfo(dir).fileName(), 0});
        co_return out;
    }
    const QString filter = dialogFilter(request);
    QStringList paths;
    if (request.several) paths = QFileDialog::getOpenFileNames(parent, title, QString(), filter);
    else if (QString one = QFileDialog::getOpenFileName(parent, title, QString(), filter); !one.isEmpty()) paths << one;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        out.push_back(PickedFile{info.absoluteFilePath(), info.fileName(), info.size()});
    }
    co_return out;
}
