/*
 * Holds the state of a manual stock movement being entered and saves it. The constructor turns the
 * request into products and one cell for each packaging unit. Quantity edits go through
 * setQuantity, which refuses an exit larger than the stock, and totals are derived from the
 * quantities on demand. save checks the user's right, asks for missing lot details, writes a
 * draft, then empties the form and closes the page. While saving_ is set, quantities are frozen
 * and a second save is refused.
 */
#include "stock/mouvement_form.h"

#include "catalogue/conditionnement_keys.h"
#include "catalogue/produit_keys.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/record_fields.h"
#include "orders/panier.h"
#include "session/boutique_keys.h"
#include "session/session_user_source.h"
#include "ledger/lot_keys.h"
#include "stock/mouvement.h"
#include "stock/mouvement_keys.h"
#include "stock/mouvement_write.h"

#include <QLoggingCategory>

#include <algorithm>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcMouvementForm, "dorvik.stock.mouvement_form")

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

// A failure the form explains itself: its text is shown as it stands.
struct FormError : std::runtime_error {
    // The text travels as UTF-8 and is read back the same way in save, so accents survive.
    explicit FormError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// The translated message of a failure, without its technical prefix.
QString translatedFailure(const std::exception& e) {
    // Only the application's own errors carry a translation key; any other exception gets the
    // general message, and its technical text goes to the log.
    const auto* known = dynamic_cast<const dorvik::Error*>(&e);
    return T(known && !known->translationKey().isEmpty() ? known->translationKey() : dorvik::kUnknownErrorKey);
}

}  // namespace

MouvementForm::MouvementForm(Map request, StockSources sources, Hooks hooks, QObject* parent)
    : QObject(parent), sources_(std::move(sources)), hooks_(std::move(hooks)) {
    boutique_ = request.value(QStringLiteral("boutique")).toMap();
    type_ = records::textForm(request.value(MouvementKeys::typeMouvement)).value_or(QString());
    note_ = records::textForm(request.value(QStringLiteral("note"))).value_or(QString());
    suivrePeremption_ = boutique_.value(BoutiqueKeys::suivrePeremption) == Value(true);
    for (const Value& v : request.value(QStringLiteral("articles")).toArray()) {
        if (!v.isMap()) continue;
        const Map m = v.toMap();
        // One unreadable article is logged and skipped, so it does not prevent the others from
        // being entered.
        try {
            produits_.push_back(Produit::fromJson(records::textForm(m.value(ProduitKeys::id)).value_or(QString()), m));
        } catch (const std::exception& e) {
            qCWarning(lcMouvementForm) << "article left out:" << e.what();
            continue;
        }
        const Produit& p = produits_.back();
        // Counts every unit, with or without an id, so a place number stays unique within the
        // product.
        int position = 0;
        for (const Value& u : p.conditionnements) {
            const Map item = u.isMap() ? u.toMap() : Map();
            const QString unitId = records::textForm(item.value(ConditionnementKeys::id)).value_or(QString());
            // A unit without an id is told apart by its place among the product's units.
            const QString key = p.id + QLatin1Char('|') + (unitId.isEmpty() ? QStringLiteral("#%1").arg(position) : unitId);
            // With product "p1", a unit "u2" has the key "p1|u2", and a third unit without an id
            // has "p1|#2".
            cells_.push_back({p, item, key, Panier::unitesParConditionnement(item)});
            ++position;
        }
    }
}

// Any type other than the entry text, an empty one included, is treated as an exit and checked
// against the stock.
bool MouvementForm::isEntry() const { return type_ == Mouvement::entree; }

// Expiry matters only when the shop follows it and the product follows both its stock and its
// expiry.
bool MouvementForm::tracksExpiry(const Produit& p) const { return suivrePeremption_ && p.suivreStock && p.suivrePeremption; }

// Expects a valid cell index. A unit missing from the list has quantity 0, since put stores only
// positive numbers.
qint64 MouvementForm::quantity(int cell) const {
    const QString& key = cells_[size_t(cell)].key;
    for (const auto& [k, n] : quantities_)
        if (k == key) return n;
    return 0;
}

// Counts in single units across all packagings: 2 boxes of 12 and 3 singles make 27.
qint64 MouvementForm::produitTotal(const QString& produitId) const {
    qint64 total = 0;
    for (size_t i = 0; i < cells_.size(); ++i)
        if (cells_[i].produit.id == produitId) total += quantity(int(i)) * cells_[i].unites;
    return total;
}

qint64 MouvementForm::totalUnits() const {
    qint64 total = 0;
    for (const Produit& p : produits_) total += produitTotal(p.id);
    return total;
}

int MouvementForm::selectedProductsCount() const {
    return int(std::count_if(produits_.begin(), produits_.end(), [this](const Produit& p) { return produitTotal(p.id) > 0; }));
}

// Tells whether n would take more than the stock, and shows the toast itself when it would.
// Entries are not limited.
bool MouvementForm::refusedExit(const Cell& cell, qint64 n) {
    if (isEntry()) return false;
    qint64 current = 0;
    for (const auto& [k, v] : quantities_)
        if (k == cell.key) current = v;
    // Replaces this cell's present share with the new one. With 30 in stock, 2 boxes of 12 and 3
    // singles, going to 3 boxes gives 27 - 24 + 36 = 39, which is refused; the message reports 39,
    // the product's total, not 3.
    const qint64 total = produitTotal(cell.produit.id) - current * cell.unites + n * cell.unites;
    // Taking exactly all the stock is allowed.
    if (cell.produit.stock - total >= 0) return false;
    QString text = T(QStringLiteral("insufficient_stock"));
    text.replace(QStringLiteral("{product}"), cell.produit.nom)
        .replace(QStringLiteral("{available}"), QString::number(cell.produit.stock))
        .replace(QStringLiteral("{requested}"), QString::number(total));
    hooks_.errorToast(T(QStringLiteral("stock_error")), text);
    return true;
}

// Does no checks of its own; setQuantity has to make them first. A quantity of 0 removes the
// entry.
void MouvementForm::put(const Cell& cell, qint64 n) {
    std::erase_if(quantities_, [&](const auto& e) { return e.first == cell.key; });
    if (n > 0) quantities_.emplace_back(cell.key, n);  // a changed unit moves to the end
    emit changed();
}

// False means that nothing changed and no signal was sent.
bool MouvementForm::setQuantity(int cell, qint64 n) {
    if (saving_ || n < 0 || cell < 0 || size_t(cell) >= cells_.size()) return false;
    const Cell& c = cells_[size_t(cell)];
    if (refusedExit(c, n)) return false;
    put(c, n);
    return true;
}

void MouvementForm::plus(int cell) {
    if (saving_) return;
    setQuantity(cell, quantity(cell) + 1);
}

void MouvementForm::minus(int cell) {
    if (saving_) return;
    const qint64 q = quantity(cell);
    if (q == 0) return;
    setQuantity(cell, q - 1);
}

QCoro::Task<void> MouvementForm::typeQuantity(int cell) {
    if (saving_ || !hooks_.keyPad) co_return;
    QCoro::Task<qint64> pad = hooks_.keyPad(T(QStringLiteral("enter_quantity")));
    const qint64 n = co_await pad;
    // The form may have started saving or been emptied while the key pad was open; setQuantity
    // checks both the flag and the index again.
    setQuantity(cell, n);
}

// A product is listed when some of it is selected and its expiry date is absent or blank. A
// missing lot number alone does not matter.
std::vector<Produit> MouvementForm::produitsNeedingLots() const {
    std::vector<Produit> out;
    if (!suivrePeremption_) return out;
    for (const Produit& p : produits_) {
        if (!tracksExpiry(p) || produitTotal(p.id) <= 0) continue;
        const auto lot = lotInfo(p.id);
        if (!lot || lot->datePeremption.trimmed().isEmpty()) out.push_back(p);
    }
    return out;
}

void MouvementForm::setLotInfo(const QString& produitId, const QString& numeroLot, const QDate& datePeremption) {
    // Kept per product, so all its packagings share one lot, and a second call replaces the first.
    // An invalid date gives an empty text, which still counts as missing.
    lots_[produitId] = LotInfo{numeroLot, datePeremption.toString(Qt::ISODate)};
    emit changed();
}

std::optional<MouvementForm::LotInfo> MouvementForm::lotInfo(const QString& produitId) const {
    const auto it = lots_.find(produitId);
    if (it == lots_.end()) return std::nullopt;
    return it->second;
}

bool MouvementForm::showsLotHint(int cell) const {
    const Cell& c = cells_[size_t(cell)];
    return needsLotInfo() && quantity(cell) > 0 && !c.produit.id.isEmpty() && tracksExpiry(c.produit);
}

std::optional<QString> MouvementForm::lotHint(int cell) const {
    const auto lot = lotInfo(cells_[size_t(cell)].produit.id);
    if (!lot || lot->datePeremption.isEmpty()) return std::nullopt;
    // The expiry date is enough for a hint; a blank lot number is replaced by the standard "no
    // lot" text.
    const QString numero = lot->numeroLot.trimmed().isEmpty() ? LotKeys::sansLot : lot->numeroLot;
    return numero + QStringLiteral(" · ") + lot->datePeremption;
}

bool MouvementForm::canAskToSave() {
    if (!saving_ && hasSelection()) return true;
    hooks_.errorToast(T(QStringLiteral("no_stock_modified")), T(QStringLiteral("must_modify_stock")));
    return false;
}

// Merges a product's packagings into one line counted in single units, in the order of the
// request, and leaves out products with nothing selected. Lot details are attached only where they
// were entered.
MouvementDraft MouvementForm::draft() const {
    MouvementDraft d{boutique_, type_, note_, {}};
    for (const Produit& p : produits_) {
        const qint64 total = produitTotal(p.id);
        if (total <= 0) continue;
        std::optional<MouvementDraft::Lot> lot;
        if (const auto info = lotInfo(p.id)) lot = MouvementDraft::Lot{info->numeroLot, info->datePeremption};
        d.lignes.push_back({p, total, lot});
    }
    return d;
}

// Uses the same conversion that save tests, so the lines shown here and the check made there
// agree.
Array MouvementForm::buildLignes() const { return MouvementWrite::storedLines(draft()); }

QCoro::Task<bool> MouvementForm::save() {
    if (saving_) co_return false;
    // The category tools open this form too: the right is checked here, not by the screens.
    const std::optional<Utilisateur> user = sources_.session.user();
    if (!user || !user->can(UserAction::ajouterModifierMouvements, sources_.session.roles())) {
        hooks_.errorToast(T(QStringLiteral("error")), T(QStringLiteral("access_denied")));
        co_return false;
    }
    if (needsLotInfo()) {
        const std::vector<Produit> missing = produitsNeedingLots();
        if (!missing.empty()) {
            if (!hooks_.lotSheet) co_return false;
            QCoro::Task<bool> sheet = hooks_.lotSheet(missing);
            const bool confirmed = co_await sheet;
            // Confirming the sheet is not enough: the list is worked out again, and a date still
            // missing stops the save with the entries kept.
            if (!confirmed || !produitsNeedingLots().empty()) co_return false;
        }
    }
    // Set before the write is awaited, so the quantities cannot change under it; the signal lets
    // the view show the new state.
    saving_ = true;
    emit changed();
    bool saved = false;
    try {
        MouvementDraft d = draft();
        // Thrown inside the try so that an empty movement ends like other failures, with a toast
        // and the flag cleared.
        if (MouvementWrite::storedLines(d).empty()) throw FormError(T(QStringLiteral("no_movement_line")));
        QCoro::Task<void> write = performSave(std::move(d));
        co_await write;
        saved = true;
    } catch (const FormError& e) {
        hooks_.errorToast(T(QStringLiteral("error")), T(QStringLiteral("error_saving")) + QStringLiteral(": ") + QString::fromStdString(e.what()));
    } catch (const std::exception& e) {
        qCWarning(lcMouvementForm) << "movement not saved:" << e.what();
        hooks_.errorToast(T(QStringLiteral("error")), T(QStringLiteral("error_saving")) + QStringLiteral(": ") +
                                                          translatedFailure(e));
    }
    // Reached after success and after a caught failure alike, so the form can be used again.
    saving_ = false;
    // Only a successful save empties the form; after a failure everything stays for another try.
    if (saved) {
        produits_.clear();
        cells_.clear();
        quantities_.clear();
        lots_.clear();
    }
    emit changed();
    // Comes last, once listeners have been told of the emptied form.
    if (saved) hooks_.closePage();
    co_return saved;
}

QCoro::Task<void> MouvementForm::performSave(MouvementDraft d) {
    QCoro::Task<bool> write =
        MouvementWrite::write(std::move(d), sources_.db, sources_.guard, sources_.clock,
                              LedgerCommitter(sources_.guard, hooks_.commitBatch));
    const bool committed = co_await write;
    // A refused commit comes back as false, not as an exception; it is turned into one here so
    // that save has a single failure path.
    if (!committed) throw FormError(T(QStringLiteral("stock_batch_failed")));
}
