#pragma once

#include "platform/clipboard.h"

// The system clipboard of the running application.
class QtClipboard : public platform::Clipboard {
public:
    void setText(const QString& text) override;
    QString text() const override;
};
