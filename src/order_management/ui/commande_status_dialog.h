#pragma once

#include "order_management/order_statuses.h"
#include "ui/form_dialog.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QCheckBox;

// A shipment's or a pressing order's status dialog: the customer text's box (or why there is
// none), one row per status with a check mark on the current one, and "cancel". A tap on a row
// closes it with that status and whether to text.
class CommandeStatusDialog : public FormDialog {
    Q_OBJECT
public:
    struct Texts {
        QString title;
        QString sendSms;  // the box's text, its hint and the note when no text can go (each left out when empty)
        QString sendSmsHint;
        QString unavailable;
    };
    struct Status {
        QString value;
        QString label;
    };
    CommandeStatusDialog(Texts texts, std::vector<Status> statuses, QString current, OrderStatuses::SmsBox sms,
                         QWidget* host = nullptr);
    // The status chosen and whether to text; none when cancelled.
    static QCoro::Task<std::optional<std::pair<QString, bool>>> ask(Texts texts, std::vector<Status> statuses, QString current,
                                                                    OrderStatuses::SmsBox sms, QWidget* host = nullptr);

    QCheckBox* smsBox() const { return sms_; }

private:
    QCheckBox* sms_ = nullptr;
};
