#pragma once

#include "catalogue/produit_keys.h"
#include "catalogue/produit_option_vitrine.h"
#include "clock/clock.h"
#include "docdb/database.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class SessionUserSource;
class WriteGuardService;
namespace platform {
class FileStorage;
}

// The article record of "produits". A plain value: writes go through the data operations with
// patches, never through the record itself.
class Produit {
public:
    QString id;
    QString nom;
    bool suivreStock = false;
    bool suivrePeremption = false;
    bool sendSms = true;
    bool includePrice = true;
    qint64 prixVente = 0;
    std::optional<qint64> prixVenteEnLigne;
    qint64 prixAchat = 0;
    docdb::Map categorie;
    std::optional<QString> description;
    QString image = ProduitDefaults::placeholderImage;
    docdb::Array conditionnements;
    docdb::Array codeBarres;
    docdb::Array searchTerme;
    qint64 stock = 0;
    qint64 stockDefaut = 0;
    bool passageCuisine = false;
    bool tva = false;
    std::optional<qint64> seuilCritique;
    std::optional<qint64> prixGros;
    std::optional<qint64> seuilGros;
    bool publieEnLigne = false;
    qint64 ordreVitrine = 0;
    bool tarifAuPoids = false;
    std::vector<ProduitOptionVitrine> optionsVitrine;
    std::vector<ProduitVarianteVitrine> variantesVitrine;
    bool suivreStockVariantesVitrine = false;
    QStringList imagesVitrine;
    std::optional<QString> delaiLivraison;
    std::optional<QString> prochainePeremption;
    bool paiementTrancheActif = false;
    std::optional<QString> acompteType;
    std::optional<qint64> acompteValeur;
    bool promoVitrineActif = false;
    std::optional<qint64> prixPromoVitrine;
    std::optional<QString> promoBadgeVitrine;
    std::optional<QDateTime> promoFinVitrine;
    std::optional<QString> roleCadeau;
    QString typeLivraison = LivraisonTypes::physique;
    std::optional<QString> modeLivraisonDigital;
    std::vector<docdb::Map> assetsDigitaux;
    int digitalMaxDownloads = ProduitDefaults::digitalMaxDownloads;
    int digitalExpirationJours = ProduitDefaults::digitalExpirationJours;
    bool digitalWatermark = false;
    std::optional<docdb::Map> formation;
    std::optional<docdb::Map> cleConfig;

    // Throws records::RecordError when "nom" is missing or a key taken by kind holds another
    // kind; every other key is read leniently.
    static Produit fromJson(const QString& id, const docdb::Map& map);
    // The products of a query result; a document that is no readable product is skipped and
    // logged, so one damaged product does not hide the others.
    static std::vector<Produit> fromSnapshot(const docdb::QuerySnapshot& snapshot);
    docdb::Map toJson() const;

    bool isDigital() const;
    bool isPeremptionExpired(const platform::Clock& clock) const;
    bool isPeremptionExpiringSoon(const platform::Clock& clock) const;
    std::optional<qint64> daysUntilPeremption(const platform::Clock& clock) const;
    bool hasBarcode(const QString& code) const { return barcodesContain(codeBarres, code); }

    static bool barcodesContain(const docdb::Array& list, const QString& code);

    // ---- Look-ups (produit_lookups.cpp) ----
    static docdb::Query getByBoutique(const docdb::Database& db, const QString& boutiqueId);
    // One read through the default source; the database's errors reach the caller.
    static QCoro::Task<docdb::DocumentSnapshot> find(docdb::Database db, QString id);
    static docdb::DocumentReference findStream(const docdb::Database& db, const QString& id);
    // A copy of the first sale unit, or the product's own unit when it has none.
    docdb::Map primaryConditionnement() const;
    // The download address of storefront picture n (0 to 4) of the product, or none for another
    // number or a storage failure (or no storage given); other errors reach the caller.
    static QCoro::Task<std::optional<QString>> uploadVitrineImage(platform::FileStorage* files, QString localFile, int n,
                                                                  QString produitId);
    static QString vitrineImagePath(const QString& produitId, int n);
    // The first product of the shop holding a barcode equivalent to code, the excluded one
    // left out; none for a code without equivalence keys. A read failure reaches the caller.
    static QCoro::Task<std::optional<Produit>> findByBarcodeInBoutique(
        WriteGuardService& guard, docdb::Database db, QString code, QString boutiqueId, std::optional<QString> excludeProductId = std::nullopt);
    // The stored values a code may be found under in "code_barres": its equivalence keys
    // (BarcodeIntegrity::keys), those of them written as numbers, and the text as given; empty
    // for a code without keys.
    static docdb::Array barcodeForms(const QString& code);
    // How "code_barres" holds a code: as an element of its list (what writers store), or as the
    // whole field (an older record's one text or number).
    enum class BarcodeHeld { element, whole };
    // The shop's products holding one of the code's forms, narrowed like paginate by the
    // category and the list's filter. Each form is an exact index row.
    static docdb::Query paginateByBarcode(const docdb::Database& db, const platform::Clock& clock, const QString& boutiqueId, const QString& code, BarcodeHeld held,
                                          const std::optional<QString>& categorieId = std::nullopt,
                                          const QString& filter = {});
    // The first product of the shop whose name, trimmed and lower-cased, is the same.
    static QCoro::Task<std::optional<Produit>> findByNameInBoutique(WriteGuardService& guard, docdb::Database db, QString boutiqueId,
                                                                     QString name);

    // ---- Writes and queries (produit_writes.cpp) ----
    // Creating, changing and deleting raise dorvik::Error "action_not_permitted" (code
    // permission-denied) before anything is written unless the session user holds the right.
    // The search text is folded like the stored prefixes (lower case, no accents); filter is
    // one of the product list's filter names, the expiry ones read on clock's day. No order, no limit.
    static docdb::Query paginate(const docdb::Database& db, const platform::Clock& clock, const QString& boutiqueId, const QString& search = {},
                                 const std::optional<QString>& categorieId = std::nullopt,
                                 const QString& filter = {});
    static docdb::Query getPublishedByBoutique(const docdb::Database& db, const QString& boutiqueId, const QString& entrepriseId);
    // The placeholder picture, the search prefixes, the stock read and floored, and the single
    // unit when the data names none; returns at once. Throws a record error without a "nom" text.
    static docdb::DocumentReference create(const SessionUserSource& session, WriteGuardService& guard, const docdb::Database& db, docdb::Map data);
    // Rebuilds "search_terme" when the patch renames; the storefront follows in the background.
    void update(const SessionUserSource& session, WriteGuardService& guard, const docdb::Database& db, docdb::Map patch) const;
    // The carts holding the product, its storefront copy and the product itself in offline-safe
    // batches of 450, the product in the last: false when a batch was refused, and nothing
    // after it was written (the product stays).
    QCoro::Task<bool> remove(const SessionUserSource& session, WriteGuardService& guard, docdb::Database db) const;
    // Uploads the picture to "images/produits/<id>.jpg" and sets "image" to its download URL,
    // which it returns; none without a file. A storage failure (or no storage given) raises
    // platform::StorageError.
    static QCoro::Task<std::optional<QString>> updateImage(const SessionUserSource& session, WriteGuardService& guard, docdb::Database db, platform::FileStorage* files,
                                                           QString productId, std::optional<QString> localFile);

    static qint64 parseStock(const docdb::Value& value);
    static docdb::Array parseCodeBarres(const docdb::Value& value);
    static std::optional<QDateTime> parsePromoFin(const docdb::Value& value);
    static std::optional<QString> serializePromoFin(const std::optional<QDateTime>& at);
    static std::optional<QString> parseRoleCadeau(const docdb::Value& value);
    static std::optional<QString> parseAcompteType(const docdb::Value& value);
    static std::optional<qint64> parseAcompteValeur(const docdb::Value& value);
    static std::optional<QString> parseDelaiLivraison(const docdb::Value& value);
    static QStringList parseImagesVitrine(const docdb::Value& value, const QString& mainImage);
};
