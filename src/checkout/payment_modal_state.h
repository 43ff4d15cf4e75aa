#pragma once

#include "cash/cash_device.h"

class CashRegisterFlow;

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The payment modal without widgets: one payment of an amount that exists outside the
// checkout page, handed to the caller's callback, which records it. The modal writes nothing.
class PaymentModalState : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<QCoro::Task<void>(qint64 amount, QString method, std::optional<QString> noCheque, qint64 tip)>;

    struct Args {
        QString shopId;
        QString currency;
        qint64 amount = 0;  // proposed or required, in the stored unit
        Callback onPay;
        bool exactAmount = false;
        bool showAmountInput = true;
    };

    struct Method {
        QString text;
        QString asset;
    };
    static const std::vector<Method>& methods();

    // Whether a session is open, and the shop last opened, are read from the flow's till; the
    // flow guards the payment.
    PaymentModalState(CashRegisterFlow& flow, Args args, QObject* parent = nullptr);
    ~PaymentModalState() override { *alive_ = false; }

    const Args& args() const { return args_; }
    const QString& keypadText() const { return text_; }
    bool decimalsAllowed() const;
    QString preview() const;
    // What pay would pay, in the stored unit (0 for the empty text), and the button's text.
    qint64 payAmount() const;
    QString payLabel() const;

    void pressKey(const QString& key);
    void setDirectText(const QString& fieldText);

    const std::optional<QString>& method() const { return method_; }
    void selectMethod(const QString& method);
    bool chequeShown() const;
    const QString& chequeNumber() const { return cheque_; }
    void setChequeNumber(const QString& number);

    bool paying() const { return paying_; }

    struct Outcome {
        bool paid = false;
        // A refusal's or failure's toast; empty when none is due (a declined opening sheet).
        QString title;
        QString message;
        bool error = false;  // the callback or the amount failed: close any wait overlay
    };
    // Ignored (nothing paid, no toast) while an earlier tap is still running.
    QCoro::Task<Outcome> pay();

signals:
    void changed();
    void payingChanged(bool paying);

private:
    // None when the shop cannot be found.
    QCoro::Task<std::optional<bool>> ensureCashRegisterOpen();
    void setPaying(bool on);
    CashRegisterFlow& flow_;
    CashDevice device_;
    Args args_;
    QString text_;
    std::optional<QString> method_;
    QString cheque_;
    bool paying_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
