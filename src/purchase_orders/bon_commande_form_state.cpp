/*
 * Keeps what the user enters for a new purchase order and turns it into the map that is saved. Two
 * background reads fill the supplier and product lists at construction. Quantities and prices stay
 * as texts in two hashes; amounts are parsed from them on demand, and each setter of such an entry
 * ends in recalculate(), which refreshes the cached total. payload() combines that cached total
 * with freshly parsed lines, so recalculate() has to run before it. The coroutines can be
 * suspended while the state is destroyed, so they check a QPointer after waiting and before
 * touching members.
 */
#include "purchase_orders/bon_commande_form_state.h"

#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "foundation/scoped_flag.h"
#include "foundation/write_guard_service.h"
#include "purchase_orders/bon_commande_form_lines.h"
#include "suppliers/internet_probe.h"
#include "suppliers/bon_commande_data.h"
#include "suppliers/bon_commande_keys.h"
#include "suppliers/fournisseur_data.h"

#include <QDebug>

#include <algorithm>

namespace BCFL = BonCommandeFormLines;
namespace BCFK = BonCommandeKeys;

namespace {
QString bcfTr(const QString& key) { return AppTranslations::tr(key); }
}  // namespace

BonCommandeFormState::BonCommandeFormState(PurchaseOrderSources sources, Boutique shop, InternetProbe& internet, QObject* parent)
    : QObject(parent), sources_(sources), shop_(std::move(shop)), internet_(internet) {
    // The loaders are static and receive the query by value, so a suspended read does not depend
    // on the state still existing; self tells them afterwards whether it does.
    QPointer<BonCommandeFormState> self(this);
    // Suppliers first, as the form asks for them first; each read once for the opening.
    runInBackground(loadSuppliers(self, &sources_.guard, FournisseurData(sources_.suppliers()).paginate(shop_.id)),
                    logBackgroundFailure(QStringLiteral("bon_commande_form.suppliers")));
    runInBackground(loadProducts(self, &sources_.guard, Produit::getByBoutique(sources_.db, shop_.id)),
                    logBackgroundFailure(QStringLiteral("bon_commande_form.products")));
}

BonCommandeFormState::~BonCommandeFormState() = default;

// Collects into a local list and hands it over at the end, so the form does not see a half-read
// list.
QCoro::Task<void> BonCommandeFormState::loadSuppliers(QPointer<BonCommandeFormState> self, WriteGuardService* guard, docdb::Query query) {
    std::vector<Fournisseur> list;
    try {
        auto reading = getQueryOfflineSafe(*guard, query);
        const docdb::QuerySnapshot snap = co_await reading;
        for (const docdb::DocumentSnapshot& doc : snap.docs()) {
            // Each document has its own try: one unreadable supplier is logged and left out, and
            // the others are still offered.
            try {
                list.push_back(Fournisseur::fromJson(doc.id(), doc.data()));
            } catch (const std::exception& e) {
                qWarning() << "bon_commande_form: supplier" << doc.id() << "unreadable:" << e.what();
            }
        }
    } catch (const std::exception& e) {
        // No supplier to offer is all the user sees of it.
        qWarning() << "bon_commande_form: suppliers not read:" << e.what();
    }
    // The state may have been destroyed during the read; from here on every access goes through
    // self.
    if (!self) co_return;
    if (!list.empty()) self->fournisseurs_ = std::move(list);
    // Set after a failed read too, otherwise loaded() would stay false and a view waiting for it
    // would not get past the wait.
    self->suppliersLoaded_ = true;
    emit self->listsChanged();
}

QCoro::Task<void> BonCommandeFormState::loadProducts(QPointer<BonCommandeFormState> self, WriteGuardService* guard, docdb::Query query) {
    std::vector<Produit> list;
    try {
        auto reading = getQueryOfflineSafe(*guard, query);
        const docdb::QuerySnapshot snap = co_await reading;
        // The snapshot is converted in one call, so an exception from it leaves the whole list
        // empty, unlike the per-document handling of suppliers.
        list = Produit::fromSnapshot(snap);
    } catch (const std::exception& e) {
        qWarning() << "bon_commande_form: products not read:" << e.what();
    }
    if (!self) co_return;
    // The order set here is the one articleSuggestions() walks, so its first hits are the
    // alphabetically first ones. Names that differ only in case compare equal and keep the order
    // they were read in.
    std::stable_sort(list.begin(), list.end(), [](const Produit& a, const Produit& b) {
        return QString::localeAwareCompare(a.nom.toLower(), b.nom.toLower()) < 0;
    });
    if (!list.empty()) self->produits_ = std::move(list);
    self->productsLoaded_ = true;
    emit self->listsChanged();
}

// ---- Steps

void BonCommandeFormState::setStep(int step) {
    // Out-of-range steps are pulled to the nearest end: 7 becomes 3 (Summary), -1 becomes 0
    // (Supplier). Asking for the current step emits nothing.
    step = std::clamp(step, 0, stepCount - 1);
    if (step == step_) return;
    step_ = step;
    emit stepChanged();
}

// Checks the current step alone. setStep() can jump past these checks, which is why save() tests
// supplier, articles and lines again. On Summary it returns false without a toast.
bool BonCommandeFormState::next() {
    switch (step_) {
    case Supplier:
        if (!supplier_) {
            errorToast(bcfTr(QStringLiteral("select_supplier_error")), bcfTr(QStringLiteral("supplier_required")));
            return false;
        }
        break;
    case Articles:
        if (selection_.empty()) {
            errorToast(bcfTr(QStringLiteral("add_article_error")), bcfTr(QStringLiteral("articles_required")));
            return false;
        }
        break;
    case Quantities:
        // One article with at least one base unit is enough; others may stay at 0, and a price of
        // 0 does not block.
        if (!anyLine()) {
            errorToast(bcfTr(QStringLiteral("add_quantity_error")), bcfTr(QStringLiteral("quantity_required")));
            return false;
        }
        recalculate();
        break;
    default:
        return false;
    }
    setStep(step_ + 1);
    return true;
}

void BonCommandeFormState::previous() {
    if (step_ > 0) setStep(step_ - 1);
}

QString BonCommandeFormState::stepSubtitle(int step) const {
    switch (step) {
    case Supplier:
        return supplier_ ? supplier_->nom : QString();
    case Articles:
        return selection_.empty() ? QString() : CountText::tr(QStringLiteral("po_article_count"), qint64(selection_.size()));
    case Quantities:
        // A total of 0 gives an empty subtitle instead of a zero amount.
        return total_ >= 1 ? money(total_) : QString();
    default:
        return QString();
    }
}

QString BonCommandeFormState::stepLine() const {
    // Steps count from 0 in the code and from 1 on screen, so Articles (1) shows as 2. The final 4
    // is written out and has to follow stepCount if that changes.
    return bcfTr(QStringLiteral("step_on")) + QLatin1Char(' ') + QString::number(step_ + 1) + QLatin1Char(' ') + bcfTr(QStringLiteral("on")) +
           QStringLiteral(" 4");
}

// ---- Supplier and note

void BonCommandeFormState::setSupplierSearch(const QString& text) { supplierSearch_ = text; }

// An empty text is contained in every name, so it returns the full list, whereas
// articleSuggestions() returns nothing for it.
std::vector<Fournisseur> BonCommandeFormState::supplierSuggestions(const QString& text) const {
    const QString needle = text.toLower();
    std::vector<Fournisseur> out;
    for (const Fournisseur& f : fournisseurs_)
        if (f.nom.toLower().contains(needle)) out.push_back(f);
    return out;
}

// Stores a copy of the supplier, which payload() later embeds, and puts the name in the search
// field's text.
void BonCommandeFormState::chooseSupplier(const Fournisseur& fournisseur) {
    supplier_ = fournisseur;
    supplierSearch_ = fournisseur.nom;
    emit supplierChanged();
}

void BonCommandeFormState::setNote(const QString& text) { note_ = text; }

// ---- Articles

void BonCommandeFormState::setArticleSearch(const QString& text) { articleSearch_ = text; }

std::vector<Produit> BonCommandeFormState::articleSuggestions(const QString& text) const {
    std::vector<Produit> out;
    if (text.isEmpty()) return out;
    const QString needle = text.toLower();
    for (const Produit& p : produits_) {
        if (int(out.size()) >= maxArticleSuggestions) break;
        // Chosen articles are excluded by id before they are added, so they do not use up places
        // under the limit.
        const bool chosen = std::any_of(selection_.begin(), selection_.end(), [&](const Produit& s) { return s.id == p.id; });
        if (!chosen && p.nom.toLower().contains(needle)) out.push_back(p);
    }
    return out;
}

// A product already selected, judged by id, is ignored without a signal.
void BonCommandeFormState::addProduit(const Produit& produit) {
    if (std::any_of(selection_.begin(), selection_.end(), [&](const Produit& s) { return s.id == produit.id; })) return;
    selection_.push_back(produit);
    // For a product with packagings this "1" is not counted: baseQuantity() then reads the
    // packaging counts alone, which start at "0".
    if (!quantities_.contains(produit.id)) quantities_.insert(produit.id, QStringLiteral("1"));
    // Must come before recalculate(), whose ensureEntries() would otherwise fill the missing price
    // with "0" and the purchase price would not be taken. A negative purchase price becomes 0.
    if (!prices_.contains(produit.id)) prices_.insert(produit.id, BCFL::priceText(std::max<qint64>(0, produit.prixAchat), devise()));
    articleSearch_.clear();
    // Emitted before the total is refreshed, so a directly connected slot still reads the old
    // total(); totalChanged follows if the sum differs.
    emit selectionChanged();
    recalculate();
}

void BonCommandeFormState::removeProduit(const QString& produitId) {
    const auto before = selection_.size();
    // The texts in quantities_ and prices_ are left in place on purpose of reuse: addProduit()
    // finds them and does not reset them. An unknown id changes nothing and emits nothing.
    std::erase_if(selection_, [&](const Produit& p) { return p.id == produitId; });
    if (selection_.size() == before) return;
    emit selectionChanged();
    recalculate();
}

// ---- Entries and amounts

QString BonCommandeFormState::quantityText(const QString& produitId) const { return quantities_.value(produitId, QStringLiteral("0")); }

// The text is kept exactly as given, even when unreadable: "abc" is returned by quantityText() but
// counts as 0 in the amounts.
void BonCommandeFormState::setQuantityText(const QString& produitId, const QString& text) {
    quantities_.insert(produitId, text);
    recalculate();
}

QString BonCommandeFormState::packagingText(const QString& produitId, const QString& nom) const {
    return quantities_.value(BCFL::packagingKey(produitId, nom), QStringLiteral("0"));
}

void BonCommandeFormState::setPackagingText(const QString& produitId, const QString& nom, const QString& text) {
    // Packaging counts share the hash with the plain quantities; the longer key keeps the two
    // apart.
    quantities_.insert(BCFL::packagingKey(produitId, nom), text);
    recalculate();
}

QString BonCommandeFormState::priceText(const QString& produitId) const { return prices_.value(produitId, QStringLiteral("0")); }

void BonCommandeFormState::setPriceText(const QString& produitId, const QString& text) {
    prices_.insert(produitId, text);
    recalculate();
}

// Goes through the text form so that prices_ remains the one source of the price. In a cents
// currency 1500 is written as "15,00", which price() reads back as 1500. Negative amounts become
// 0.
void BonCommandeFormState::setPriceStored(const QString& produitId, qint64 stored) {
    setPriceText(produitId, BCFL::priceText(std::max<qint64>(0, stored), devise()));
}

qint64 BonCommandeFormState::price(const QString& produitId) const { return BCFL::priceOfText(priceText(produitId), devise()); }

// With packagings, sums count times package size and ignores the plain quantity entry. Two cartons
// of 12 and three single units give 2 × 12 + 3 = 27. Without packagings, the plain entry is the
// quantity.
qint64 BonCommandeFormState::baseQuantity(const Produit& produit) const {
    const std::vector<BCFL::Packaging> packagings = BCFL::packagingsOf(produit);
    if (packagings.empty()) return BCFL::wholeNumber(quantityText(produit.id));
    qint64 units = 0;
    for (const BCFL::Packaging& p : packagings) {
        const qint64 count = BCFL::wholeNumber(packagingText(produit.id, p.nom));
        if (count >= 1) units += count * p.size;
    }
    return units;
}

QString BonCommandeFormState::money(qint64 amount) const { return Money::moneyFormat(docdb::Value(amount), devise()); }

// Adds the missing entries with "0" and leaves existing ones alone, so it can run on every
// recalculation without losing typed text.
void BonCommandeFormState::ensureEntries(const Produit& produit) {
    if (!quantities_.contains(produit.id)) quantities_.insert(produit.id, QStringLiteral("0"));
    if (!prices_.contains(produit.id)) prices_.insert(produit.id, QStringLiteral("0"));
    for (const BCFL::Packaging& p : BCFL::packagingsOf(produit)) {
        const QString key = BCFL::packagingKey(produit.id, p.nom);
        if (!quantities_.contains(key)) quantities_.insert(key, QStringLiteral("0"));
    }
}

// Rebuilds the sum from the entries instead of adjusting it, so repeated calls are harmless. 27
// units at 1500 and an article at 0 give 40500. total_ is stored before the signal, so slots read
// the new value.
void BonCommandeFormState::recalculate() {
    qint64 sum = 0;
    for (const Produit& p : selection_) {
        ensureEntries(p);
        sum += lineAmount(p);
    }
    const bool changed = sum != total_;
    total_ = sum;
    if (changed) emit totalChanged();
}

bool BonCommandeFormState::anyLine() const {
    return std::any_of(selection_.begin(), selection_.end(), [&](const Produit& p) { return baseQuantity(p) >= 1; });
}

// ---- Summary

std::vector<BonCommandeFormState::SummaryRow> BonCommandeFormState::summaryRows() const {
    std::vector<SummaryRow> rows;
    for (const Produit& p : selection_) {
        // Stops at summaryArticles rows; othersText() accounts for the remainder, so both have to
        // use the same limit.
        if (int(rows.size()) >= summaryArticles) break;
        QStringList counted;
        for (const BCFL::Packaging& pk : BCFL::packagingsOf(p)) {
            const qint64 count = BCFL::wholeNumber(packagingText(p.id, pk.nom));
            if (count >= 1) counted << QString::number(count) + QLatin1Char(' ') + pk.nom;
        }
        // The brackets list packages with a count of at least 1 and vanish when there are none.
        // The quantity before them and the price after them are both per base unit.
        const QString list = counted.isEmpty() ? QString() : QStringLiteral(" (") + counted.join(QStringLiteral(", ")) + QLatin1Char(')');
        rows.push_back({p.nom, money(lineAmount(p)),
                        CountText::tr(QStringLiteral("po_unit_count"), baseQuantity(p)) + list + QStringLiteral(" × ") +
                            money(price(p.id))});
    }
    return rows;
}

QString BonCommandeFormState::othersText() const {
    // The size is cast to int so the subtraction can go negative: one article gives -2 and an
    // empty text, five give 2.
    const int others = int(selection_.size()) - summaryArticles;
    if (others < 1) return QString();
    return QStringLiteral("... ") + CountText::tr(QStringLiteral("and_others"), others);
}

// ---- Save

docdb::Array BonCommandeFormState::lignes() const {
    // Parses the entries anew on each call and returns an empty array when no article has a
    // quantity, which save() uses as its last check.
    docdb::Array out;
    for (const Produit& p : selection_) {
        const qint64 quantite = baseQuantity(p);
        // A skipped article has an amount of 0, so the written line totals still add up to total_.
        if (quantite < 1) continue;
        const qint64 prix = price(p.id);
        docdb::Map counts;
        for (const BCFL::Packaging& pk : BCFL::packagingsOf(p)) {
            const qint64 count = BCFL::wholeNumber(packagingText(p.id, pk.nom));
            // Packagings at 0 are left out, so the map is empty for a product ordered by plain
            // quantity.
            if (count >= 1) counts.insert(pk.nom, count);
        }
        out.emplace_back(docdb::Map{{BCFK::produit, docdb::Value(p.toJson())},
                                    {BCFK::quantite, quantite},
                                    {BCFK::prixUnitaire, prix},
                                    {BCFK::ligneTotal, quantite * prix},
                                    {BCFK::conditionnements, docdb::Value(counts)}});
    }
    return out;
}

docdb::Map BonCommandeFormState::payload() const {
    // The lines are computed now but the total is the cached one; they agree as long as
    // recalculate() ran after the last change. With no payment yet, the remaining amount equals
    // the total.
    return docdb::Map{{BCFK::fournisseur, supplier_ ? docdb::Value(supplier_->toJson()) : docdb::Value()},
                      {BCFK::boutique, docdb::Value(shop_.toEmbeddedJson())},
                      {BCFK::lignes, docdb::Value(lignes())},
                      {BCFK::total, total_},
                      {BCFK::note, note_.isEmpty() ? docdb::Value() : docdb::Value(note_)},
                      {BCFK::paiements, docdb::Value(docdb::Array())},
                      {BCFK::montantPaye, qint64(0)},
                      {BCFK::montantRestant, total_}};
}

void BonCommandeFormState::setBusy(bool on) {
    if (busy_ == on) return;
    busy_ = on;
    emit busyChanged(on);
}

QCoro::Task<void> BonCommandeFormState::save() {
    // One order per tap: a tap while the probe or the creation runs, or after the order was
    // made, does nothing.
    if (*saving_ || saved_) co_return;
    // This copy keeps the bool alive if the state is destroyed during an await. It is declared
    // before flag, so it is released after it.
    const std::shared_ptr<bool> saving = saving_;
    ScopedFlag flag(*saving);
    if (!supplier_) {
        errorToast(bcfTr(QStringLiteral("must_select_supplier")), bcfTr(QStringLiteral("supplier_required")));
        co_return;
    }
    if (selection_.empty()) {
        errorToast(bcfTr(QStringLiteral("must_add_article")), bcfTr(QStringLiteral("articles_required")));
        co_return;
    }
    QPointer<BonCommandeFormState> self(this);
    auto probing = internet_.isInternet();
    const bool online = co_await probing;
    // Checked before any member or callback is used, since the form can be closed while the probe
    // runs.
    if (!self) co_return;
    if (!online) {
        internetRequired();
        co_return;
    }
    // Entries can be edited during the probe. From here to payload() there is no further wait, so
    // total and lines describe the same entries.
    recalculate();
    if (lignes().empty()) {
        errorToast(bcfTr(QStringLiteral("add_article_with_quantity")), bcfTr(QStringLiteral("articles_required")));
        co_return;
    }
    setBusy(true);
    const BonCommandeData orders(sources_.suppliers());
    QString id;
    // The exception is kept instead of handled in the catch, so that one check of self covers both
    // outcomes before a toast is shown.
    std::exception_ptr failure;
    try {
        auto creating = orders.create(payload());
        const docdb::DocumentReference ref = co_await creating;
        id = ref.id();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        // saved_ stays false, so the user can try again with the entries intact.
        setBusy(false);
        errorToast(bcfTr(QStringLiteral("save_error")) + QStringLiteral(": ") + WriteGuardService::errorText(failure), bcfTr(QStringLiteral("error")));
        co_return;
    }
    // Set before any signal or callback goes out, so that a save() started from one of them, or
    // later, is refused.
    saved_ = true;
    setBusy(false);
    // The caller usually closes the form, and this state with it, on hearing of the order.
    const auto toast = successToast;
    // No member may be used after this call, which can end the life of the state.
    onSaved(id);
    toast(bcfTr(QStringLiteral("purchase_order_saved")), bcfTr(QStringLiteral("success")));
}
