#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// One picked file, described without reading it: the upload streams it from its path.
struct PickedFile {
    QString path;
    QString name;
    qint64 size = 0;
};

// Asks the person for one file of any type; none when cancelled.
class DigitalFilePicker {
public:
    virtual ~DigitalFilePicker() = default;
    virtual QCoro::Task<std::optional<PickedFile>> pickOne() = 0;
};
