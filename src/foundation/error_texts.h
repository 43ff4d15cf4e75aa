#pragma once

#include <QString>

#include <exception>

// What a person reads of a failure: a refusal of our own in the user's language, what a
// database met as it says it (an unknown error's detail says more than "unknown error").
namespace ErrorTexts {

QString shown(const std::exception& error);
// None gives an empty text; a failure that is no exception, the unknown error's sentence.
QString shown(const std::exception_ptr& error);

}  // namespace ErrorTexts
