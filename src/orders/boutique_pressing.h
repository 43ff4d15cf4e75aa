#pragma once

#include "docdb/value.h"
#include "orders/commande.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The rules of a dry cleaner's orders: pressing statuses, the planned pick-up moment, the late
// mark and the ready SMS. Nothing here throws on missing data.
struct SessionServices;

namespace BoutiquePressing {

inline const QString recu = QStringLiteral("recu");
inline const QString enTraitement = QStringLiteral("en_traitement");
inline const QString pret = QStringLiteral("pret");
inline const QString recupere = QStringLiteral("recupere");
const QStringList& statuts();
// The pick-up time the time picker opens at.
inline constexpr int pickupHour = 17;
inline constexpr int pickupDaysAhead = 365;

bool isPressingBoutique(const Boutique& shop);
QString statutPressingLabel(const std::optional<QString>& statut);
// "status" (collected) true exactly when "statut_pressing" is "recupere".
docdb::Map syncPressingLegacyStatus(docdb::Map order);
// pickup: a timestamp or null.
docdb::Map pressingFieldsForNewCommande(const docdb::Value& dateRecuperationPrevue, const std::optional<QString>& statut);
// The picked day at the picked time, seconds 0.
QDateTime pickupMoment(const QDate& day, const QTime& time);
// "dd/MM/yyyy HH:mm", none without a pick-up moment.
std::optional<QString> formatDateRecuperationPrevue(const Commande& commande);
// Due before now and not yet collected.
bool pressingOrderOverdue(const Commande& commande, const QDateTime& now);

bool boutiquePressingReadySmsConfigured(const Boutique& shop);
QString defaultPressingReadySmsTemplate();
QString pressingReadySmsTemplate(const Boutique& shop);
QString buildPressingReadySmsMessage(const Boutique& shop, const Commande& commande, const QString& statut);
bool pressingSmsSentForCurrentStatus(const Commande& commande);
// Reads the shop's own document before it tests and sends; true only when accepted.
QCoro::Task<bool> sendPressingStatusSms(const SessionServices& session, Boutique shop, Commande commande, QString statut);

}  // namespace BoutiquePressing
