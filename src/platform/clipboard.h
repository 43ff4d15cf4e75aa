#pragma once

#include <QString>

namespace platform {

// The desktop's clipboard for text; tests keep what was put on it.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString& text) = 0;
    virtual QString text() const = 0;
};

}  // namespace platform
