/*
 * Drives a stock transfer step by step: load() fills the warehouses and proposes a route, the page
 * then edits route, selection and quantities, and goNext() checks the current step before moving
 * on or, on the last one, committing through submit(). The stock in available_ is read at the
 * source as the Products step is left, and the quantity edits are bounded by it, so after a route
 * change it describes the old source until that step is passed again. The coroutines hold a
 * QPointer to this object and test it before touching members after a wait, because the object may
 * be destroyed meanwhile.
 */
#include "stock/entrepot_transfer_state.h"

#include "foundation/app_translations.h"
#include "session/session_user_source.h"
#include "stock/entrepot_stock_service.h"
#include "stock/entrepot_figures.h"

#include <QPointer>

#include <algorithm>

// The prefix keeps the two kinds apart: a warehouse whose id is "rayon" gives "entrepot:rayon" and
// never equals the shop floor. The name takes no part, so two picks of one warehouse match even
// when their names differ.
QString LocationPick::key() const {
    if (isRayon()) return EmplacementStock::rayonType;
    return QStringLiteral("entrepot:") + emplacement_.entrepotId.value_or(QString());
}

QString LocationPick::label() const {
    if (isRayon()) return AppTranslations::tr(QStringLiteral("location_rayon"));
    return emplacement_.entrepotNom.value_or(QString());
}

QString LocationPick::subtitle(const Boutique& shop) const {
    return isRayon() ? shop.nom : AppTranslations::tr(QStringLiteral("location_entrepot"));
}

EntrepotTransferState::EntrepotTransferState(StockSources sources, Boutique shop, std::optional<Entrepot> given,
                                             QObject* parent)
    : QObject(parent), sources_(std::move(sources)), shop_(std::move(shop)), given_(std::move(given)) {}

bool EntrepotTransferState::allowed() const { return EntrepotRights::canTransfer(sources_.session); }

QCoro::Task<void> EntrepotTransferState::load() {
    QPointer<EntrepotTransferState> self(this);
    const std::optional<Utilisateur> user = sources_.session.user();
    std::vector<Entrepot> found;
    bool failed = false;
    try {
        if (user) {
            auto fetch = Entrepot::fetchForBoutique(*user, shop_.id, sources_.db);
            found = co_await fetch;
        }
    } catch (const std::exception&) {
        failed = true;
    }
    if (!self) co_return;
    // A failed read is treated like an empty list: loading still ends, and a given warehouse can
    // still be used.
    if (failed) found.clear();
    // With W3 given and W1, W2 fetched, the list becomes W3, W1, W2. A given warehouse that was
    // fetched keeps its place and is not doubled.
    if (given_ && std::none_of(found.begin(), found.end(), [&](const Entrepot& e) { return e.id == given_->id; }))
        found.insert(found.begin(), *given_);
    entrepots_ = std::move(found);
    loading_ = false;
    if (!entrepots_.empty()) applyDefaultRoute();
    emit changed();
}

// With several warehouses and none given, the source stays unset, so routeValid() is false until
// the user chooses one.
void EntrepotTransferState::applyDefaultRoute() {
    destination_ = LocationPick::rayon();
    if (given_) source_ = LocationPick::of(*given_);
    else if (entrepots_.size() == 1) source_ = LocationPick::of(entrepots_.front());
}

std::optional<LocationPick> EntrepotTransferState::firstWarehouse() const {
    if (entrepots_.empty()) return std::nullopt;
    return LocationPick::of(entrepots_.front());
}

QList<EntrepotTransferState::Preset> EntrepotTransferState::presets() const {
    QList<Preset> out{Preset::EntrepotToRayon, Preset::RayonToEntrepot};
    if (entrepots_.size() > 1) out << Preset::EntrepotToEntrepot;
    return out;
}

void EntrepotTransferState::applyPreset(Preset preset) {
    // Picks the warehouse for one end: the sole one there is, else the one already at that end,
    // else the first of the list. It gives nothing when there are no warehouses, which leaves the
    // end unset and the route invalid.
    const auto warehouseEnd = [this](const std::optional<LocationPick>& current) -> std::optional<LocationPick> {
        if (entrepots_.size() == 1) return LocationPick::of(entrepots_.front());
        if (current && !current->isRayon()) return current;
        return firstWarehouse();
    };
    switch (preset) {
    case Preset::EntrepotToRayon:
        source_ = warehouseEnd(source_);
        destination_ = LocationPick::rayon();
        break;
    case Preset::RayonToEntrepot:
        // Looks at the destination as it stood: if that was the shop floor, the first warehouse is
        // taken, whichever warehouse the source held.
        destination_ = warehouseEnd(destination_);
        source_ = LocationPick::rayon();
        break;
    case Preset::EntrepotToEntrepot:
        if (entrepots_.size() < 2) return;
        source_ = LocationPick::of(entrepots_[0]);
        destination_ = LocationPick::of(entrepots_[1]);
        break;
    }
    emit changed();
}

std::vector<LocationPick> EntrepotTransferState::locations() const {
    std::vector<LocationPick> out{LocationPick::rayon()};
    for (const Entrepot& e : entrepots_) out.push_back(LocationPick::of(e));
    return out;
}

// With warehouses A and B, source A and the shop floor as destination, the source list shows the
// shop floor disabled, A checked and B free.
std::vector<EntrepotTransferState::LocationEntry> EntrepotTransferState::locationEntries(bool forSource) const {
    const std::optional<LocationPick>& mine = forSource ? source_ : destination_;
    const std::optional<LocationPick>& other = forSource ? destination_ : source_;
    std::vector<LocationEntry> out;
    for (const LocationPick& l : locations())
        out.push_back({l, mine && mine->sameAs(l), other && other->sameAs(l)});
    return out;
}

bool EntrepotTransferState::pick(bool forSource, const LocationPick& location) {
    const std::optional<LocationPick>& other = forSource ? destination_ : source_;
    // Refusing the other end's location keeps the two ends different, so two picked ends always
    // form a valid route.
    if (other && other->sameAs(location)) return false;
    (forSource ? source_ : destination_) = location;
    emit changed();
    return true;
}

void EntrepotTransferState::swap() {
    if (!canSwap()) return;
    std::swap(source_, destination_);
    emit changed();
}

bool EntrepotTransferState::routeValid() const { return source_ && destination_ && !source_->sameAs(*destination_); }

void EntrepotTransferState::setSelection(std::vector<Produit> selection) {
    // Must run before the move on the next line, which takes the products out of the parameter.
    quantities_.enter(selection);
    selection_ = std::move(selection);
    emit changed();
}

// None means the stock was not read yet, which a plain value() could not tell from a stock of 0.
std::optional<qint64> EntrepotTransferState::available(const QString& id) const {
    if (!available_.contains(id)) return std::nullopt;
    return available_.value(id);
}

// Stores the default it shows, so later reads of the quantity agree with the text, but does not
// emit changed().
QString EntrepotTransferState::quantityText(const QString& id) {
    if (!quantities_.has(id)) quantities_.set(id, qint64(available_.value(id) >= 1 ? 1 : 0));
    return quantities_.text(id);
}

void EntrepotTransferState::minus(const QString& id) {
    const qint64 q = quantities_.value(id);
    // Stops at 1; setting a product to 0 takes typing.
    if (q <= 1) return;
    quantities_.set(id, q - 1);
    emit changed();
}

void EntrepotTransferState::plus(const QString& id) {
    const qint64 q = quantities_.value(id);
    // A product whose stock was not read counts as having 0 here, so its quantity cannot be
    // raised.
    if (q >= available_.value(id)) return;
    quantities_.set(id, q + 1);
    emit changed();
}

void EntrepotTransferState::typed(const QString& id, const QString& text) {
    // The text is stored as typed and replaced only when it exceeds the stock: with 8 available,
    // "12" becomes "8", while an emptied field stays empty and counts as 0.
    quantities_.set(id, text);
    const qint64 stock = available_.value(id);
    if (quantities_.value(id) > stock) quantities_.set(id, stock);
    emit changed();
}

void EntrepotTransferState::keypadResult(const QString& id, qint64 value) {
    if (value < 1) return;
    quantities_.set(id, qMin(value, available_.value(id)));
    emit changed();
}

// Reads the stock one product at a time and adjusts each quantity as its answer arrives. Without a
// source there is nothing to read, which counts as success. A failed read stops the loop, leaving
// only the products read so far in available_.
QCoro::Task<bool> EntrepotTransferState::loadStockForProducts() {
    if (!source_) co_return true;
    QPointer<EntrepotTransferState> self(this);
    available_.clear();
    // Local copies, because the route or the selection can change while a read is awaited, and
    // replacing selection_ would invalidate the loop's iterators.
    const QString boutiqueId = shop_.id;
    const EmplacementStock source = source_->emplacement();
    const std::vector<Produit> selection = selection_;
    for (const Produit& p : selection) {
        qint64 stock = 0;
        try {
            auto read = EntrepotStockService::qtyAtEmplacement(boutiqueId, source, p.id, sources_.db, sources_.guard);
            stock = co_await read;
        } catch (const std::exception&) {
            co_return false;
        }
        if (!self) co_return false;
        available_.insert(p.id, stock);
        // With a stock of 5, a quantity of 0 becomes 1, 9 becomes 5 and 3 stays; with no stock it
        // becomes 0, so the product is left out of the transfer.
        const qint64 q = quantities_.value(p.id);
        if (stock <= 0) quantities_.set(p.id, qint64(0));
        else if (q < 1) quantities_.set(p.id, qint64(1));
        else if (q > stock) quantities_.set(p.id, stock);
    }
    emit changed();
    co_return true;
}

std::optional<QString> EntrepotTransferState::quantityValidationError() const {
    for (const Produit& p : selection_) {
        const qint64 q = quantities_.value(p.id);
        const qint64 stock = available_.value(p.id);
        // The test for at least 1 matters when a stock is negative: 0 is more than -2, yet a
        // product that is not moved must not raise an error.
        if (q >= 1 && q > stock)
            return AppTranslations::tr(QStringLiteral("insufficient_stock"))
                .replace(QStringLiteral("{product}"), p.nom)
                .replace(QStringLiteral("{available}"), QString::number(stock))
                .replace(QStringLiteral("{requested}"), QString::number(q));
    }
    return std::nullopt;
}

qint64 EntrepotTransferState::totalQuantity() const {
    qint64 sum = 0;
    for (const Produit& p : selection_) sum += quantities_.value(p.id);
    return sum;
}

// Uses the same threshold of 1 as WizardQuantities::lines(), so the summary lists the products
// that submit() sends.
std::vector<Produit> EntrepotTransferState::movedProducts() const {
    std::vector<Produit> out;
    for (const Produit& p : selection_)
        if (quantities_.value(p.id) >= 1) out.push_back(p);
    return out;
}

bool EntrepotTransferState::canGoNext() const {
    switch (step_) {
    case Route: return routeValid();
    case Products: return !selection_.empty();
    case Quantities:
        // One product within its stock is enough, since the others may stay at 0. A product above
        // its stock beside it is caught by submit().
        return std::any_of(selection_.begin(), selection_.end(), [this](const Produit& p) {
            const qint64 q = quantities_.value(p.id);
            return q >= 1 && q <= available_.value(p.id);
        });
    default: return true;
    }
}

QCoro::Task<WizardReply> EntrepotTransferState::goNext(QString note) {
    if (submitting_) co_return WizardReply{};
    if (!canGoNext()) {
        if (step_ == Route)
            co_return WizardReply{false, WizardToasts::error(AppTranslations::tr(QStringLiteral("transfer_route_invalid")))};
        if (step_ == Quantities)
            if (const auto message = quantityValidationError()) co_return WizardReply{false, WizardToasts::error(*message)};
        co_return WizardReply{false, WizardToasts::emptySelection()};
    }
    if (step_ == Confirm) {
        auto commit = submit(note);
        co_return co_await commit;
    }
    if (step_ == Products) {
        // The stock has to be known before the Quantities step opens, so the step advances only
        // after a complete read.
        QPointer<EntrepotTransferState> self(this);
        auto read = loadStockForProducts();
        const bool ok = co_await read;
        if (!self || !ok) co_return WizardReply{};
    }
    ++step_;
    emit changed();
    co_return WizardReply{};
}

bool EntrepotTransferState::goBack() {
    if (submitting_) return false;
    // The first step is left as it is: true tells the caller to close the wizard.
    if (step_ == Route) return true;
    --step_;
    emit changed();
    return false;
}

// Everything that can be refused locally is checked before submitting_ is set, so those early
// replies leave the wizard usable.
QCoro::Task<WizardReply> EntrepotTransferState::submit(QString note) {
    if (!source_ || !destination_ || submitting_) co_return WizardReply{};
    const docdb::Array lines = quantities_.lines(selection_);
    if (lines.empty()) co_return WizardReply{false, WizardToasts::emptySelection()};
    if (const auto message = quantityValidationError()) co_return WizardReply{false, WizardToasts::error(*message)};
    const std::optional<Utilisateur> user = sources_.session.user();
    if (!user) co_return WizardReply{false, WizardToasts::error(AppTranslations::tr(QStringLiteral("access_denied")))};
    const QString trimmed = note.trimmed();
    const std::optional<QString> kept = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    QPointer<EntrepotTransferState> self(this);
    // Set before the first wait, so that a second call during the commit returns at once and
    // cannot send the transfer twice; goBack() is blocked by it too.
    submitting_ = true;
    emit changed();
    std::optional<QString> failure;
    try {
        auto commit = EntrepotStockService::commitTransfert(sources_, *user, shop_, destination_->emplacement(), lines, kept,
                                                            source_->emplacement());
        co_await commit;
    } catch (const std::exception& e) {
        // Only the text is kept here; the members are touched after the check that this object
        // still exists.
        failure = warehouseFailureText(e);
    }
    if (!self) co_return WizardReply{};
    if (failure) {
        // Released on failure only, so the user can try again. After a success it stays set, and a
        // further goNext() does nothing while the wizard closes.
        submitting_ = false;
        emit changed();
        co_return WizardReply{false, WizardToasts::error(*failure)};
    }
    co_return WizardReply{true, WizardToasts::success(QStringLiteral("transfer_location_success"))};
}
