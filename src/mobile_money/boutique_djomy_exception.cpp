/*
 * Builds the error so that an empty message falls back to the code.
 */
#include "mobile_money/boutique_djomy_exception.h"

// The base is built first, so it reads both strings before message_ moves one away.
BoutiqueDjomyException::BoutiqueDjomyException(QString code, QString message)
    : dorvik::Error(code, dorvik::kUnknownErrorKey, message.isEmpty() ? code : message),
      message_(message.isEmpty() ? std::move(code) : std::move(message)) {}
