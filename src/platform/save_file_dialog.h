#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace platform {

// Asks where to write a file: the chosen path, none when the person cancelled.
class SaveFileDialog {
public:
    virtual ~SaveFileDialog() = default;
    virtual QCoro::Task<std::optional<QString>> choosePath(QString title, QString suggestedName, QString extension) = 0;
};

}  // namespace platform
