#pragma once

#include "errors/error.h"

#include <QString>

// A refused or failed call of the shop's mobile-money callables: the back end's message (a
// reason code for a refused payout), else its error code.
class BoutiqueDjomyException : public dorvik::Error {
public:
    BoutiqueDjomyException(QString code, QString message);
    const QString& message() const { return message_; }

private:
    QString message_;
};
