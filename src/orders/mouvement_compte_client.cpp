#include "orders/mouvement_compte_client.h"

#include "foundation/record_fields.h"
#include "orders/client_keys.h"
#include "orders/commande.h"
#include "orders/mouvement_compte_client_keys.h"

namespace {
// A timestamp, milliseconds since the epoch (older writers), or an ISO-8601 text.
QDateTime readDate(const docdb::Value& v) {
    if (v.isTimestamp()) return v.toDateTime().toLocalTime();
    if (v.isInt()) return QDateTime::fromMSecsSinceEpoch(v.toInt());
    if (v.isString()) {
        const QDateTime at = QDateTime::fromString(v.toString().trimmed(), Qt::ISODateWithMs);
        if (at.isValid()) return at.toLocalTime();
    }
    return {};
}
}  // namespace

MouvementCompteClient MouvementCompteClient::fromJson(const QString& id, const docdb::Map& map) {
    MouvementCompteClient m;
    m.id = id;
    // Older tills and hand entries wrote the kind in capitals.
    m.type = records::textForm(map.value(MouvementCompteClientKeys::type)).value_or(QString()).toLower() == QLatin1String("retrait")
                 ? TypeMouvementCompteClient::retrait
                 : TypeMouvementCompteClient::depot;
    m.montant = Commande::parseMoneyField(map.value(MouvementCompteClientKeys::montant));
    m.soldeApres = Commande::parseMoneyField(map.value(MouvementCompteClientKeys::soldeApres));
    const docdb::Value client = map.value(MouvementCompteClientKeys::client);
    if (client.isMap() && client.toMap().value(ClientKeys::nom).isString())
        m.clientNom = client.toMap().value(ClientKeys::nom).toString();
    else if (map.value(MouvementCompteClientKeys::clientNom).isString())
        m.clientNom = map.value(MouvementCompteClientKeys::clientNom).toString();
    m.date = readDate(map.value(MouvementCompteClientKeys::date));
    if (map.value(MouvementCompteClientKeys::note).isString()) m.note = map.value(MouvementCompteClientKeys::note).toString();
    if (map.value(MouvementCompteClientKeys::utilisateur).isMap()) m.utilisateur = map.value(MouvementCompteClientKeys::utilisateur).toMap();
    return m;
}

namespace {
QString plainId(const MouvementCompteClient& m) { return QString(m.id).remove(QLatin1Char('-')).toUpper(); }
}  // namespace

QString MouvementCompteClient::receiptNumber() const { return plainId(*this).left(8); }
QString MouvementCompteClient::barcodeValue() const { return QStringLiteral("CC") + plainId(*this).left(16); }
