/*
 * Lets the user pick one status from a list and, where a text message can go, decide whether to
 * send it. The constructor builds the card and ties each row to a close carrying a two-item list:
 * the status value and the box's state. Cancel closes with an empty QVariant instead. ask opens
 * the dialog, waits for that answer and turns it into a pair or nothing, so the list's shape must
 * stay the same in both places.
 */
#include "order_management/ui/commande_status_dialog.h"

#include "foundation/app_translations.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantList>

CommandeStatusDialog::CommandeStatusDialog(Texts texts, std::vector<Status> statuses, QString current, OrderStatuses::SmsBox sms,
                                           QWidget* host)
    : FormDialog(host, 440, 0.85) {
    setObjectName(QStringLiteral("commandeStatusDialog"));
    QVBoxLayout* l = cardLayout();
    l->setContentsMargins(20, 20, 20, 16);
    l->setSpacing(8);
    l->addWidget(HeadingKit::label(texts.title, HeadingKit::heading(18), card()));
    // sms_ is created in this branch alone and stays null otherwise, so code that reads the box
    // has to test it first.
    if (sms.available) {
        sms_ = new QCheckBox(texts.sendSms, card());
        sms_->setObjectName(QStringLiteral("statusSmsBox"));
        sms_->setChecked(sms.checked);
        l->addWidget(sms_);
        if (!texts.sendSmsHint.isEmpty()) {
            QLabel* hint = HeadingKit::label(texts.sendSmsHint, HeadingKit::body(), card());
            hint->setObjectName(QStringLiteral("statusSmsHint"));
            hint->setWordWrap(true);
            Theme::setTone(hint, Theme::Tone::slate);
            l->addWidget(hint);
        }
    } else if (!texts.unavailable.isEmpty()) {
        QLabel* note = HeadingKit::label(texts.unavailable, HeadingKit::body(), card());
        note->setObjectName(QStringLiteral("statusSmsUnavailable"));
        note->setWordWrap(true);
        Theme::setTone(note, Theme::Tone::orange);
        l->addWidget(note);
    }
    for (const Status& s : statuses) {
        auto* row = new QPushButton(card());
        row->setObjectName(QStringLiteral("statusRow"));
        row->setCursor(Qt::PointingHandCursor);
        // The button's size hint does not count the layout placed inside it, so the row's height
        // is set here.
        row->setMinimumHeight(44);
        Theme::setLook(row, "outlined");
        auto* rl = new QHBoxLayout(row);
        rl->setContentsMargins(12, 0, 12, 0);
        auto* label = new QLabel(s.label, row);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        rl->addWidget(label, 1);
        // The current status is marked but its row stays clickable; choosing it gives an answer
        // like the others. If no value equals current, no row gets the mark.
        if (s.value == current) {
            auto* check = new QLabel(row);
            check->setObjectName(QStringLiteral("statusCurrent"));
            check->setPixmap(Icons::icon(QStringLiteral("check_circle"), Theme::successGreen, 20).pixmap(20, 20));
            check->setAttribute(Qt::WA_TransparentForMouseEvents);
            rl->addWidget(check);
        }
        // Copied for the lambda, since the statuses vector is a constructor parameter and is gone
        // by the time a row is clicked.
        const QString value = s.value;
        connect(row, &QPushButton::clicked, this, [this, value] {
            // The box is read at the click, so its last state counts. Without a box the second
            // item is false.
            close(QVariantList{value, sms_ && sms_->isChecked()});
        });
        l->addWidget(row);
    }
    auto* cancel = new QPushButton(T("cancel"), card());
    cancel->setObjectName(QStringLiteral("statusCancel"));
    Theme::setLook(cancel, "text");
    connect(cancel, &QPushButton::clicked, this, [this] { close(QVariant()); });
    l->addWidget(cancel, 0, Qt::AlignRight);
}

QCoro::Task<std::optional<std::pair<QString, bool>>> CommandeStatusDialog::ask(Texts texts, std::vector<Status> statuses,
                                                                              QString current, OrderStatuses::SmsBox sms,
                                                                              QWidget* host) {
    auto* dialog = new CommandeStatusDialog(std::move(texts), std::move(statuses), std::move(current), sms, host);
    dialog->open();
    const QVariant answer = co_await dialog->result();
    const QVariantList picked = answer.toList();
    // An empty QVariant turns into an empty list, so a cancelled dialog fails the size test and
    // gives nullopt.
    if (picked.size() != 2) co_return std::nullopt;
    co_return std::make_pair(picked[0].toString(), picked[1].toBool());
}
