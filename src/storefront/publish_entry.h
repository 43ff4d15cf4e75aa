#pragma once

#include "docdb/value.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One product of the publishing page as the manager edits it: what was read, what he typed, and
// what was last saved, so that only the products he changed are written. Amounts are typed in the
// currency's main unit and held scaled, as every money field of the system.
class PublishEntry {
public:
    static inline const QString percent = QStringLiteral("percent");
    static inline const QString fixed = QStringLiteral("fixed");

    // Throws a record error when the document is no readable product.
    static PublishEntry fromDoc(const QString& id, const docdb::Map& data, const QString& devise);

    // Read from the product.
    QString id;
    QString nom;
    qint64 prixVente = 0;
    QString image;
    docdb::Map data;
    std::optional<QString> categorieId;
    std::optional<QString> categorieNom;
    QString devise;

    // Edited.
    bool publieEnLigne = false;
    bool paiementTrancheActif = false;
    QString acompteType = percent;
    bool promoVitrineActif = false;
    std::optional<QDateTime> promoFinVitrine;
    QString onlinePriceText;
    QString deliveryTimeText;
    QString acompteValeurText;
    QString prixPromoText;
    QString promoBadgeText;

    // As last saved.
    bool savedPublieEnLigne = false;
    std::optional<qint64> savedOnlinePrice;
    std::optional<QString> savedDeliveryTime;
    bool savedPaiementTrancheActif = false;
    QString savedAcompteType = percent;
    std::optional<qint64> savedAcompteValeur;
    bool savedPromoVitrineActif = false;
    std::optional<qint64> savedPrixPromoVitrine;
    std::optional<QString> savedPromoBadgeVitrine;
    std::optional<QDateTime> savedPromoFinVitrine;

    // None for blank, unreadable or not above 0.
    std::optional<qint64> onlinePrice() const;
    // A percentage is a plain number, a fixed advance an amount of money.
    std::optional<qint64> acompteValeur() const;
    std::optional<qint64> prixPromoVitrine() const;
    std::optional<QString> deliveryTime() const;
    std::optional<QString> promoBadgeVitrine() const;
    qint64 effectiveOnlinePrice() const { return onlinePrice().value_or(prixVente); }

    // A percentage advance that would ask more than the price, or nothing: refused at its save.
    bool advanceInvalid() const;
    bool isDirty() const;
    void markSaved();
    static bool sameDay(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b);

    // The storefront fields only; removed fields carry the database's removal marker.
    docdb::Map patch() const;
    // The patch applied to data, then marked saved.
    void applyLocalStateAfterSave();
    // A sheet's change of its own fields: a null value removes the key. Edited values untouched.
    void applyLocalPatch(const docdb::Map& localPatch);

    // The main image is a real photo, not the catalogue's placeholder.
    bool hasPhoto() const;
    // The "-n%" a promotion of p under P reads as, or nothing.
    static std::optional<QString> autoBadge(qint64 price, std::optional<qint64> promo);
    std::optional<QString> autoBadge() const;
    // The promotion price is at or above the price it strikes: shown, never blocking.
    bool promoWarning() const;
    // A picked day ends at 23:59:59 local time.
    static QDateTime promoEndOf(const QDate& day);
    int storefrontImageCount() const;
    int storefrontOptionCount() const;
    bool hasCustomSettings() const;
};
