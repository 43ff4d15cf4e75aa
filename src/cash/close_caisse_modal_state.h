#pragma once

#include "cash/caisse.h"
#include "session/boutique.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// Closing one open session from the history page, without widgets: the expected balance is
// proposed, the counted amount typed, and the session closed with it. The session open on
// this device closes through its mirror; another one only has its document updated.
class CloseCaisseModalState : public QObject {
    Q_OBJECT
public:
    CloseCaisseModalState(Caisse session, Boutique shop, std::function<void()> onClosed,
                          CashDevice device, QObject* parent = nullptr);

    const Caisse& session() const { return session_; }
    const Boutique& shop() const { return shop_; }
    qint64 transactionsTotal() const { return session_.transactionsTotal(); }
    // The amount the field starts with, as money fields show amounts (major units): a cents
    // currency's stored integer written in plain digits would close with 100 times the count.
    QString initialText() const;
    // None while the text is not a readable amount; an emptied field keeps the last amount.
    const std::optional<qint64>& closingAmount() const { return closing_; }
    void setText(const QString& text);
    bool working() const { return working_; }
    QString moneyText(qint64 amount) const;

    struct Outcome {
        bool closed = false;
        QString title;    // the notification's title when it failed or refused
        QString message;
    };
    QCoro::Task<Outcome> close();

signals:
    void changed();

private:
    Caisse session_;
    Boutique shop_;
    std::function<void()> onClosed_;
    CashDevice device_;
    std::optional<qint64> closing_;
    bool working_ = false;
};
