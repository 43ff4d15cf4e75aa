/*
 * Holds the choices of a stock transfer as the user makes them over three steps, and ends by
 * handing them over as one pending transfer. Construction sets up the product list and starts a
 * background load, which brings the shops and then the categories through two callbacks. Setters
 * store a value, rebuild the product query when it depends on that value, and emit changed();
 * edits to the lines emit linesChanged() first. A line starts with toggle(), which only removes or
 * answers what comes next, and gets its quantity through addLine() or editLine(). create()
 * assembles the map from these fields and calls TransfertBoutiqueService with busy_ raised.
 */
#include "stock_control/transfert_create_wizard_state.h"

#include "foundation/count_text.h"
#include "catalogue/produit_keys.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "session/session_user_source.h"
#include "stock/stock_error.h"
#include "stock/transfert_boutique_keys.h"
#include "stock_control/transfert_boutique_service.h"
#include "stock_control/transfert_errors.h"

#include <QLoggingCategory>
#include <QPointer>

namespace {
Q_LOGGING_CATEGORY(lcTransfertWizard, "dorvik.stock_control.wizard")

namespace TWK = TransfertBoutiqueKeys;

// What a person reads of a failure: a stock refusal's text as it stands, another error's
// translated key, never the technical detail.
QString transfertWizardFailureText(const std::exception& e) {
    if (dynamic_cast<const StockError*>(&e)) return QString::fromUtf8(e.what());
    if (const auto* d = dynamic_cast<const dorvik::Error*>(&e)) return AppTranslations::tr(d->translationKey());
    return AppTranslations::tr(dorvik::kUnknownErrorKey);
}

// Only the product's name is served, as shown text and as accessible text; other roles get an
// invalid QVariant.
QVariant transfertWizardRow(const docdb::DocumentSnapshot& doc, int role) {
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return doc.data().value(ProduitKeys::nom).toString();
    return {};
}

// Unreadable, negative or missing stock reads 0, as the record reads it: none of them is offered.
bool transfertWizardInStock(const docdb::DocumentSnapshot& doc) {
    try {
        return Produit::fromJson(doc.id(), doc.data()).stock > 0;
    } catch (const std::exception&) {
        return false;
    }
}

// Takes its arguments by value because the coroutine outlives the call that started it. The wizard
// may be destroyed during either read, and the callbacks use their pointer unchecked, so self is
// tested here before each of them.
QCoro::Task<void> transfertWizardLoad(QPointer<TransfertCreateWizardState> self, StockControlSources s, QString sourceId,
                                      std::function<void(std::vector<Boutique>, QString)> shopsIn,
                                      std::function<void(std::vector<Categorie>)> categoriesIn) {
    std::vector<Boutique> shops;
    QString failure;
    try {
        const std::optional<Utilisateur> user = s.session.user();
        // Thrown into this function's own catch, so a missing user ends as a message in the wizard
        // like a failed read.
        if (!user) throw dorvik::Error(QStringLiteral("permission-denied"), TransfertErrors::accessDenied);
        auto reading = getQueryOfflineSafe(s.guard, Boutique::get(s.db, *user));
        const docdb::QuerySnapshot snap = co_await reading;
        for (const docdb::DocumentSnapshot& doc : snap.docs()) {
            if (doc.id() == sourceId) continue;
            // Each document has its own try, so one unreadable shop is left out and the others are
            // still offered.
            try {
                shops.push_back(Boutique::fromJson(doc.id(), doc.data()));
            } catch (const std::exception& e) {
                qCWarning(lcTransfertWizard) << "shop left out" << doc.id() << e.what();
            }
        }
    } catch (const std::exception& e) {
        // Told, not left spinning.
        qCWarning(lcTransfertWizard) << "the enterprise's shops could not be read:" << e.what();
        failure = transfertWizardFailureText(e);
    }
    if (!self) co_return;
    // Called after a failure too, with the failure's text, since this call is what ends the
    // loading state. It comes before the categories are read, so a destination can be chosen
    // without waiting for them.
    shopsIn(std::move(shops), failure);

    std::vector<Categorie> categories;
    try {
        auto reading = getQueryOfflineSafe(s.guard, Categorie::get(s.db, sourceId));
        const docdb::QuerySnapshot snap = co_await reading;
        for (const docdb::DocumentSnapshot& doc : snap.docs()) {
            try {
                categories.push_back(Categorie::fromJson(doc.id(), doc.data()));
            } catch (const std::exception& e) {
                qCWarning(lcTransfertWizard) << "category left out" << doc.id() << e.what();
            }
        }
    } catch (const std::exception& e) {
        // Only logged: the wizard works without categories, so an empty list is delivered and the
        // filter has nothing to offer.
        qCWarning(lcTransfertWizard) << "the source's categories could not be read:" << e.what();
    }
    if (self) categoriesIn(std::move(categories));
}
}  // namespace

TransfertCreateWizardState::TransfertCreateWizardState(StockControlSources sources, Boutique source, QObject* parent)
    : QObject(parent), s_(std::move(sources)), source_(std::move(source)) {
    produits_ = std::make_unique<QueryListModel>(produitsQuery(), transfertWizardRow);
    // produitsQuery() passes no stock condition, so products out of stock are dropped here, on the
    // documents read.
    produits_->setLocalTest(transfertWizardInStock);
    QPointer<TransfertCreateWizardState> self(this);
    // A QCoro task runs at once up to its first suspension. With no signed-in user, the shops
    // callback therefore runs inside this constructor, before anyone can connect to changed(), so
    // a view must also read the state once after construction.
    runInBackground(transfertWizardLoad(
                        self, s_, source_.id,
                        [self](std::vector<Boutique> shops, QString failure) {
                            self->shops_ = std::move(shops);
                            self->loadError_ = std::move(failure);
                            self->shopsLoaded_ = true;
                            emit self->changed();
                        },
                        [self](std::vector<Categorie> categories) {
                            self->categories_ = std::move(categories);
                            emit self->changed();
                        }),
                    logBackgroundFailure(QStringLiteral("transfer wizard load")));
}

// Defined here because the header only forward-declares QueryListModel, and unique_ptr needs the
// complete type to delete it.
TransfertCreateWizardState::~TransfertCreateWizardState() = default;

bool TransfertCreateWizardState::canProceedFromStep(int step) const {
    switch (step) {
    case boutiqueStep: return destination_.has_value();
    case produitsStep: return !lignes_.empty();
    case finalisationStep: return true;
    default: return false;
    }
}

// The last step needs its own bound because its condition always holds; without it step_ would
// reach 3, a step that has no name and no condition.
void TransfertCreateWizardState::nextStep() {
    // Never past a step whose condition fails, whatever pressed the button.
    if (step_ >= finalisationStep || !canProceed()) return;
    ++step_;
    emit changed();
}

void TransfertCreateWizardState::previousStep() {
    // create() never suspends, so busy_ can only be met by a slot of the changed() it emits; this
    // keeps such a slot from moving the step during the creation.
    if (step_ <= boutiqueStep || busy_) return;
    --step_;
    emit changed();
}

QString TransfertCreateWizardState::stepName(int step) {
    switch (step) {
    case boutiqueStep: return AppTranslations::tr(QStringLiteral("transfer_wizard_step_shop"));
    case produitsStep: return AppTranslations::tr(QStringLiteral("transfer_wizard_step_products"));
    case finalisationStep: return AppTranslations::tr(QStringLiteral("transfer_wizard_step_finalise"));
    default: return {};
    }
}

QString TransfertCreateWizardState::shopsMessage() const {
    if (!shopsLoaded_ || !shops_.empty()) return {};
    return loadError_.isEmpty() ? noOtherShop : loadError_;
}

// An id not among the shops read is ignored and the previous choice stays. The lines are kept when
// the destination changes, as they depend on the source only.
void TransfertCreateWizardState::chooseDestination(const QString& boutiqueId) {
    for (const Boutique& b : shops_)
        if (b.id == boutiqueId) {
            if (destination_ && destination_->id == boutiqueId) return;
            destination_ = b;
            emit changed();
            return;
        }
}

// The id is looked up in categories_, so one given before the categories are in counts as no
// filter.
void TransfertCreateWizardState::setCategoryFilter(const std::optional<QString>& categorieId) {
    std::optional<QString> next;
    if (categorieId)
        for (const Categorie& c : categories_)
            if (c.id == *categorieId) next = c.id;
    if (next == categorie_) return;
    categorie_ = std::move(next);
    produits_->setQuery(produitsQuery());
    emit changed();
}

void TransfertCreateWizardState::setSearch(const QString& text) {
    if (text == search_) return;
    // Kept as typed, so the field can show it unchanged; only the query trims it.
    search_ = text;
    produits_->setQuery(produitsQuery());
    emit changed();
}

// Reads search_ and categorie_ as they stand, so a setter must store its new value before calling
// this.
docdb::Query TransfertCreateWizardState::produitsQuery() const {
    // The stored prefixes are lower case; the catalogue folds the text itself.
    return Produit::paginate(s_.db, s_.clock, source_.id, search_.trimmed(), categorie_);
}

std::optional<Produit> TransfertCreateWizardState::produitAt(int row) const {
    if (row < 0 || row >= produits_->rowCount()) return std::nullopt;
    const docdb::DocumentSnapshot& doc = produits_->document(row);
    try {
        return Produit::fromJson(doc.id(), doc.data());
    } catch (const std::exception& e) {
        qCWarning(lcTransfertWizard) << "product unreadable" << doc.id() << e.what();
        return std::nullopt;
    }
}

// addLine() keeps one line per product, so the first match is the only one.
int TransfertCreateWizardState::indexOf(const QString& produitId) const {
    for (size_t i = 0; i < lignes_.size(); ++i)
        if (lignes_[i].toMap().value(TWK::ligneId).toString() == produitId) return int(i);
    return -1;
}

std::optional<qint64> TransfertCreateWizardState::quantityOf(const QString& produitId) const {
    const int i = indexOf(produitId);
    if (i < 0) return std::nullopt;
    return lignes_[size_t(i)].toMap().value(TWK::ligneQuantite).toInt();
}

QString TransfertCreateWizardState::countText() const {
    const int n = lineCount();
    return CountText::tr(QStringLiteral("transfer_selected_count"), n);
}

// Removal is tested before the limit, so a full transfer can still lose a line: with 80 lines, a
// chosen product gives removed and another gives full. Nothing is added here; after askQuantity
// the caller has to call addLine().
TransfertCreateWizardState::Toggle TransfertCreateWizardState::toggle(const Produit& produit) {
    if (indexOf(produit.id) >= 0) {
        removeLine(produit.id);
        return Toggle::removed;
    }
    return lineCount() >= TransfertBoutiqueService::kMaxProduits ? Toggle::full : Toggle::askQuantity;
}

// " 12 " gives 12, while "", "abc", "2.5" or a number too large for qint64 give 1. "0" and "-3"
// are whole numbers and come back as they are, to be refused by checkQuantity().
qint64 TransfertCreateWizardState::parseQuantity(const QString& text) {
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? n : 1;
}

TransfertCreateWizardState::Outcome TransfertCreateWizardState::checkQuantity(const Produit& produit, qint64 quantite) const {
    // With a stock of 5, quantities 1 to 5 pass and 0 or 6 are refused; with no stock, nothing
    // passes. The stock is that of the product passed in, not of the copy kept in the line.
    if (quantite < 1 || quantite > produit.stock) return {invalidQuantity};
    return {};
}

TransfertCreateWizardState::Outcome TransfertCreateWizardState::addLine(const Produit& produit, const QString& quantityText) {
    // addLine() and editLine() hand over to each other on opposite answers of indexOf(), with
    // lignes_ untouched in between, so they cannot loop.
    if (indexOf(produit.id) >= 0) return editLine(produit, quantityText);
    // Checked again although toggle() answers full, because this can be called without it.
    if (lineCount() >= TransfertBoutiqueService::kMaxProduits) return {tooManyProducts};
    const qint64 quantite = parseQuantity(quantityText);
    if (Outcome o = checkQuantity(produit, quantite); !o.ok()) return o;
    lignes_.push_back(docdb::Value(docdb::Map{{TWK::ligneId, produit.id},
                                              {TWK::ligneProduit, docdb::Value(produit.toJson())},
                                              {TWK::ligneQuantite, quantite}}));
    // Emitted once lignes_ is complete, so slots read the new line.
    emit linesChanged();
    emit changed();
    return {};
}

TransfertCreateWizardState::Outcome TransfertCreateWizardState::editLine(const Produit& produit, const QString& quantityText) {
    const int i = indexOf(produit.id);
    if (i < 0) return addLine(produit, quantityText);
    const qint64 quantite = parseQuantity(quantityText);
    if (Outcome o = checkQuantity(produit, quantite); !o.ok()) return o;
    // The map is a copy, so it must be written back; using the same index keeps the line's place
    // in the order chosen.
    docdb::Map ligne = lignes_[size_t(i)].toMap();
    ligne.insert(TWK::ligneQuantite, quantite);
    lignes_[size_t(i)] = docdb::Value(std::move(ligne));
    emit linesChanged();
    emit changed();
    return {};
}

void TransfertCreateWizardState::removeLine(const QString& produitId) {
    const int i = indexOf(produitId);
    if (i < 0) return;
    lignes_.erase(lignes_.begin() + i);
    emit linesChanged();
    emit changed();
}

void TransfertCreateWizardState::setNote(const QString& note) {
    if (note == note_) return;
    note_ = note;
    emit changed();
}

TransfertCreateWizardState::Outcome TransfertCreateWizardState::create() {
    // Returns before touching busy_, so a second call made from a slot of changed() cannot clear
    // the flag of the creation under way.
    if (busy_ || !destination_ || lignes_.empty()) return {creationFailed};
    busy_ = true;
    emit changed();
    Outcome out;
    QString id;
    try {
        const docdb::Map data{{TWK::boutiqueSrc, docdb::Value(source_.toJson())},
                              {TWK::boutiqueDest, docdb::Value(destination_->toJson())},
                              {TWK::lignes, docdb::Value(lignes_)},
                              {TWK::status, TWK::enAttente},
                              {TWK::note, note_.isEmpty() ? docdb::Value() : docdb::Value(note_)}};
        // The id is known without waiting for the network, so the catch below sees only what fails
        // during this call, not a write that fails later.
        id = TransfertBoutiqueService(s_).create(data).id();
    } catch (const std::exception& e) {
        qCWarning(lcTransfertWizard) << "transfer not created:" << e.what();
        out.error = creationFailed + transfertWizardFailureText(e);
    }
    // Reached on success and on failure alike, and before created(), so its listeners find the
    // wizard idle.
    busy_ = false;
    emit changed();
    if (out.ok()) emit created(id);
    return out;
}
