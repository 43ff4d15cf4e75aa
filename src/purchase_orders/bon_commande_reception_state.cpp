/*
 * Keeps what the reception sheet edits and turns it into a ReceptionRequest. The constructor
 * copies the order's lines and fills in the ordered quantities; the setters then change
 * quantities, destination and expense choices, and emit changed so the sheet redraws. The expense
 * choices sit in a shared object that may outlive this one, so a choice made here is seen by the
 * next sheet given the same object. receive builds the request, runs BonCommandeReception and
 * reduces its errors to a message key.
 */
#include "purchase_orders/bon_commande_reception_state.h"

#include "catalogue/produit_keys.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "suppliers/bon_commande_keys.h"
#include "suppliers/supplier_error.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

namespace {
Q_LOGGING_CATEGORY(lcReceptionSheet, "dorvik.purchase_orders.reception_sheet")

QString receptionTextAt(const docdb::Map& map, const QString& key) { return records::textForm(map.value(key)).value_or(QString()); }
}  // namespace

// choices_ is never null after this: a missing one is replaced by a fresh object, and the other
// methods dereference it unchecked.
BonCommandeReceptionState::BonCommandeReceptionState(PurchaseOrderSources sources, BonCommande order, Boutique shop,
                                                     std::shared_ptr<ReceptionExpenseChoices> choices,
                                                     std::optional<LedgerCommitter> committer, QObject* parent)
    : QObject(parent),
      s_(sources),
      order_(std::move(order)),
      shop_(std::move(shop)),
      choices_(choices ? std::move(choices) : std::make_shared<ReceptionExpenseChoices>()),
      reception_(sources, std::move(committer)) {
    for (const docdb::Value& v : order_.lignes) {
        // Such a line is not shown, yet it stays in order_, and the reception refuses an order
        // that holds one.
        if (!v.isMap()) continue;
        const docdb::Map& ligne = v.toMap();
        const docdb::Value p = ligne.value(BonCommandeKeys::produit);
        const docdb::Map produit = p.isMap() ? p.toMap() : docdb::Map();
        Ligne l;
        l.produitId = receptionTextAt(produit, ProduitKeys::id);
        l.nom = receptionTextAt(produit, ProduitKeys::nom);
        if (l.nom.isEmpty()) l.nom = l.produitId;
        l.image = receptionTextAt(produit, QStringLiteral("image"));
        const docdb::Value q = ligne.value(BonCommandeKeys::quantite);
        // A quantity that is not an integer shows as 0 but is not entered in quantites_. Until the
        // user sets a count for that product, quantite answers none and the reception is refused.
        l.commande = q.isInt() ? q.toInt() : 0;
        // One line per product: an order's later line of the same product does not reset it.
        if (!l.produitId.isEmpty() && !quantites_.contains(l.produitId) && q.isInt()) quantites_.insert(l.produitId, l.commande);
        // Moved last, because the steps above still read the line's id and count.
        lignes_.push_back(std::move(l));
    }
}

QString BonCommandeReceptionState::title() const { return AppTranslations::trParams(QStringLiteral("po_reception_title"), {{QStringLiteral("numero"), order_.numero}}); }

// None and 0 differ: 0 means that nothing came in, none that no count is known.
std::optional<qint64> BonCommandeReceptionState::quantite(const QString& produitId) const {
    if (const auto it = quantites_.constFind(produitId); it != quantites_.constEnd()) return it.value();
    return std::nullopt;
}

// Negative counts become 0 here, so the reception's own refusal of them is not met from the sheet.
// Counts are later looked up line by line, so one for an id that no line holds moves no stock.
void BonCommandeReceptionState::setQuantite(const QString& produitId, qint64 quantite) {
    if (produitId.isEmpty()) return;
    quantites_.insert(produitId, quantite < 0 ? 0 : quantite);
    emit changed();
}

// " 12 " gives 12. "12.5", an empty text or a number too large for 64 bits fails to parse and
// gives 0; "-4" parses and is then raised to 0 by setQuantite.
void BonCommandeReceptionState::setQuantiteText(const QString& produitId, const QString& text) {
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    setQuantite(produitId, ok ? n : 0);
}

void BonCommandeReceptionState::setDestination(const EmplacementStock& destination) {
    destination_ = destination;
    emit changed();
}

void BonCommandeReceptionState::setDepenseOn(bool on) {
    depenseOn_ = on;
    emit changed();
}

const QStringList& BonCommandeReceptionState::sources() {
    namespace S = DepenseKeys::Sources;
    static const QStringList list{S::banque, S::portefeuille, S::autre};
    return list;
}

// A source outside the list is labelled as "other" rather than refused.
QString BonCommandeReceptionState::sourceLabelKey(const QString& source) {
    namespace S = DepenseKeys::Sources;
    if (source == S::banque) return trKey("bank");
    if (source == S::portefeuille) return trKey("electronic_wallet");
    return trKey("other");
}

// An unknown source is dropped without a signal, so only the listed values can reach the stored
// expense from here.
void BonCommandeReceptionState::setSource(const QString& source) {
    if (!sources().contains(source)) return;
    choices_->source = source;
    emit changed();
}

// The id is not compared with the loaded types here; receive does that at the moment of
// confirming.
void BonCommandeReceptionState::setTypeId(const QString& id) {
    if (id.isEmpty()) return;
    choices_->typeId = id;
    emit changed();
}

// The chosen typeId is kept even if the new list no longer holds it, which is why receive looks it
// up again.
void BonCommandeReceptionState::applyTypes(std::vector<TypeMouvementCash> types) {
    if (types.empty()) return;
    choices_->types = std::move(types);
    emit changed();
}

QCoro::Task<void> BonCommandeReceptionState::loadTypes() {
    // The sheet may close while the read runs.
    QPointer<BonCommandeReceptionState> self(this);
    std::vector<TypeMouvementCash> loaded;
    try {
        auto reading = getQueryOfflineSafe(s_.guard, TypeMouvementCash::get(s_.db, shop_.id));
        const docdb::QuerySnapshot snap = co_await reading;
        // Checked straight after the wait, before any member is touched, since this object may be
        // gone.
        if (!self) co_return;
        for (const docdb::DocumentSnapshot& d : snap.docs()) {
            // One try per document, so a single bad type does not cost the others.
            try {
                loaded.push_back(TypeMouvementCash::fromJson(d.id(), d.data()));
            } catch (const std::exception& e) {
                qCWarning(lcReceptionSheet) << "an unreadable expense type was left out:" << d.id() << e.what();
            }
        }
    } catch (const std::exception& e) {
        // This path may run after the sheet has closed, so it uses no member.
        qCWarning(lcReceptionSheet) << "the expense types could not be read:" << e.what();
        co_return;
    }
    if (!self) co_return;
    applyTypes(std::move(loaded));
}

// Only asks whether a type was chosen, not whether it is still in the list.
std::optional<QString> BonCommandeReceptionState::missingBeforeConfirm() const {
    if (depenseOn_ && !choices_->typeId) return trKey("select_expense_type");
    return std::nullopt;
}

QString BonCommandeReceptionState::confirmMessage() const {
    return AppTranslations::tr(QStringLiteral("receive_confirm")).replace(QStringLiteral("{numero}"), order_.numero);
}

// The expense is left out; receive adds it once the chosen type has been found. A product without
// an entry in recues falls back to its ordered quantity.
ReceptionRequest BonCommandeReceptionState::request() const {
    ReceptionRequest r;
    r.order = order_;
    r.shop = shop_;
    r.recues = quantites_;
    r.destination = destination_;
    return r;
}

QCoro::Task<BonCommandeReceptionState::Outcome> BonCommandeReceptionState::receive() {
    // An empty Outcome has neither received nor a key, so the caller has nothing to report.
    if (busy_) co_return Outcome{};
    if (const std::optional<QString> missing = missingBeforeConfirm()) co_return Outcome{false, *missing};
    ReceptionRequest r = request();
    if (depenseOn_) {
        // The type chosen must still be one of the shop's as last loaded.
        const auto& types = choices_->types;
        // typeId can be dereferenced because missingBeforeConfirm has already returned when the
        // expense is on without a type.
        const auto it = std::find_if(types.begin(), types.end(), [&](const TypeMouvementCash& t) { return t.id == *choices_->typeId; });
        if (it == types.end()) co_return Outcome{false, ReceptionErrors::failed};
        // The type is copied into the request, so a reload during the reception cannot change what
        // is recorded.
        r.depense = ReceptionDepense{choices_->source, *it};
    }
    // Set after the early returns, which therefore cannot leave the sheet busy, and before the
    // first wait, so a second confirmation is turned away.
    busy_ = true;
    emit changed();
    QPointer<BonCommandeReceptionState> self(this);
    Outcome out;
    try {
        // A copy in this frame: the sheet may close before the batch is settled.
        const BonCommandeReception reception = reception_;
        auto receiving = reception.receive(std::move(r));
        co_await receiving;
        out.received = true;
    } catch (const dorvik::Error& e) {
        const QString& key = e.translationKey();
        // Only these three keys have a message of their own; any other error shows the general
        // one.
        const bool told = key == ReceptionErrors::accessDenied || key == ReceptionErrors::alreadyReceived ||
                          key == ReceptionErrors::notReceivable;
        out.errorKey = told ? key : ReceptionErrors::failed;
    } catch (const std::exception& e) {
        qCWarning(lcReceptionSheet) << "the reception failed:" << e.what();
        out.errorKey = ReceptionErrors::failed;
    }
    // The outcome is still returned when the sheet has closed; only the members are left alone.
    if (!self) co_return out;
    busy_ = false;
    emit changed();
    co_return out;
}
