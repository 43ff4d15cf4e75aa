#pragma once

#include <QString>

#include <exception>

// What a person is shown of a failed truck action: the translation of the failure's key, or its
// own text.
QString camionFailureText(const std::exception& error);
