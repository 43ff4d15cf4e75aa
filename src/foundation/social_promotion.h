#pragma once

#include "docdb/value.h"

#include <QDateTime>
#include <QString>

#include <optional>

// A shop's promotion (also a checkout coupon), as far as the coupon views read it.
class SocialPromotion {
public:
    QString id;
    QString titre;
    QString code;
    QString type = QStringLiteral("percent");  // "percent" or "fixed"
    double valeur = 0;                          // a percentage, or an amount as stored
    bool actif = true;
    QString canal = QStringLiteral("all");      // "influencer" for influencer promotions
    std::optional<QDateTime> dateDebut;
    std::optional<QDateTime> dateFin;
    qint64 montantMinimum = 0;                  // stored money
    int utilisationMax = 0;                     // below 1: unlimited
    int utilisations = 0;
    QString influenceurNom;

    static SocialPromotion fromJson(const QString& id, const docdb::Map& map);
    docdb::Map toJson() const;

    // The date tests compare with the current time of platform::clock().
    bool isExpired() const;
    bool isNotStarted() const;
    bool isUsable() const;
    bool isInfluencer() const;
    QString displayInfluencerName() const;
    bool isPercent() const { return type == QStringLiteral("percent"); }
};
