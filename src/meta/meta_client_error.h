#pragma once

#include "errors/error.h"

#include <QString>

#include <exception>

// A failure the Meta services raise themselves, with its message already translated: a screen
// shows the message as it stands.
class MetaClientError : public dorvik::Error {
public:
    explicit MetaClientError(QString message, bool notConfigured = false);
    const QString& message() const { return detail(); }
    // The installation has no Meta app of its own: nothing the shop can change.
    bool notConfigured() const { return notConfigured_; }

private:
    bool notConfigured_ = false;
};

// Whether the failure says the installation has no Meta connection configured.
bool metaNotConfigured(const std::exception_ptr& error);
