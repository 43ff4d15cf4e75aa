#pragma once

#include "ui/form_dialog.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QLineEdit;
class QToolButton;

// "paste_image_url": one field with a paste button at its end; "cancel" answers an empty text,
// "ok" the field's text, and leaving it another way none. Any text is accepted here: the
// download decides what it can fetch.
class ImageUrlDialog : public FormDialog {
    Q_OBJECT
public:
    explicit ImageUrlDialog(QWidget* host = nullptr);
    static QCoro::Task<std::optional<QString>> ask(QWidget* host);

    QLineEdit* field() const { return field_; }
    QToolButton* pasteButton() const { return paste_; }

private:
    QLineEdit* field_;
    QToolButton* paste_;
};
