#include "orders/mouvement_compte_client.h"

#include "orders/commande.h"

MouvementCompteClient MouvementCompteClient::fromJson(const QString& id, const docdb::Map& map) {
    MouvementCompteClient m;
    m.id = id;
    m.type = map.value(QStringLiteral("type")).toString() == QStringLiteral("retrait") ? TypeMouvementCompteClient::retrait
                                                                                       : TypeMouvementCompteClient::depot;
    m.montant = Commande::parseMoneyField(map.value(QStringLiteral("montant")));
    m.soldeApres = Commande::parseMoneyField(map.value(QStringLiteral("solde_apres")));
    const docdb::Value client = map.value(QStringLiteral("client"));
    if (client.isMap() && client.toMap().value(QStringLiteral("nom")).isString())
        m.clientNom = client.toMap().value(QStringLiteral("nom")).toString();
    else if (map.value(QStringLiteral("client_nom")).isString())
        m.clientNom = map.value(QStringLiteral("client_nom")).toString();
    const docdb::Value date = map.value(QStringLiteral("date"));
    if (date.isTimestamp()) m.date = date.toDateTime();
    if (map.value(QStringLiteral("note")).isString()) m.note = map.value(QStringLiteral("note")).toString();
    if (map.value(QStringLiteral("utilisateur")).isMap()) m.utilisateur = map.value(QStringLiteral("utilisateur")).toMap();
    return m;
}

namespace {
QString plainId(const MouvementCompteClient& m) { return QString(m.id).remove(QLatin1Char('-')).toUpper(); }
}  // namespace

QString MouvementCompteClient::receiptNumber() const { return plainId(*this).left(8); }
QString MouvementCompteClient::barcodeValue() const { return QStringLiteral("CC") + plainId(*this).left(16); }
