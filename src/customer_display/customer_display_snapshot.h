#pragma once

#include "docdb/value.h"

#include <QList>
#include <QString>

#include <optional>

// One cart line as the customer sees it; amounts in the shop's stored unit.
class CustomerDisplayLine {
public:
    QString nom;
    qint64 quantite = 0;
    qint64 prixUnitaire = 0;
    qint64 totalLigne = 0;
    std::optional<QString> note;

    static CustomerDisplayLine fromJson(const docdb::Map& map);
    docdb::Map toJson() const;
    bool operator==(const CustomerDisplayLine&) const = default;
};

// What the customer display shows at one moment: the idle view, the cart or the thank-you.
// Read leniently, as a companion application may have written it, except "show_prices": a
// value that is no boolean makes the whole snapshot unreadable (RecordError).
class CustomerDisplaySnapshot {
public:
    QString mode;
    QString boutiqueNom;
    std::optional<QString> boutiqueLogo;
    QString devise;
    QString welcomeMessage;
    bool showPrices = true;
    QList<CustomerDisplayLine> items;
    qint64 total = 0;
    qint64 remise = 0;
    std::optional<QString> numeroCommande;
    std::optional<qint64> montantTotal;
    std::optional<QString> message;
    QString locale;
    qint64 updatedAt = 0;

    static CustomerDisplaySnapshot fromJson(const docdb::Map& map);
    docdb::Map toJson() const;
    // The idle view of no shop yet, made at nowMs.
    static CustomerDisplaySnapshot idle(qint64 nowMs);

    bool isCart() const;
    bool isThankYou() const;
    bool operator==(const CustomerDisplaySnapshot&) const = default;
};
