#pragma once

#include <QString>

#include <exception>

namespace dorvik {

// What a log line says of a failure caught whole: its what(), or that it was no exception.
QString whatOf(const std::exception_ptr& error);

}  // namespace dorvik
