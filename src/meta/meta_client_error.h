#pragma once

#include "errors/error.h"

#include <QString>

// A failure the Meta services raise themselves, with its message already translated; a screen
// shows text(): "Exception: " and the message.
class MetaClientError : public dorvik::Error {
public:
    explicit MetaClientError(QString message);
    const QString& message() const { return detail(); }
    QString text() const { return QStringLiteral("Exception: ") + message(); }
};
