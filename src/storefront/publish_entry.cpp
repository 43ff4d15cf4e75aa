/*
 * Turns a product document into an editable entry and the entry back into a patch for the
 * database. fromDoc fills the edited fields and their saved twins from the same record. The typed
 * texts stay as typed and are parsed at each read, so isDirty, patch and markSaved work on the
 * same parsed values. After a successful write, applyLocalStateAfterSave brings the kept document
 * and the saved twins up to date.
 */
#include "storefront/publish_entry.h"

#include "catalogue/produit.h"
#include "catalogue/produit_keys.h"
#include "foundation/money_field.h"
#include "foundation/record_fields.h"
#include "storefront/storefront_typed_money.h"

#include <cmath>

namespace {
namespace PeK = ProduitKeys;

QString publishEntryAmountText(const std::optional<qint64>& stored, const QString& devise) {
    return stored ? MoneyField::textOfStored(*stored, MoneyField::decimalsOf(devise)) : QString();
}

// Unreadable text, zero and negative amounts all become none, which patch writes as a removed
// field rather than as 0.
std::optional<qint64> publishEntryMoney(const QString& text, const QString& devise) {
    const std::optional<qint64> v = StorefrontTypedMoney::parse(text, devise);
    if (!v || *v <= 0) return std::nullopt;
    return v;
}

std::optional<QString> publishEntryTrimmed(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

}  // namespace

PublishEntry PublishEntry::fromDoc(const QString& id, const docdb::Map& data, const QString& devise) {
    const Produit p = Produit::fromJson(id, data);
    PublishEntry e;
    e.id = id;
    e.nom = p.nom;
    e.prixVente = p.prixVente;
    e.image = p.image;
    e.data = data;
    e.devise = devise;
    const docdb::Value cat = data.value(PeK::categorie);
    // The category is read from the raw document. When it is no map, both id and name stay none,
    // and the entry then fails a category filter.
    if (cat.isMap()) {
        const docdb::Map m = cat.toMap();
        if (const docdb::Value cid = m.value(PeK::id); !cid.isNull()) e.categorieId = records::textForm(cid);
        if (const docdb::Value cn = m.value(PeK::nom); !cn.isNull()) e.categorieNom = records::textForm(cn);
    }
    e.savedPublieEnLigne = e.publieEnLigne = p.publieEnLigne;
    e.savedPaiementTrancheActif = e.paiementTrancheActif = p.paiementTrancheActif;
    // A product without a stored advance type is edited as a percentage, and its saved twin says
    // so too, so the default alone does not count as a change.
    e.savedAcompteType = e.acompteType = p.acompteType.value_or(percent);
    e.savedPromoVitrineActif = e.promoVitrineActif = p.promoVitrineActif;
    // Brought to local time, the zone in which days are picked and compared.
    e.savedPromoFinVitrine = e.promoFinVitrine = p.promoFinVitrine ? std::optional<QDateTime>(p.promoFinVitrine->toLocalTime()) : std::nullopt;
    e.savedOnlinePrice = p.prixVenteEnLigne;
    e.savedDeliveryTime = p.delaiLivraison;
    e.savedAcompteValeur = p.acompteValeur;
    e.savedPrixPromoVitrine = p.prixPromoVitrine;
    e.savedPromoBadgeVitrine = p.promoBadgeVitrine;
    e.onlinePriceText = publishEntryAmountText(e.savedOnlinePrice, devise);
    e.deliveryTimeText = e.savedDeliveryTime.value_or(QString());
    // The stored number has two meanings: a percentage is shown as it is, so 30 gives "30", while
    // a fixed advance goes through the currency's decimals. The type must therefore be set before
    // this line.
    e.acompteValeurText = e.acompteType == percent ? (e.savedAcompteValeur ? QString::number(*e.savedAcompteValeur) : QString())
                                                   : publishEntryAmountText(e.savedAcompteValeur, devise);
    e.prixPromoText = publishEntryAmountText(e.savedPrixPromoVitrine, devise);
    e.promoBadgeText = e.savedPromoBadgeVitrine.value_or(QString());
    return e;
}

std::optional<qint64> PublishEntry::onlinePrice() const { return publishEntryMoney(onlinePriceText, devise); }
std::optional<qint64> PublishEntry::prixPromoVitrine() const { return publishEntryMoney(prixPromoText, devise); }

// The percent sign may be typed: "30 %" loses the sign, is trimmed again and gives 30. A text such
// as "12.5" is no whole number and gives none.
std::optional<qint64> PublishEntry::acompteValeur() const {
    if (acompteType != percent) return publishEntryMoney(acompteValeurText, devise);
    QString t = acompteValeurText.trimmed();
    t.remove(QLatin1Char('%'));
    bool ok = false;
    const qint64 n = t.trimmed().toLongLong(&ok);
    if (!ok || n <= 0) return std::nullopt;
    return n;
}

std::optional<QString> PublishEntry::deliveryTime() const { return publishEntryTrimmed(deliveryTimeText); }
std::optional<QString> PublishEntry::promoBadgeVitrine() const { return publishEntryTrimmed(promoBadgeText); }

// Checks a percentage only where patch would write it, on a published product with the advance
// switched on. 100 passes and 150 is refused; a fixed advance has no upper limit here.
bool PublishEntry::advanceInvalid() const {
    if (!publieEnLigne || !paiementTrancheActif || acompteType != percent) return false;
    const std::optional<qint64> v = acompteValeur();
    return v && (*v < 1 || *v > 100);
}

// Compares local calendar days, not instants: 08:00 and 23:59:59 of one day are equal, so a stored
// end at another hour does not mark the entry as changed.
bool PublishEntry::sameDay(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b) {
    if (!a && !b) return true;
    if (!a || !b) return false;
    return a->toLocalTime().date() == b->toLocalTime().date();
}

// The details of an advance or a promotion count only while their switch is on, so typing a
// promotion price and switching the promotion off again leaves no change behind. Parsed values are
// compared, so spaces added around a price do not count.
bool PublishEntry::isDirty() const {
    if (publieEnLigne != savedPublieEnLigne) return true;
    if (deliveryTime() != savedDeliveryTime) return true;
    if (paiementTrancheActif != savedPaiementTrancheActif) return true;
    if (paiementTrancheActif && acompteType != savedAcompteType) return true;
    if (paiementTrancheActif && acompteValeur() != savedAcompteValeur) return true;
    if (promoVitrineActif != savedPromoVitrineActif) return true;
    if (promoVitrineActif && prixPromoVitrine() != savedPrixPromoVitrine) return true;
    if (promoVitrineActif && promoBadgeVitrine() != savedPromoBadgeVitrine) return true;
    if (promoVitrineActif && !sameDay(promoFinVitrine, savedPromoFinVitrine)) return true;
    return onlinePrice() != savedOnlinePrice;
}

// Keeps the parsed values, not the texts, because isDirty compares against those. A field added to
// isDirty needs its line here too, or the entry stays changed after its save.
void PublishEntry::markSaved() {
    savedPublieEnLigne = publieEnLigne;
    savedPaiementTrancheActif = paiementTrancheActif;
    savedAcompteType = acompteType;
    savedPromoVitrineActif = promoVitrineActif;
    savedPromoFinVitrine = promoFinVitrine;
    savedOnlinePrice = onlinePrice();
    savedDeliveryTime = deliveryTime();
    savedAcompteValeur = acompteValeur();
    savedPrixPromoVitrine = prixPromoVitrine();
    savedPromoBadgeVitrine = promoBadgeVitrine();
}

// Writes the switches as true or false and removes each detail whose switch is off or whose value
// is none. Unpublishing also turns off the advance and the promotion and removes the online price,
// while the delivery time is kept whether published or not.
docdb::Map PublishEntry::patch() const {
    const docdb::Value removed = docdb::FieldValue::deleteField();
    const bool pub = publieEnLigne;
    const bool tranche = pub && paiementTrancheActif;
    const bool promo = pub && promoVitrineActif;
    auto num = [&](bool on, const std::optional<qint64>& v) { return on && v ? docdb::Value(*v) : removed; };
    auto text = [&](bool on, const std::optional<QString>& v) { return on && v ? docdb::Value(*v) : removed; };
    docdb::Map p;
    p.insert(PeK::publieEnLigne, pub);
    p.insert(PeK::prixVenteEnLigne, num(pub, onlinePrice()));
    p.insert(PeK::delaiLivraison, text(true, deliveryTime()));
    p.insert(PeK::paiementTrancheActif, tranche);
    p.insert(PeK::acompteType, tranche ? docdb::Value(acompteType) : removed);
    p.insert(PeK::acompteValeur, num(tranche, acompteValeur()));
    p.insert(PeK::promoVitrineActif, promo);
    // Removed at each save, whatever the entry holds.
    p.insert(PeK::prixBarreVitrine, removed);
    p.insert(PeK::prixPromoVitrine, num(promo, prixPromoVitrine()));
    p.insert(PeK::promoBadgeVitrine, text(promo, promoBadgeVitrine()));
    p.insert(PeK::promoFinVitrine, text(promo, Produit::serializePromoFin(promoFinVitrine)));
    return p;
}

// Removal markers are instructions for the database and must not end up in data, which is parsed
// as a product again for the next write. They drop the key instead.
void PublishEntry::applyLocalStateAfterSave() {
    const docdb::Map p = patch();
    for (const auto& [key, value] : p) {
        if (value.isTransform())
            data.remove(key);
        else
            data.insert(key, value);
    }
    markSaved();
}

void PublishEntry::applyLocalPatch(const docdb::Map& localPatch) {
    for (const auto& [key, value] : localPatch) {
        if (value.isNull() || value.isTransform())
            data.remove(key);
        else
            data.insert(key, value);
    }
}

bool PublishEntry::hasPhoto() const {
    const QString t = image.trimmed();
    return !t.isEmpty() && !t.contains(ProduitDefaults::placeholderMarker);
}

// A price of 10000 with a promotion at 7500 gives "-25%". The first test leaves promotions above 0
// and below the price, so the division never meets a zero price.
std::optional<QString> PublishEntry::autoBadge(qint64 price, std::optional<qint64> promo) {
    if (!promo || *promo <= 0 || *promo >= price) return std::nullopt;
    const double pct = double(price - *promo) / double(price) * 100.0;
    // Rounding could reach the ends: 9999 under 10000 would read 0% and 1 under 10000 would read
    // 100%. They become 1 and 99.
    const qint64 n = std::clamp<qint64>(qint64(std::round(pct)), 1, 99);
    return QStringLiteral("-%1%").arg(n);
}

std::optional<QString> PublishEntry::autoBadge() const {
    if (!promoVitrineActif) return std::nullopt;
    return autoBadge(effectiveOnlinePrice(), prixPromoVitrine());
}

bool PublishEntry::promoWarning() const {
    const std::optional<qint64> p = prixPromoVitrine();
    return p && *p >= effectiveOnlinePrice();
}

QDateTime PublishEntry::promoEndOf(const QDate& day) { return QDateTime(day, QTime(23, 59, 59), Qt::LocalTime); }

// Parsed from data at each call, so a sheet's change shows as soon as applyLocalPatch has stored
// it.
int PublishEntry::storefrontImageCount() const {
    const Produit p = Produit::fromJson(id, data);
    return int(p.imagesVitrine.size());
}

int PublishEntry::storefrontOptionCount() const { return int(Produit::fromJson(id, data).optionsVitrine.size()); }

// The typed fields are tested first; the two counts, which parse the whole product, run only when
// those are all unset.
bool PublishEntry::hasCustomSettings() const {
    return onlinePrice() || deliveryTime() || paiementTrancheActif || storefrontOptionCount() > 0 || storefrontImageCount() > 0;
}
