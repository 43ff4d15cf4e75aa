/*
 * Feeds a shop's property list with filters, a search and occupancy figures for its buildings.
 * query picks the documents to ask for, passes narrows them locally, and card turns each one into
 * the values that are drawn. A filter change therefore either sends a new query or just retests
 * the documents at hand. Beside the list, followOccupancy keeps a subscription whose latest result
 * card reads for buildings. text_ is what was typed and term_ what is being searched, and only
 * applySearch moves one to the other.
 */
#include "real_estate/immo_biens_state.h"

#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/firestore_index_debug.h"
#include "foundation/local_keys.h"
#include "foundation/money.h"
#include "foundation/query_list_model.h"
#include "foundation/view_mode_store.h"
#include "real_estate/immo_immeuble_form_state.h"
#include "real_estate/immo_shown_label.h"
#include "real_estate/immo_permissions.h"
#include "roles/user_action.h"

#include <algorithm>

namespace {
// Shared by the list's and the occupancy's error logging.
const QString ibsLabel = QStringLiteral("BiensImmobiliers");

// A document that does not read as a property is left out rather than drawn half.
std::optional<BienImmobilier> ibsRead(const docdb::DocumentSnapshot& doc) {
    try {
        return BienImmobilier::fromJson(doc.id(), doc.data());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
}  // namespace

// query and followOccupancy depend on the shop and the filter, so both members are set before the
// body runs. The list and the subscription are given callbacks that use this object.
ImmoBiensState::ImmoBiensState(ImmoSources sources, platform::KeyValueStore& store, Boutique shop, FiltreBiensType filtre, QObject* parent)
    : QObject(parent), sources_(std::move(sources)), store_(store), shop_(std::move(shop)), filtre_(filtre) {
    tableView_ = ViewModeStore::isTable(store_, LocalKeys::viewTypeImmoBiens);
    list_ = std::make_unique<QueryListModel>(query(), [this](const docdb::DocumentSnapshot& doc, int role) -> QVariant {
        // Two roles are served, the plain name and the full card. Any other role, or a document
        // that cannot be read, gives an empty value.
        if (role != Qt::DisplayRole && role != CardRole) return {};
        const std::optional<BienImmobilier> b = ibsRead(doc);
        if (!b) return {};
        if (role == Qt::DisplayRole) return b->nom;
        return card(*b);
    });
    // Counts the query given to the list above; requery counts the later ones.
    ++queries_;
    // Reads the filters when it runs, not when it is set, so retest is enough after a change of
    // status.
    list_->setLocalTest([this](const docdb::DocumentSnapshot& doc) {
        const std::optional<BienImmobilier> b = ibsRead(doc);
        return b && passes(*b);
    });
    connect(list_.get(), &QueryListModel::failed, this, [](const QString& code, const QString& message) {
        // The model reports a code and a message, which are put back into an error object because
        // logError takes one.
        const dorvik::Error e(code, dorvik::kUnknownErrorKey, message);
        FirestoreIndexDebug::logError(&e, ibsLabel);
    });
    followOccupancy();
}

ImmoBiensState::~ImmoBiensState() = default;

// An empty result means either a row outside the list or a document that cannot be read.
std::optional<BienImmobilier> ImmoBiensState::bienAt(int row) const {
    if (row < 0 || row >= list_->rowCount()) return std::nullopt;
    return ibsRead(list_->document(row));
}

// A search takes the place of the filter's query, so during a search the filter acts through
// passes alone.
docdb::Query ImmoBiensState::query() const {
    if (!term_.isEmpty()) return BienImmobilier::search(sources_.db, shop_, term_);
    if (filtre_ == FiltreBiensType::immeubles) return BienImmobilier::getImmeubles(sources_.db, shop_);
    return BienImmobilier::getByBoutique(sources_.db, shop_);
}

void ImmoBiensState::requery() {
    ++queries_;
    list_->setQuery(query());
}

// Units inside a building are left out whatever the filter or search. The buildings filter returns
// before the status test, so a status never narrows it. The status is compared by its stored
// label, not by the translated text on screen.
bool ImmoBiensState::passes(const BienImmobilier& b) const {
    if (b.estDansImmeuble()) return false;
    const bool immeuble = b.type == TypeBien::immeuble;
    if (filtre_ == FiltreBiensType::autres && immeuble) return false;
    if (filtre_ == FiltreBiensType::immeubles) return immeuble;
    return !statut_ || b.statutLabel() == *statut_;
}

void ImmoBiensState::setFiltre(FiltreBiensType filtre) {
    if (filtre == filtre_) return;
    // Worked out before filtre_ is overwritten because it needs the old and the new filter. Only
    // the buildings filter has a query of its own: entering or leaving it without a search asks
    // again, while any other change, or one made during a search, just retests.
    const bool queryChanges = term_.isEmpty() && (filtre == FiltreBiensType::immeubles || filtre_ == FiltreBiensType::immeubles);
    filtre_ = filtre;
    // The status choice is hidden for buildings, so it is dropped here and does not come back into
    // force when the filter changes again.
    if (filtre_ == FiltreBiensType::immeubles) statut_.reset();
    if (queryChanges) requery();
    else list_->retest();
    followOccupancy();
    emit filtersChanged();
}

void ImmoBiensState::setStatut(std::optional<QString> statut) {
    // An empty text means no status. Converting it before the comparison keeps an already unset
    // status from causing a retest.
    if (statut && statut->isEmpty()) statut.reset();
    if (statut == statut_) return;
    statut_ = std::move(statut);
    list_->retest();
    emit filtersChanged();
}

bool ImmoBiensState::showsStatut() const { return filtre_ != FiltreBiensType::immeubles; }

// Stores the text at once but searches only after the delay. applySearch reads text_ when the
// timer fires, so it uses the newest text.
void ImmoBiensState::setSearchText(const QString& text) {
    text_ = text;
    searchTimer_ = sources_.clock.singleShot(kSearchDelayMs, [this] { applySearch(); });
}

void ImmoBiensState::applySearch() {
    // "  Villa " becomes "villa". If that equals the current term, as after adding a space, no
    // query is sent.
    const QString term = text_.trimmed().toLower();
    if (term == term_) return;
    term_ = term;
    requery();
    emit filtersChanged();
}

// Keeps the subscription in step with the filter: it is needed unless buildings are filtered out.
// Calling it when nothing has to change does nothing, so setFiltre calls it every time.
void ImmoBiensState::followOccupancy() {
    const bool wanted = filtre_ != FiltreBiensType::autres;
    if (wanted == occupancySub_.active()) return;
    if (!wanted) {
        occupancySub_.cancel();
        // Cleared with the subscription, so that old figures are not shown when buildings come
        // back before the first new result.
        occupancy_.clear();
        emit occupancyChanged();
        return;
    }
    const ImmobilierOccupancyService service(sources_.db);
    occupancySub_ = service.watchByImmeuble(shop_).listen(
        [this](const ImmeubleOccupancyMap& map) {
            // Each result replaces the whole map, so a building missing from it loses its earlier
            // figures.
            occupancy_ = map;
            emit occupancyChanged();
        },
        [this](const std::exception_ptr& e) {
            // The buildings then show no occupancy: their badge and own rent.
            FirestoreIndexDebug::logError(e, ibsLabel);
            occupancy_.clear();
            emit occupancyChanged();
        });
}

// A building without a result gets an entry carrying just its id, so card needs no separate case
// for it.
ImmeubleOccupancy ImmoBiensState::occupancyOf(const QString& immeubleId) const {
    const auto at = std::find_if(occupancy_.begin(), occupancy_.end(), [&](const ImmeubleOccupancy& o) { return o.immeubleId == immeubleId; });
    return at == occupancy_.end() ? ImmeubleOccupancy{immeubleId} : *at;
}

QString ImmoBiensState::money(qint64 amount) const { return Money::moneyFormat(docdb::Value(amount), shop_.devise); }

QVariantMap ImmoBiensState::card(const BienImmobilier& b) const {
    namespace C = ImmoBienCard;
    QVariantMap c;
    const bool immeuble = b.type == TypeBien::immeuble;
    c[C::immeuble] = immeuble;
    c[C::nom] = b.nom;
    c[C::reference] = b.reference;
    c[C::adresse] = b.adresse;
    c[C::adresseComplete] = b.adresseComplete();
    c[C::statut] = b.statutLabel();
    // The status stays as stored (its colour follows it); the painter says it in the screen's language.
    c[C::type] = ImmoShownLabel::of(b.typeLabel());
    c[C::affectation] = ImmoShownLabel::of(b.affectationLabel());
    // The cast drops the decimals: 45.9 gives "45 m²".
    c[C::superficie] = QString::number(qint64(b.superficie)) + QStringLiteral(" m²");
    // Other properties stop here with their own rent; the keys set below exist for buildings only.
    if (!immeuble) {
        c[C::loyer] = money(b.loyerBase);
        return c;
    }
    const ImmeubleOccupancy o = occupancyOf(b.id);
    c[C::units] = o.unitCount;
    c[C::occupied] = o.occupiedCount;
    c[C::etages] = b.nombreEtages ? QString::number(*b.nombreEtages) : QStringLiteral("—");
    c[C::revenus] = money(o.occupiedRent);
    // A building shows the rent of its occupied units, or its own base rent when that sum is below
    // 1. With 0 collected and a base of 90000 it shows 90000, while the income line above still
    // shows 0.
    c[C::loyer] = money(o.occupiedRent >= 1 ? o.occupiedRent : b.loyerBase);
    // With no known unit the badge is just the word for a building; with 3 of 5 units occupied,
    // the text is given 3 as occupied and 5 as total.
    c[C::badge] = o.unitCount < 1 ? ImmoShownLabel::of(QStringLiteral("Immeuble"))
                                  : CountText::trParams(QStringLiteral("immo_units_occupied"), QStringLiteral("occupied"), o.occupiedCount,
                                                        {{QStringLiteral("total"), QString::number(o.unitCount)}});
    return c;
}

QString ImmoBiensState::emptyMessage() const {
    return AppTranslations::tr(filtre_ == FiltreBiensType::immeubles ? QStringLiteral("immo_biens_empty_buildings") : QStringLiteral("immo_biens_empty_hint"));
}

QString ImmoBiensState::emptyTitle() { return AppTranslations::tr(QStringLiteral("immo_biens_empty")); }

QString ImmoBiensState::errorText() { return AppTranslations::tr(QStringLiteral("immo_biens_error")); }

QString ImmoBiensState::confirmTitle(const BienImmobilier& b) {
    return AppTranslations::tr(b.type == TypeBien::immeuble ? QStringLiteral("immo_delete_building") : QStringLiteral("immo_delete_property"));
}

QString ImmoBiensState::confirmMessage(const BienImmobilier& b) {
    return AppTranslations::trParams(b.type == TypeBien::immeuble ? QStringLiteral("immo_delete_building_confirm") : QStringLiteral("immo_delete_property_confirm"),
                                     {{QStringLiteral("nom"), b.nom}});
}

QString ImmoBiensState::removedText(const BienImmobilier& b) {
    return AppTranslations::tr(b.type == TypeBien::immeuble ? QStringLiteral("immo_building_deleted") : QStringLiteral("immo_property_deleted"));
}

// Mobile forces the cards without writing to the store, so the saved choice still applies the next
// time this state is created. No signal is sent.
void ImmoBiensState::noteBuild(bool mobile) {
    if (mobile) tableView_ = false;
}

// Flips and stores the choice before the signal, so listeners read the new layout.
void ImmoBiensState::toggleLayout() {
    tableView_ = !tableView_;
    ViewModeStore::write(store_, LocalKeys::viewTypeImmoBiens, tableView_);
    emit layoutChanged();
}

bool ImmoBiensState::canEdit() const { return ImmoPermissions(sources_.session).can(UserAction::ajouterModifierBiens); }
bool ImmoBiensState::canDelete() const { return ImmoPermissions(sources_.session).can(UserAction::supprimerBiens); }

// Takes the property by value: the coroutine keeps its own copy, which stays valid across the
// co_await even if the row leaves the list. An empty text means it was removed; otherwise the text
// is the error to show.
QCoro::Task<QString> ImmoBiensState::remove(BienImmobilier b) {
    try {
        auto removing = b.remove(sources_);
        co_await removing;
    } catch (...) {
        co_return ImmoImmeubleFormState::messageOf(std::current_exception());
    }
    co_return QString();
}
