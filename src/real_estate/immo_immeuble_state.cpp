/*
 * Follows a building's units live and turns them into the rows of a list model. Each snapshot
 * replaces units_ as a whole, sorted; rebuild() then filters and groups them, resets rows_ and
 * emits changed(). The filter setters and the layout switch end in the same rebuild(). The counts,
 * the income and the floors are taken from units_, so the filters do not alter them.
 */
#include "real_estate/immo_immeuble_state.h"

#include "clock/clock.h"
#include "foundation/firestore_index_debug.h"
#include "foundation/local_keys.h"
#include "foundation/money.h"
#include "foundation/view_mode_store.h"
#include "real_estate/acteur_immobilier.h"
#include "real_estate/immo_permissions.h"

#include <algorithm>
#include <set>

namespace {
// These must equal what statutLabel() returns, or the counts and the income fall to 0. A unit with
// another label counts as neither, so the two counts may add up to less than the units.
const QString iisOccupe = QStringLiteral("Occupé");
const QString iisVacant = QStringLiteral("Vacant");
}  // namespace

// The list is flat: a valid parent is a row, and a row has no children.
int ImmoImmeubleState::Rows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant ImmoImmeubleState::Rows::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    const Row& r = rows_[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole: return r.heading ? QStringLiteral("Étage %1").arg(*r.heading) : r.unit.libelleUnite();
    case HeadingRole: return r.heading.has_value();
    case CardRole: return r.card;
    // A heading answers its own floor; a unit without one answers 0.
    case EtageRole: return r.heading ? QVariant(*r.heading) : QVariant(floorOf(r.unit));
    default: return {};
    }
}

void ImmoImmeubleState::Rows::reset(std::vector<Row> rows) {
    // The swap happens between the two reset calls so that attached views drop the indexes they
    // hold on the old rows.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

ImmoImmeubleState::ImmoImmeubleState(ImmoSources sources, platform::KeyValueStore& store, Boutique shop, BienImmobilier immeuble,
                                     QObject* parent)
    : QObject(parent), sources_(std::move(sources)), store_(store), shop_(std::move(shop)), immeuble_(std::move(immeuble)),
      rows_(std::make_unique<Rows>()) {
    // Read before listening starts, so that the first snapshot's rebuild() already follows the
    // stored layout.
    tableView_ = ViewModeStore::isTable(store_, LocalKeys::viewTypeImmoUnites);
    listen();
}

// Both listener callbacks capture this, so the listening has to end before the members go.
ImmoImmeubleState::~ImmoImmeubleState() { registration_.remove(); }

void ImmoImmeubleState::setImmeuble(BienImmobilier immeuble) {
    // The listener keeps following the id given at construction, so the building passed here has
    // to be the same one. The rows do not depend on it and are not rebuilt.
    immeuble_ = std::move(immeuble);
    emit changed();
}

void ImmoImmeubleState::listen() {
    const docdb::Query query = BienImmobilier::getByImmeuble(sources_.db, shop_, immeuble_.id);
    registration_ = query.addSnapshotListener(
        [this](const docdb::QuerySnapshot& snap) {
            std::vector<BienImmobilier> units;
            const QDateTime now = sources_.clock.now();
            for (const docdb::DocumentSnapshot& doc : snap.docs()) {
                try {
                    units.push_back(BienImmobilier::fromJson(doc.id(), doc.data(), now));
                } catch (const std::exception&) {
                    // A unit that does not read is left out rather than drawn half.
                }
            }
            // A missing floor sorts as 0. Labels compare character by character, so "A10" comes
            // before "A2"; equal ones keep the snapshot's order.
            std::stable_sort(units.begin(), units.end(), [](const BienImmobilier& a, const BienImmobilier& b) {
                if (floorOf(a) != floorOf(b)) return floorOf(a) < floorOf(b);
                return QString::compare(a.libelleUnite(), b.libelleUnite(), Qt::CaseSensitive) < 0;
            });
            units_ = std::move(units);
            status_ = Status::ready;
            error_ = nullptr;
            rebuild();
        },
        [this](const docdb::Error& e) {
            // units_ and the rows keep what the last snapshot gave. A later snapshot clears the
            // error and sets the status back to ready.
            error_ = std::make_exception_ptr(e);
            FirestoreIndexDebug::logError(error_, indexLabel);
            status_ = Status::failed;
            emit changed();
        });
}

int ImmoImmeubleState::occupiedCount() const {
    return int(std::count_if(units_.begin(), units_.end(), [](const BienImmobilier& u) { return u.statutLabel() == iisOccupe; }));
}

int ImmoImmeubleState::vacantCount() const {
    return int(std::count_if(units_.begin(), units_.end(), [](const BienImmobilier& u) { return u.statutLabel() == iisVacant; }));
}

qint64 ImmoImmeubleState::monthlyIncome() const {
    qint64 sum = 0;
    // Rent only, without charges: one occupied unit at 100 000 and one vacant at 80 000 give 100
    // 000.
    for (const BienImmobilier& u : units_)
        if (u.statutLabel() == iisOccupe) sum += u.loyerBase;
    return sum;
}

std::vector<qint64> ImmoImmeubleState::floors() const {
    // The set both sorts and removes duplicates: floors 2, 0, 1, 2 give 1, 2.
    std::set<qint64> seen;
    for (const BienImmobilier& u : units_)
        if (floorOf(u) > 0) seen.insert(floorOf(u));
    return {seen.begin(), seen.end()};
}

void ImmoImmeubleState::setFloor(std::optional<qint64> floor) {
    if (floor == floor_) return;
    floor_ = floor;
    rebuild();
}

void ImmoImmeubleState::setStatut(std::optional<QString> statut) {
    // An empty status means no filter; kept as a value, it would be compared with the units'
    // labels in filtered().
    if (statut && statut->isEmpty()) statut.reset();
    if (statut == statut_) return;
    statut_ = std::move(statut);
    rebuild();
}

void ImmoImmeubleState::setSearchText(const QString& text) {
    text_ = text;
    // The text is stored at once, but the rows follow only when applySearch() runs; it reads text_
    // at that moment, so it takes the latest typing.
    searchTimer_ = sources_.clock.singleShot(kSearchDelayMs, [this] { applySearch(); });
}

void ImmoImmeubleState::applySearch() {
    const QString term = text_.trimmed().toLower();
    // Adding a space or changing case gives the same term and leaves the rows alone.
    if (term == term_) return;
    term_ = term;
    rebuild();
}

QString ImmoImmeubleState::tenantName(const BienImmobilier& u) {
    if (!u.locataireActuel) return {};
    return ActeurImmobilier::nomCompletDe(*u.locataireActuel);
}

QString ImmoImmeubleState::searchText(const BienImmobilier& u) {
    QStringList parts{u.nom, u.libelleUnite(), u.reference};
    if (u.numeroUnite) parts << *u.numeroUnite;
    parts << tenantName(u).toLower();
    // Empty parts would leave double spaces. With single ones a term can span two neighbours: name
    // "Villa" and label "A2" match "villa a2".
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' ')).toLower();
}

std::vector<BienImmobilier> ImmoImmeubleState::filtered() const {
    std::vector<BienImmobilier> out;
    for (const BienImmobilier& u : units_) {
        // A unit without a floor fails any chosen floor, even 0, although floorOf() counts it as
        // 0.
        if (floor_ && (!u.etage || *u.etage != *floor_)) continue;
        if (statut_ && u.statutLabel() != *statut_) continue;
        if (!term_.isEmpty() && !searchText(u).contains(term_)) continue;
        out.push_back(u);
    }
    return out;
}

// floors() looks at all the units, so a search that leaves a single floor still shows its heading.
bool ImmoImmeubleState::grouped() const { return !tableView_ && !floor_ && floors().size() >= 2; }

void ImmoImmeubleState::rebuild() {
    const std::vector<BienImmobilier> shown = filtered();
    std::vector<Rows::Row> rows;
    if (!grouped()) {
        for (const BienImmobilier& u : shown) rows.push_back({std::nullopt, u, card(u)});
    } else {
        // The units without a floor first, under no heading; then each floor under its own.
        for (const BienImmobilier& u : shown)
            if (floorOf(u) <= 0) rows.push_back({std::nullopt, u, card(u)});
        for (const qint64 f : floors()) {
            // The heading is added with the floor's first shown unit, so a floor whose units are
            // all filtered out gets none.
            bool headed = false;
            for (const BienImmobilier& u : shown) {
                if (floorOf(u) != f) continue;
                if (!headed) rows.push_back({f, BienImmobilier{}, {}});
                headed = true;
                rows.push_back({std::nullopt, u, card(u)});
            }
        }
    }
    // The rows are replaced before changed() goes out, so its listeners find the new ones.
    rows_->reset(std::move(rows));
    emit changed();
}

QString ImmoImmeubleState::money(qint64 amount) const { return Money::moneyFormat(docdb::Value(amount), shop_.devise); }

QVariantMap ImmoImmeubleState::card(const BienImmobilier& u) const {
    namespace C = ImmoUniteCard;
    QVariantMap c;
    c[C::libelle] = u.libelleUnite();
    c[C::reference] = u.reference;
    const bool hasFloor = u.etage && *u.etage >= 1;
    c[C::etage] = hasFloor ? QString::number(*u.etage) : QStringLiteral("—");
    c[C::etagePill] = hasFloor ? QStringLiteral("Étage %1").arg(*u.etage) : QString();
    c[C::locataire] = tenantName(u);
    c[C::pieces] = QString::number(u.nombrePieces);
    c[C::superficie] = QString::number(qint64(u.superficie)) + QStringLiteral(" m²");
    c[C::loyer] = money(u.loyerBase);
    c[C::charges] = u.chargesBase > 0 ? QStringLiteral("+ %1 charges").arg(money(u.chargesBase)) : QString();
    c[C::statut] = u.statutLabel();
    return c;
}

void ImmoImmeubleState::noteBuild(bool mobile) {
    // Falling back to cards on mobile is not written to the store, so the saved choice survives
    // for a later page.
    if (mobile && tableView_) {
        tableView_ = false;
        rebuild();
    }
}

void ImmoImmeubleState::toggleLayout() {
    tableView_ = !tableView_;
    ViewModeStore::write(store_, LocalKeys::viewTypeImmoUnites, tableView_);
    // Grouping depends on tableView_, so the rows have to be built again, not just drawn
    // differently.
    rebuild();
    emit layoutChanged();
}

bool ImmoImmeubleState::canModify() const { return ImmoPermissions(sources_.session).canModifyBiens(); }
