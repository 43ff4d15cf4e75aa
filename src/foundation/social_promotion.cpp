/*
 * Converts a promotion between its stored map and a SocialPromotion, and tells whether it can be
 * used now. Reading is lenient: a number, flag or date missing or of another type leaves a
 * default, zero or no date instead of rejecting the record. The date tests read the clock at each
 * call, so their answer can change without the object changing.
 */
#include "foundation/social_promotion.h"

#include "clock/clock.h"

#include <cmath>

namespace {
// Accepts a timestamp or ISO text. Anything else gives no date, which the tests below take as no
// limit on that side.
std::optional<QDateTime> readDate(const docdb::Value& v) {
    if (v.isTimestamp()) return v.toDateTime();
    if (v.isString()) {
        const QDateTime d = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
        if (d.isValid()) return d;
    }
    return std::nullopt;
}
// Truncates towards zero: 2.9 gives 2. NaN and infinities are caught first, as converting them to
// int is undefined.
int readInt(const docdb::Value& v) {
    if (!v.isNumber()) return 0;
    const double d = v.toDouble();
    return std::isfinite(d) ? int(std::trunc(d)) : 0;
}
}  // namespace

SocialPromotion SocialPromotion::fromJson(const QString& id, const docdb::Map& map) {
    SocialPromotion p;
    p.id = id;
    p.titre = map.value(QStringLiteral("titre")).toString();
    p.code = map.value(QStringLiteral("code")).toString();
    const QString type = map.value(QStringLiteral("type")).toString();
    if (!type.isEmpty()) p.type = type;
    const docdb::Value valeur = map.value(QStringLiteral("valeur"));
    if (valeur.isNumber()) p.valeur = valeur.toDouble();
    const docdb::Value actif = map.value(QStringLiteral("actif"));
    if (actif.isBool()) p.actif = actif.toBool();
    const QString canal = map.value(QStringLiteral("canal")).toString();
    if (!canal.isEmpty()) p.canal = canal;
    p.dateDebut = readDate(map.value(QStringLiteral("date_debut")));
    p.dateFin = readDate(map.value(QStringLiteral("date_fin")));
    const docdb::Value min = map.value(QStringLiteral("montant_minimum"));
    // Integers skip the detour through double, which is inexact past 2^53; 1499.5 is rounded to
    // 1500.
    if (min.isNumber()) p.montantMinimum = min.isInt() ? min.toInt() : qint64(std::round(min.toDouble()));
    p.utilisationMax = readInt(map.value(QStringLiteral("utilisation_max")));
    p.utilisations = readInt(map.value(QStringLiteral("utilisations")));
    p.influenceurNom = map.value(QStringLiteral("influenceur_nom")).toString();
    return p;
}

// The id is not written, matching fromJson, which takes it as a separate argument.
docdb::Map SocialPromotion::toJson() const {
    docdb::Map m;
    m.insert(QStringLiteral("titre"), titre);
    m.insert(QStringLiteral("code"), code);
    m.insert(QStringLiteral("type"), type);
    m.insert(QStringLiteral("valeur"), valeur);
    m.insert(QStringLiteral("actif"), actif);
    m.insert(QStringLiteral("canal"), canal);
    m.insert(QStringLiteral("date_debut"), dateDebut ? docdb::Value(*dateDebut) : docdb::Value());
    m.insert(QStringLiteral("date_fin"), dateFin ? docdb::Value(*dateFin) : docdb::Value());
    m.insert(QStringLiteral("montant_minimum"), montantMinimum);
    m.insert(QStringLiteral("utilisation_max"), utilisationMax);
    m.insert(QStringLiteral("utilisations"), utilisations);
    if (!influenceurNom.isEmpty()) m.insert(QStringLiteral("influenceur_nom"), influenceurNom);
    return m;
}

bool SocialPromotion::isExpired() const { return dateFin && *dateFin < platform::clock().now(); }
bool SocialPromotion::isNotStarted() const { return dateDebut && *dateDebut > platform::clock().now(); }

bool SocialPromotion::isUsable() const {
    // With utilisationMax 5, a fourth use recorded still passes and a fifth does not.
    // montantMinimum plays no part here, so true says nothing about the amount of a purchase.
    return actif && !isExpired() && !isNotStarted() && (utilisationMax < 1 || utilisations < utilisationMax);
}

bool SocialPromotion::isInfluencer() const {
    return canal == QStringLiteral("influencer") || !influenceurNom.trimmed().isEmpty();
}

QString SocialPromotion::displayInfluencerName() const {
    const QString n = influenceurNom.trimmed();
    return n.isEmpty() ? titre : n;
}
