#pragma once

#include "errors/error.h"

#include <QString>

// The transports' failures: the printer could not be opened or reached, or a write did not end in time.
namespace PrinterErrors {
inline const QString unavailable = QStringLiteral("printer-unavailable");
inline const QString timedOut = QStringLiteral("printer-timeout");

inline dorvik::Error unreachable(const QString& detail) {
    return dorvik::Error(unavailable, QStringLiteral("printer_connect_error"), detail);
}
inline dorvik::Error timeout(const QString& detail) {
    return dorvik::Error(timedOut, QStringLiteral("printer_connect_error"), detail);
}
}  // namespace PrinterErrors
