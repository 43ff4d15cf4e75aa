#pragma once

#include <QString>

#include <exception>

// The text a payroll screen shows for a failure: a refusal of our own in the user's language, a
// database's or a printer's as it said it.
namespace PayrollErrorText {

QString of(const std::exception& error);

}  // namespace PayrollErrorText
