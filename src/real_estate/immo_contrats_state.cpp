/*
 * Backs a lease list: a query on the shop's leases, narrowed by at most one status, feeds a list
 * model whose formatter turns each stored document into the texts and flags of a row. Changing the
 * filter builds a new query and puts it into the same model before the change is signalled. The
 * cards-or-table choice is read from the key-value store at construction and written back at each
 * toggle. Ending a lease is a coroutine that answers with a text, empty on success, so callers get
 * a message instead of a standard exception.
 */
#include "real_estate/immo_contrats_state.h"

#include "clock/clock.h"
#include "foundation/local_keys.h"
#include "foundation/money.h"
#include "foundation/query_list_model.h"
#include "foundation/view_mode_store.h"
#include "real_estate/bien_immobilier_keys.h"
#include "real_estate/contrat_location_keys.h"
#include "real_estate/immo_contrat_form_state.h"
#include "real_estate/immo_permissions.h"
#include "real_estate/immobilier_contrat_service.h"

#include <QLoggingCategory>
#include <QPointer>

namespace {
Q_LOGGING_CATEGORY(lcImmoContrats, "dorvik.real_estate.contrats")

const QString kIcsNa = QStringLiteral("N/A");
const QString kIcsTous = QStringLiteral("Tous");
}  // namespace

QStringList ImmoContratsState::filtres() {
    return {kIcsTous, ContratLabels::statut(StatutContrat::actif), ContratLabels::statut(StatutContrat::expire),
            ContratLabels::statut(StatutContrat::resilie)};
}

ImmoContratsState::ImmoContratsState(ImmoSources sources, platform::KeyValueStore& store, Boutique shop, QObject* parent)
    : QObject(parent),
      sources_(std::move(sources)),
      store_(store),
      shop_(std::move(shop)),
      tableView_(ViewModeStore::isTable(store_, LocalKeys::viewTypeImmoContrats)) {
    // The formatter lives in the model, so it holds a guarded pointer: once this object is gone, a
    // call gives an empty value instead of reading freed members.
    QPointer<ImmoContratsState> self(this);
    const QueryListModel::Formatter format = [self](const docdb::DocumentSnapshot& doc, int role) -> QVariant {
        if (!self) return {};
        ContratLocation c;
        try {
            // The lease is parsed again for each role asked, with the clock's time at that moment,
            // so nothing is kept between calls.
            c = ContratLocation::fromJson(doc.id(), doc.data(), self->sources_.clock.now());
        } catch (const std::exception&) {
            // An unreadable lease keeps its row, named by its document id; its other roles come
            // back empty.
            if (role == Qt::DisplayRole) return doc.id();
            return {};
        }
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return c.reference.isEmpty() ? kIcsNa : c.reference;
        case QueryListModel::SubtitleRole:
            return nomOuNa(c.bien);
        case QueryListModel::TrailingRole:
            return self->loyer(c);
        case QueryListModel::BadgeRole:
            return c.statutLabel();
        case LocataireRole:
            return nomOuNa(c.locataire);
        case PeriodeRole:
            return date(c.dateDebut) + QStringLiteral(" → ") + date(c.dateFin);
        case DebutRole:
            return date(c.dateDebut);
        case FinRole:
            return date(c.dateFin);
        case StatutRole:
            return int(c.statut);
        case ExpirationRole:
            return c.estProcheExpiration(self->sources_.clock.now());
        case ActifRole:
            return c.statut == StatutContrat::actif;
        default:
            return {};
        }
    };
    // Built last, since query() reads sources_, shop_ and filtre_. No filter is set yet, so the
    // first list holds the leases of every status.
    list_ = std::make_unique<QueryListModel>(query(), format);
}

// Defined here because the header only forward-declares QueryListModel, and unique_ptr needs the
// complete type to delete it.
ImmoContratsState::~ImmoContratsState() = default;

docdb::Query ImmoContratsState::query() const {
    docdb::Query q = ContratLocation::getByBoutique(sources_.db, shop_);
    // The stored label exactly: "Actif" leaves out the leases stored "En Cours", which read as
    // running ones.
    if (filtre_) q = q.whereEqualTo(ContratLocationKeys::statut, ContratLabels::statut(*filtre_));
    return q;
}

// Empty for a row outside the list (with 3 rows, -1 and 3) and for a document that does not parse,
// which is also logged. The list is live and a row number may be out of date, so callers must
// check the result.
std::optional<ContratLocation> ImmoContratsState::contratAt(int row) const {
    if (row < 0 || row >= list_->rowCount()) return std::nullopt;
    const docdb::DocumentSnapshot& doc = list_->document(row);
    try {
        return ContratLocation::fromJson(doc.id(), doc.data(), sources_.clock.now());
    } catch (const std::exception& e) {
        qCWarning(lcImmoContrats) << "unreadable lease" << doc.id() << e.what();
        return std::nullopt;
    }
}

QString ImmoContratsState::filtreLabel() const { return filtre_ ? ContratLabels::statut(*filtre_) : kIcsTous; }

void ImmoContratsState::setFiltre(std::optional<StatutContrat> statut) {
    if (statut == filtre_) return;
    filtre_ = statut;
    // filtre_ must be set before this, as query() reads it, and the signal comes after, so a
    // listener finds the list already on the new query.
    list_->setQuery(query());
    emit filtreChanged();
}

void ImmoContratsState::setFiltreLabel(const QString& label) {
    if (label == kIcsTous) {
        setFiltre(std::nullopt);
        return;
    }
    // A label matching no status leaves the filter as it was. These are the same three statuses as
    // in filtres(); one added there must be added here too, or choosing it does nothing.
    for (StatutContrat s : {StatutContrat::actif, StatutContrat::expire, StatutContrat::resilie})
        if (ContratLabels::statut(s) == label) setFiltre(s);
}

void ImmoContratsState::toggleLayout() {
    // Flips the stored choice, not what is on screen: on a phone tableShown() stays false either
    // way.
    tableView_ = !tableView_;
    ViewModeStore::write(store_, LocalKeys::viewTypeImmoContrats, tableView_);
    emit layoutChanged();
}

bool ImmoContratsState::canEdit() const { return ImmoPermissions(sources_.session).can(UserAction::ajouterModifierContrats); }

bool ImmoContratsState::canResilier() const { return ImmoPermissions(sources_.session).can(UserAction::resilierContrats); }

// A name that is absent, empty or not a text gives "N/A"; one made only of spaces is kept.
QString ImmoContratsState::nomOuNa(const docdb::Map& copy) {
    const docdb::Value v = copy.value(BienImmobilierKeys::nom);
    return v.isString() && !v.toString().isEmpty() ? v.toString() : kIcsNa;
}

// The day is taken after the change to local time: 23:30 UTC shows as the next day in a zone one
// hour ahead. An invalid time gives an empty text.
QString ImmoContratsState::date(const QDateTime& at) { return at.toLocalTime().date().toString(QStringLiteral("dd/MM/yyyy")); }

QString ImmoContratsState::loyer(const ContratLocation& c) const {
    return Money::moneyFormat(docdb::Value(c.loyerMensuel), shop_.devise);
}

QString ImmoContratsState::resiliationLine(const ContratLocation& c) {
    const docdb::Value nom = c.bien.value(BienImmobilierKeys::nom);
    return QStringLiteral("Contrat ") + c.reference + QStringLiteral(" — ") + (nom.isString() ? nom.toString() : QString());
}

QCoro::Task<QString> ImmoContratsState::resilier(ContratLocation contrat, QString motif) {
    // A reason of spaces only counts as empty and becomes the default; " Départ " is passed on as
    // "Départ".
    const QString reason = motif.trimmed().isEmpty() ? motifParDefaut : motif.trimmed();
    const ImmobilierContratService service(sources_);
    // The service and this copy of the shop live in the coroutine's frame, so they last through
    // the wait. No member is read here after it.
    const Boutique shop = shop_;
    try {
        auto ending = service.resilier(shop, std::move(contrat), reason);
        co_await ending;
        co_return QString();
    } catch (const std::exception& e) {
        qCWarning(lcImmoContrats) << "lease not terminated:" << e.what();
        co_return ImmoContratFormState::errorText(e);
    }
}
