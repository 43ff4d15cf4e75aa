#pragma once

#include <QString>

#include <exception>

namespace CatalogueFeedback {
// The text a person is shown for a failure: the translated key of our errors, else its text.
QString failureText(const std::exception_ptr& error);
}  // namespace CatalogueFeedback
