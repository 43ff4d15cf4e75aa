#pragma once

#include "errors/error.h"

#include <QString>

#include <exception>

// The failures of a currency change: the job's own texts (French, as the archive stores them in
// "last_error"), shown through the sheet's "currency_change_error".
namespace CurrencyArchiveError {

inline const QString key = QStringLiteral("currency_change_error");

// A stop of the job with its text as the archive keeps it.
dorvik::Error make(const char* code, const QString& text);
// A stored amount that is not a number, named by the document's path and field.
dorvik::Error typeError(const QString& path, const QString& field);
// The text an archive stores for a failure: a job's own text as given, another error's what().
QString textOf(const std::exception_ptr& error);

}  // namespace CurrencyArchiveError
