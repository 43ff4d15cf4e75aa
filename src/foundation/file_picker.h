#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One picked file, described without reading it: an upload streams it from its path.
struct PickedFile {
    QString path;
    QString name;
    qint64 size = 0;
};

// What the person is asked for: files (of the name filters, any when empty; one or several), a
// picture, or a folder; titleKey is the translation key of the dialog's title.
struct FilePick {
    enum class Kind { files, picture, folder };
    Kind kind = Kind::files;
    QStringList nameFilters;  // "Excel (*.xlsx)"
    QString titleKey;
    bool several = false;
};

// The one way a screen asks for a file: states call it without widgets, the view kit answers
// with the desktop's file dialog, tests with files of their own.
class FilePicker {
public:
    virtual ~FilePicker() = default;
    // The chosen files (a folder: its path alone); empty when the person cancelled.
    virtual QCoro::Task<std::vector<PickedFile>> pick(FilePick request) = 0;
};

namespace FilePicks {
// The files chosen; none when cancelled, or when the picker failed (logged under what): a
// picker that fails is a cancelled one to the person.
QCoro::Task<std::vector<PickedFile>> chosen(FilePicker& picker, FilePick pick, QString what);
// One picture's bytes, read from the file chosen; none when cancelled or unreadable.
QCoro::Task<std::optional<QByteArray>> pictureBytes(FilePicker& picker, QString titleKey);
}  // namespace FilePicks
