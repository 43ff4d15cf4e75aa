#pragma once

#include "suppliers/recu_file_picker.h"

#include <QPointer>
#include <QWidget>

// Picks receipt files with the desktop's file dialog, several at once, filtered to the
// receipts' types: their paths, names and sizes, never their bytes.
class RecuFileDialogPicker : public RecuFilePicker {
public:
    explicit RecuFileDialogPicker(QWidget* parent) : parent_(parent) {}
    QCoro::Task<std::optional<QList<PickedFile>>> pickMany() override;

    // "Documents (*.pdf *.doc … *.png)" in the dialog's words.
    static QString nameFilter();

private:
    QPointer<QWidget> parent_;
};
