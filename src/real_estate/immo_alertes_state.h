#pragma once

#include "real_estate/immobilier_notification_service.h"
#include "real_estate/real_estate_sources.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <vector>

struct SessionServices;
namespace platform {
class KeyValueStore;
}

// The alerts page of a shop without its widgets: the late sweep, then the alerts, on each load;
// the SMS reminder of a late payment for a user who may record payments; the cards-or-table
// choice kept on the device. Nothing is read without the payments' right.
class ImmoAlertesState : public QObject {
    Q_OBJECT
public:
    inline static const QString sent = QStringLiteral("Rappel envoyé");
    inline static const QString notSent = QStringLiteral("Impossible d'envoyer le rappel (téléphone ou SMS désactivé)");

    // sms: the session's back-end requests; none, no reminder. Each outlives the state.
    ImmoAlertesState(ImmoSources sources, const SessionServices* sms, platform::KeyValueStore& store, Boutique shop,
                     QObject* parent = nullptr);

    const Boutique& shop() const { return shop_; }
    bool allowed() const;
    bool loading() const { return loading_; }
    const std::vector<AlerteImmobiliere>& alerts() const { return alerts_; }

    void start();
    QCoro::Task<void> load();

    // Late payments only, for a user who may record payments, when the session can send.
    bool canRemind(const AlerteImmobiliere& alerte) const;
    // The snack bar's text: sent, or not (a refusal or a failure before the sending too).
    QCoro::Task<QString> relancer(AlerteImmobiliere alerte);

    // The table's priority badge: "Haute", "Moyenne", else "Info".
    static QString priorityLabel(const QString& priority);

    bool tableMode() const { return table_; }
    void setTableMode(bool table);

signals:
    void changed();
    // The late sweep failed; the alerts are read all the same.
    void sweepFailed(QString text);

private:
    ImmoSources sources_;
    const SessionServices* sms_;
    platform::KeyValueStore& store_;
    Boutique shop_;
    std::vector<AlerteImmobiliere> alerts_;
    bool loading_ = true;
    bool table_ = false;
    int generation_ = 0;
};
