/*
 * Answers a pick request with Qt's modal file dialogs and returns the path, name and size of each
 * choice. Nothing is awaited inside the coroutine, so the calling thread stays in pick() until the
 * dialog closes. A cancelled dialog gives an empty list.
 */
#include "hr/ui/hr_file_dialog_picker.h"

#include "foundation/app_translations.h"
#include "foundation/file_picker.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

namespace {
class HrFileDialogPicker : public FilePicker {
public:
    QCoro::Task<std::vector<PickedFile>> pick(FilePick request) override;
};
}  // namespace

std::shared_ptr<FilePicker> hrFileDialogPicker() { return std::make_shared<HrFileDialogPicker>(); }

QCoro::Task<std::vector<PickedFile>> HrFileDialogPicker::pick(FilePick request) {
    QWidget* parent = QApplication::activeWindow();
    const QString title = request.titleKey.isEmpty() ? QString() : AppTranslations::tr(request.titleKey);
    QStringList filters = request.nameFilters;
    // The caller's own filters win; this default serves only a picture request that brings none.
    if (request.kind == FilePick::Kind::picture && filters.isEmpty())
        filters << QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.bmp)");
    QStringList paths;
    // Folder is tested first, so such a request ignores both the filters and the several flag.
    if (request.kind == FilePick::Kind::folder) {
        const QString dir = QFileDialog::getExistingDirectory(parent, title);
        if (!dir.isEmpty()) paths << dir;
    } else if (request.several) {
        paths = QFileDialog::getOpenFileNames(parent, title, QString(), filters.join(QStringLiteral(";;")));
    } else {
        // Cancelling returns an empty string, which must not become an entry.
        const QString one = QFileDialog::getOpenFileName(parent, title, QString(), filters.join(QStringLiteral(";;")));
        if (!one.isEmpty()) paths << one;
    }
    std::vector<PickedFile> out;
    for (const QString& p : paths) {
        const QFileInfo info(p);
        out.push_back(PickedFile{p, info.fileName(), info.isFile() ? info.size() : 0});
    }
    co_return out;
}
