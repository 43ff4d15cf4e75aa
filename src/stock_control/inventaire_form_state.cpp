/*
 * Holds the choices and typed quantities of a count and compares them with live stock. The first
 * sheet's setters gather the place, products and note; next() checks them, fixes the place, sets
 * the fields to "0" and starts one stock listener per product. From then on champs_ holds the
 * typed texts and stocks_ the latest figures; ecart() sets one against the other, and submission()
 * packs the choices and texts for the save.
 */
#include "stock_control/inventaire_form_state.h"

#include "catalogue/conditionnement_keys.h"
#include "catalogue/produit_keys.h"
#include "foundation/app_translations.h"
#include "foundation/record_fields.h"
#include "ledger/stock_write.h"
#include "session/session_user_source.h"
#include "stock/emplacement_stock.h"
#include "stock/emplacement_stock_keys.h"
#include "stock_control/inventaire_service.h"

#include <QDebug>
#include <QPointer>

namespace {
QString inventaireFormText(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }

// Used for a label only: a number is written as an integer, other values by their text form, and
// one without a text form as "1".
QString inventaireFormNumber(const docdb::Value& v) {
    if (v.isNumber()) return QString::number(v.toInt());
    return records::textForm(v).value_or(QStringLiteral("1"));
}
}  // namespace

InventaireFormState::InventaireFormState(StockControlSources sources, Boutique shop, QObject* parent)
    : QObject(parent), sources_(sources), shop_(std::move(shop)) {}

// The listeners live in the database, not in this object, so they are taken off before its members
// go.
InventaireFormState::~InventaireFormState() { stopFollowing(); }

QCoro::Task<void> InventaireFormState::loadEntrepots() {
    // The object may be destroyed while the read is waiting, so self is tested after the await
    // before a member is touched.
    QPointer<InventaireFormState> self(this);
    const std::optional<Utilisateur> user = sources_.session.user();
    // Without a signed-in user the list stays as it was and no signal is sent.
    if (!user) co_return;
    auto reading = Entrepot::fetchForBoutique(*user, shop_.id, sources_.db);
    std::vector<Entrepot> found = co_await reading;
    if (!self) co_return;
    entrepots_ = std::move(found);
    emit entrepotsLoaded();
    emit changed();
}

void InventaireFormState::chooseRayon() {
    mode_ = Mode::rayon;
    entrepotId_.reset();
    emit changed();
}

// Keeps an id chosen earlier; while there is none, next() refuses with a request to select a
// warehouse.
void InventaireFormState::chooseEntrepotMode() {
    if (!offersEntrepot()) return;
    mode_ = Mode::entrepot;
    emit changed();
}

// An id that is not among the loaded warehouses is ignored without a signal, so the choice names a
// warehouse that was loaded when it was made.
void InventaireFormState::chooseEntrepot(const QString& id) {
    for (const Entrepot& e : entrepots_)
        if (e.id == id) {
            mode_ = Mode::entrepot;
            entrepotId_ = id;
            emit changed();
            return;
        }
}

EmplacementStock InventaireFormState::pickerLocation() const {
    if (mode_ == Mode::entrepot && entrepotId_)
        for (const Entrepot& e : entrepots_)
            if (e.id == *entrepotId_) return EmplacementStock::entrepot(e.id, e.nom);
    return EmplacementStock::rayon();
}

void InventaireFormState::setProduits(std::vector<Produit> produits) {
    produits_ = std::move(produits);
    emit changed();
}

// Unlike the other setters this sends no changed(). An empty text is kept as an empty note, not as
// none.
void InventaireFormState::setNote(const QString& text) { note_ = text; }

std::optional<InventaireFormState::Refusal> InventaireFormState::next() {
    // Both refusals come before anything is written, which is what keeps every choice intact.
    if (produits_.empty()) return Refusal{inventaireFormText("empty_product_list"), inventaireFormText("must_choose_at_least_one_article")};
    if (mode_ == Mode::entrepot && !entrepotId_) return Refusal{inventaireFormText("error"), inventaireFormText("select_warehouse")};
    // The place is copied here, so later picker choices do not move the count under way. Calling
    // next() again takes the new place and puts every typed quantity back to "0".
    emplacement_ = pickerLocation();
    champs_.clear();
    // Every field holds "0" from the start: a product left untouched is counted 0.
    for (const Produit& p : produits_)
        for (const Champ& c : champsOf(p)) champs_.insert(c.key, QStringLiteral("0"));
    // Must come after the place is set, since followStocks() reads it and follows nothing without
    // one.
    followStocks();
    emit changed();
    return std::nullopt;
}

std::optional<qint64> InventaireFormState::stockActuel(const QString& produitId) const {
    const auto it = stocks_.constFind(produitId);
    if (it == stocks_.constEnd()) return std::nullopt;
    return *it;
}

// Earlier listeners and figures are dropped first, so that a second next() for another place does
// not show stock from the previous one.
void InventaireFormState::followStocks() {
    stopFollowing();
    stocks_.clear();
    if (!emplacement_) return;
    const EmplacementStock at = *emplacement_;
    QPointer<InventaireFormState> self(this);
    for (const Produit& p : produits_) {
        const bool floor = at.isRayon();
        // The shop floor's quantity is on the product's own document; a warehouse's is on a
        // separate row found by shop, warehouse and product.
        const docdb::DocumentReference ref = floor ? sources_.db.collection(ProduitKeys::collection).doc(p.id)
                                                   : StockEmplacement::ref(shop_.id, at.entrepotId.value_or(QString()), p.id, sources_.db);
        // The callback keeps copies of the id and the starting stock, so it does not depend on
        // produits_, which setProduits() may replace while listeners are running.
        followers_.push_back(ref.addSnapshotListener(
            [self, id = p.id, floor, held = p.stock](const docdb::DocumentSnapshot& snap) {
                if (!self) return;
                // A warehouse without a row for the product holds none; a product gone keeps its figure.
                const qint64 n = !snap.exists() ? (floor ? held : 0)
                                                : StockWrite::parseQty(snap.data().value(floor ? ProduitKeys::stock : EmplacementStockKeys::quantite));
                // A document also changes for reasons other than stock, and an unchanged figure
                // sends no signal. The contains() test lets a first answer of 0 through, because
                // value() gives 0 for an unknown product too.
                if (self->stocks_.contains(id) && self->stocks_.value(id) == n) return;
                self->stocks_.insert(id, n);
                emit self->stocksChanged();
            },
            [id = p.id](const docdb::Error& e) { qWarning() << "inventory: the stock of" << id << "cannot be followed:" << e.what(); }));
    }
}

void InventaireFormState::stopFollowing() {
    for (docdb::ListenerRegistration& r : followers_) r.remove();
    followers_.clear();
}

std::vector<InventaireFormState::Champ> InventaireFormState::champsOf(const Produit& produit) {
    std::vector<Champ> out;
    for (const docdb::Value& v : produit.conditionnements) {
        if (!v.isMap()) continue;
        const docdb::Map c = v.toMap();
        const QString nom = records::textForm(c.value(ConditionnementKeys::nom)).value_or(QString());
        const docdb::Value base = c.value(ConditionnementKeys::uniteBase);
        const QString baseNom = base.isMap() ? base.toMap().value(ConditionnementKeys::nom).toString() : QString();
        const QString detail = base.isMap() ? inventaireFormNumber(c.value(ConditionnementKeys::quantite)) + QStringLiteral(" × ") + baseNom
                                            : AppTranslations::tr(QStringLiteral("inventory_unit_lower"));
        // The key comes from InventaireService, which also reads the fields back in
        // lignesFromChamps(). A key built in another way here would leave the typed text unfound.
        out.push_back({InventaireService::champ(produit.id, nom), nom + QStringLiteral(" (") + detail + QLatin1Char(')'),
                       trParams(QStringLiteral("inventory_quantity_in"), {{QStringLiteral("name"), nom}})});
    }
    if (produit.conditionnements.empty()) out.push_back({InventaireService::champ(produit.id), QString(), trParams(QStringLiteral("inventory_quantity_for"), {{QStringLiteral("name"), produit.nom}})});
    return out;
}

void InventaireFormState::setChamp(const QString& key, const QString& text) {
    // A missing key reads as an empty string, so comparing alone would drop an empty text for a
    // new key; contains() makes sure it is stored.
    if (champs_.value(key) == text && champs_.contains(key)) return;
    champs_.insert(key, text);
    emit changed();
}

// Before next() has fixed a place, the shop floor stands in for it.
InventaireFormSubmission InventaireFormState::submission() const {
    return InventaireFormSubmission{shop_, emplacement_.value_or(EmplacementStock::rayon()), note_, produits_, champs_};
}

InventairePresentation::Ecart InventaireFormState::ecart(const Produit& produit) const {
    // Against the place's stock as it stands now, which the save reads again.
    const qint64 held = stockActuel(produit.id).value_or(produit.stock);
    // The service's own line builder is run for this one product, so the difference on screen
    // follows the same rules as the counted lines. Until the listener has answered, the stock the
    // product was loaded with is used.
    const docdb::Array lignes = InventaireService::lignesFromChamps({produit}, QuantiteMap{{produit.id, held}}, champs_);
    // No usable line gives a default Ecart, which lets ecartTotal() add every product without a
    // special case.
    return lignes.empty() || !lignes.front().isMap() ? InventairePresentation::Ecart{} : InventairePresentation::ecart(lignes.front().toMap());
}

InventairePresentation::Ecart InventaireFormState::ecartTotal() const {
    InventairePresentation::Ecart total;
    for (const Produit& p : produits_) {
        const InventairePresentation::Ecart e = ecart(p);
        total.quantite += e.quantite;
        total.valeur += e.valeur;
    }
    return total;
}
