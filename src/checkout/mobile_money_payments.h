#pragma once

#include "mobile_money/mobile_money_reply.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

// The mobile-money service as the checkout uses it. The till names the shop and never holds a
// client id or secret: the back end resolves the shop's own or the platform's credentials and
// answers "djomy_global_not_configured" when neither is usable. The mobile-money area supplies
// the real service and its two sheets; until then none is installed and a provider tile says
// the service is not configured.
class MobileMoneyPayments {
public:
    virtual ~MobileMoneyPayments() = default;

    struct Method {
        QString nom;
        QString image;
        QString code;  // the provider's method code ("OM", "MOMO")
    };

    struct CreateRequest {
        QString boutiqueId;
        qint64 amount = 0;  // stored unit
        QString devise;
        QString description;  // "Vente " and the shop's name
        QString methodCode;
        QString payerNumber;
        QString merchantReference;  // a new random UUID
    };
    struct CreateAnswer {
        MobileMoneyCreateReply reply;
        QString credentialsSource;  // "boutique" or "global", as the back end chose
    };

    enum class Outcome { validated, failed, timedOut, cancelled };
    struct WaitResult {
        Outcome outcome = Outcome::cancelled;
        MobileMoneyCreateReply last;
    };
    enum class Status { success, failed, pending };

    struct LedgerEntry {
        qint64 amount = 0;
        QString boutiqueId;
        QString boutiqueNom;
        QString credentialsSource;
        QString devise;
        QString entrepriseId;
        QString methodCode;
        QString payerNumber;
        QString reference;
        QString status;  // "PENDING", "SUCCESS", "FAILED"
        bool isNew = false;
    };

    // The sheet that asks the payer's number; none or empty when it is closed without one.
    virtual QCoro::Task<std::optional<QString>> askPayerNumber(qint64 amount, QString devise, Method method) = 0;
    virtual QCoro::Task<CreateAnswer> create(CreateRequest request) = 0;
    // The sheet that follows the payment until it ends; closing it by hand is cancelled.
    virtual QCoro::Task<WaitResult> waitForOutcome(CreateRequest request, Method method, QString reference) = 0;
    // One question about a payment's status, for a payment whose wait ended without an answer.
    virtual QCoro::Task<Status> status(QString boutiqueId, QString reference) = 0;
    // The provider ledger ("paiements_djomy", one document per reference); never fails.
    virtual void record(LedgerEntry entry) = 0;
};
