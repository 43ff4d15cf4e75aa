#pragma once

#include "foundation/file_picker.h"

#include <QPointer>
#include <QWidget>

// The desktop's answer to a pick: the file dialog with the request's filters and title, one
// file or several, a picture among the image types, or a folder.
class FileDialogFilePicker : public FilePicker {
public:
    // parent: the dialog's window; none for the window active when the pick starts.
    explicit FileDialogFilePicker(QWidget* parent = nullptr) : parent_(parent) {}
    QCoro::Task<std::vector<PickedFile>> pick(FilePick request) override;

    // The filter a picture is chosen with when the request names none.
    static QString pictureFilter();
    // The request's filters as the dialog takes them ("A (*.a);;B (*.b)"); empty for any file.
    static QString dialogFilter(const FilePick& request);

private:
    QPointer<QWidget> parent_;
};
