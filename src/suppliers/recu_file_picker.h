#pragma once

#include "catalogue/digital_file_picker.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>

#include <optional>

// Asks the person for a delivery's receipt files, several at once, of the types a supplier's
// papers come in; none when cancelled. Only names and paths: the upload reads the files.
class RecuFilePicker {
public:
    virtual ~RecuFilePicker() = default;
    virtual QCoro::Task<std::optional<QList<PickedFile>>> pickMany() = 0;

    // Lower-case, in the dialog's order.
    static QStringList extensions() {
        return {QStringLiteral("pdf"), QStringLiteral("doc"), QStringLiteral("docx"),
                QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")};
    }
};
