#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace platform {

// Offers a text to send elsewhere; completes when the sheet closes. It never tells whether the
// person sent it. The desktop has no system sheet: the view kit's own offers to copy the text.
class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual QCoro::Task<void> shareText(QString text) = 0;
};

}  // namespace platform
