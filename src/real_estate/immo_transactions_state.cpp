/*
 * Turns the shop's payment query into list rows and runs the page's actions on them: filtering,
 * selection, late sweep, invoicing, deletion and export. The filter shapes the query, and changing
 * it restarts the list and drops the selection, which is a set of ids kept apart from the rows.
 * The actions are coroutines that hand back a standard exception as a text for the user. Those
 * that change the object after a wait first check that it still exists.
 */
#include "real_estate/immo_transactions_state.h"

#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/money.h"
#include "foundation/query_list_model.h"
#include "foundation/view_mode_store.h"
#include "real_estate/acteur_immobilier.h"
#include "real_estate/bien_immobilier_keys.h"
#include "real_estate/contrat_location_keys.h"
#include "real_estate/immobilier_echeance_service.h"
#include "real_estate/immobilier_export_service.h"
#include "session/session_user_source.h"

#include <QLoggingCategory>
#include <QPointer>

namespace {
Q_LOGGING_CATEGORY(lcImmoTransactions, "dorvik.real_estate.transactions")

const QString kItsDash = QStringLiteral("—");
const QString kItsDateFormat = QStringLiteral("dd/MM/yyyy");

// A missing value and one of another type both read as empty, so bienNom shows a dash for either.
QString itsText(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    return v.isString() ? v.toString() : QString();
}
}  // namespace

// The switch has no default, which lets the compiler point out a status added later; the last
// return covers a value outside the enumeration.
ImmoTransactionsState::Tone ImmoTransactionsState::toneOf(StatutTransaction s) {
    switch (s) {
    case StatutTransaction::paye: return Tone::paye;
    case StatutTransaction::enAttente: return Tone::enAttente;
    case StatutTransaction::enRetard: return Tone::enRetard;
    case StatutTransaction::annule: return Tone::annule;
    }
    return Tone::annule;
}

ImmoTransactionsState::ImmoTransactionsState(ImmoSources sources, platform::KeyValueStore& store, pdf::PrintService& share,
                                             Boutique shop, QObject* parent)
    : QObject(parent),
      sources_(std::move(sources)),
      store_(store),
      share_(share),
      shop_(std::move(shop)),
      tableView_(ViewModeStore::isTable(store_, LocalKeys::viewTypeImmoTransactions)) {
    // The model keeps this formatter, so it holds a guarded pointer and answers nothing once the
    // state is gone.
    QPointer<ImmoTransactionsState> self(this);
    const QueryListModel::Formatter format = [self](const docdb::DocumentSnapshot& doc, int role) -> QVariant {
        if (!self) return {};
        TransactionImmobiliere t;
        try {
            // Each role asked for parses the document again, with the current time, so nothing
            // parsed is kept between calls.
            t = TransactionImmobiliere::fromJson(doc.id(), doc.data(), self->sources_.clock.now());
        } catch (const std::exception&) {
            // An unreadable document keeps its row, shown as a dash. Its other roles are empty,
            // the id and the action roles included, so the row offers no action.
            if (role == Qt::DisplayRole) return kItsDash;
            return {};
        }
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: return t.reference.isEmpty() ? kItsDash : t.reference;
        case QueryListModel::IdRole: return t.id;
        case QueryListModel::SubtitleRole: return t.typeLabel();
        case QueryListModel::TrailingRole: return self->montantText(t);
        case QueryListModel::BadgeRole: return t.statutLabel();
        case BienRole: return bienNom(t);
        case LocataireRole: return locataireNom(t);
        case EcheanceRole: return echeance(t);
        case ToneRole: return int(toneOf(t.statut));
        // The rights are asked again at each call, so a row follows a change of role when it is
        // next drawn.
        case EncaisserRole: return self->canEncaisser(t);
        case PrintRole: return self->printLabel(t);
        case SupprimerRole: return self->canSupprimer(t);
        default: return {};
        }
    };
    // The whole list, as asked: no paging limit beyond what the view fetches as it scrolls.
    list_ = std::make_unique<QueryListModel>(query(), format);
}

ImmoTransactionsState::~ImmoTransactionsState() = default;

docdb::Query ImmoTransactionsState::query() const { return TransactionImmobiliere::getByBoutique(sources_.db, shop_, filter_); }

// None for a row out of range or a document that does not parse; the latter is logged with its id.
std::optional<TransactionImmobiliere> ImmoTransactionsState::transactionAt(int row) const {
    if (row < 0 || row >= list_->rowCount()) return std::nullopt;
    const docdb::DocumentSnapshot& doc = list_->document(row);
    try {
        return TransactionImmobiliere::fromJson(doc.id(), doc.data(), sources_.clock.now());
    } catch (const std::exception& e) {
        qCWarning(lcImmoTransactions) << "unreadable transaction" << doc.id() << e.what();
        return std::nullopt;
    }
}

// Covers the rows the list has fetched so far, which may be fewer than the query matches, and
// skips unreadable ones.
QList<TransactionImmobiliere> ImmoTransactionsState::visible() const {
    QList<TransactionImmobiliere> out;
    for (int row = 0; row < list_->rowCount(); ++row)
        if (std::optional<TransactionImmobiliere> t = transactionAt(row)) out << *t;
    return out;
}

bool ImmoTransactionsState::canEncaisser(const TransactionImmobiliere& t) const {
    return (t.statut == StatutTransaction::enAttente || t.statut == StatutTransaction::enRetard) && canAddPaiements();
}

// An empty label means there is nothing to print: the user lacks the right, or the payment is
// cancelled. A pending or late payment gets the label that says it is still to be paid.
QString ImmoTransactionsState::printLabel(const TransactionImmobiliere& t) const {
    if (!canGenerateDocuments()) return {};
    if (t.statut == StatutTransaction::paye) return QStringLiteral("Imprimer la facture");
    if (t.statut == StatutTransaction::enAttente || t.statut == StatutTransaction::enRetard)
        return QStringLiteral("Imprimer la facture (à payer)");
    return {};
}

// The filter is set before query() reads it. The selection is cleared because its ids may belong
// to rows the new filter hides.
void ImmoTransactionsState::setFilter(std::optional<StatutTransaction> statut) {
    filter_ = statut;
    selected_.clear();
    list_->setQuery(query());
    emit selectionChanged();
    emit listRestarted();
}

void ImmoTransactionsState::noteBuild(bool mobile) { mobile_ = mobile; }

void ImmoTransactionsState::toggleLayout() {
    // On a mobile build the stored preference stays as it is, so the table choice survives for
    // wider layouts.
    if (mobile_) return;
    tableView_ = !tableView_;
    ViewModeStore::write(store_, LocalKeys::viewTypeImmoTransactions, tableView_);
    emit layoutChanged();
}

QCoro::Task<QString> ImmoTransactionsState::syncRetard() {
    QPointer<ImmoTransactionsState> self(this);
    QString error;
    try {
        const ImmobilierEcheanceService echeances(sources_);
        auto sweep = echeances.syncStatutsRetard(shop_);
        co_await sweep;
    } catch (const std::exception& e) {
        qCWarning(lcImmoTransactions) << "late sweep failed:" << e.what();
        error = messageOf(e);
    }
    // The flag drops after a success and after a failure alike, so a failed sweep does not leave
    // the page waiting. The signal goes out only when the flag really changes.
    if (self && self->synchronising_) {
        self->synchronising_ = false;
        emit self->synchronisingChanged();
    }
    co_return error;
}

void ImmoTransactionsState::toggleSelect(const QString& id) {
    if (id.isEmpty()) return;
    // remove answers whether the id was there, so one call both deselects and tells when to
    // insert.
    if (!selected_.remove(id)) selected_.insert(id);
    emit selectionChanged();
}

// Turns selection mode on, then toggles: a row already selected is deselected while the mode stays
// on.
void ImmoTransactionsState::selectFromRow(const QString& id) {
    if (id.isEmpty()) return;
    selectionMode_ = true;
    toggleSelect(id);
}

// False when no row has an id, so an empty list never counts as fully selected. Rows without an id
// are passed over.
bool ImmoTransactionsState::allVisibleSelected() const {
    bool any = false;
    for (int row = 0; row < list_->rowCount(); ++row) {
        const QString id = list_->document(row).id();
        if (id.isEmpty()) continue;
        if (!selected_.contains(id)) return false;
        any = true;
    }
    return any;
}

void ImmoTransactionsState::toggleSelectAllVisible() {
    // Decided before the loop, which changes the very set it is computed from. With two of three
    // rows selected, the first call adds the third and the next one removes all three.
    const bool all = allVisibleSelected();
    if (!all) selectionMode_ = true;
    for (int row = 0; row < list_->rowCount(); ++row) {
        const QString id = list_->document(row).id();
        if (id.isEmpty()) continue;
        if (all)
            selected_.remove(id);
        else
            selected_.insert(id);
    }
    emit selectionChanged();
}

void ImmoTransactionsState::toggleSelectionMode() {
    selectionMode_ = !selectionMode_;
    // Leaving the mode drops the selection, so no hidden choice remains when it is entered again.
    // clearSelection, by contrast, keeps the mode.
    if (!selectionMode_) selected_.clear();
    emit selectionChanged();
}

void ImmoTransactionsState::clearSelection() {
    selected_.clear();
    emit selectionChanged();
}

QString ImmoTransactionsState::title() const {
    if (!selectionMode_) return QStringLiteral("Paiements");
    return QString::number(selected_.size()) + QStringLiteral(" sélectionné(s)");
}

QString ImmoTransactionsState::bannerText() const {
    if (selected_.isEmpty()) return QStringLiteral("Sélectionnez les paiements à supprimer");
    return QString::number(selected_.size()) + QStringLiteral(" paiement(s) sélectionné(s)");
}

// Needs both ends of the period; with one missing there is no label, and confirmDeleteText leaves
// out the brackets.
std::optional<QString> ImmoTransactionsState::periodeLabel(const TransactionImmobiliere& t) {
    if (!t.periodeDebut || !t.periodeFin) return std::nullopt;
    return t.periodeDebut->toString(kItsDateFormat) + QStringLiteral(" au ") + t.periodeFin->toString(kItsDateFormat);
}

QString ImmoTransactionsState::bienNom(const TransactionImmobiliere& t) {
    const QString nom = itsText(t.bien, BienImmobilierKeys::nom).trimmed();
    return nom.isEmpty() ? kItsDash : nom;
}

QString ImmoTransactionsState::locataireNom(const TransactionImmobiliere& t) {
    return ActeurImmobilier::nomCompletDe(t.locataire);
}

// Converted to local time before the day is taken: 31/01 at 23:30 UTC shows as 01/02 one hour east
// of it.
QString ImmoTransactionsState::echeance(const TransactionImmobiliere& t) { return t.datePrevue.toLocalTime().toString(kItsDateFormat); }

QString ImmoTransactionsState::montantText(const TransactionImmobiliere& t) const {
    return Money::moneyFormat(docdb::Value(t.montant), shop_.devise);
}

QString ImmoTransactionsState::confirmDeleteText(const TransactionImmobiliere& t) const {
    QString text = QStringLiteral("Supprimer définitivement ") + t.reference;
    if (const std::optional<QString> label = periodeLabel(t)) text += QStringLiteral(" (") + *label + QLatin1Char(')');
    return text + QStringLiteral(" — ") + montantText(t) +
           QStringLiteral(" ?\n\nCette action est irréversible. La facture liée sera aussi supprimée.");
}

QString ImmoTransactionsState::confirmBulkText(int count) {
    return QStringLiteral("Supprimer définitivement ") + QString::number(count) +
           QStringLiteral(" paiement(s) ?\n\nCette action est irréversible. Les factures liées seront aussi supprimées.");
}

// The id is taken by value so that it lives in the coroutine's frame. A missing document answers
// none, while a failed read or parse throws to the awaiting caller.
QCoro::Task<std::optional<ContratLocation>> ImmoTransactionsState::readContrat(QString id) const {
    // The page may close during the read: nothing of the state is touched after it.
    const platform::Clock& clock = sources_.clock;
    auto reading = sources_.db.collection(ContratLocationKeys::collection).doc(id).get();
    const docdb::DocumentSnapshot doc = co_await reading;
    if (!doc.exists()) co_return std::nullopt;
    co_return ContratLocation::fromJson(doc.id(), doc.data(), clock.now());
}

// A lease that is not found leaves contrat empty without setting an error here, so a caller has to
// test contrat and not the error alone.
QCoro::Task<ImmoTransactionsState::Encaissement> ImmoTransactionsState::contratPourEncaisser(TransactionImmobiliere t) const {
    Encaissement out;
    const QString id = t.contratId();
    if (id.isEmpty()) {
        out.error = QStringLiteral("Contrat introuvable.");
        co_return out;
    }
    try {
        auto reading = readContrat(id);
        out.contrat = co_await reading;
    } catch (const std::exception& e) {
        out.error = messageOf(e);
    }
    co_return out;
}

QCoro::Task<ImmoTransactionsState::Facturation> ImmoTransactionsState::preparerFacture(TransactionImmobiliere t) const {
    // Sources and shop are copied into the frame before the first wait, so the steps after it do
    // not depend on the page still being open.
    const ImmoSources src = sources_;
    const Boutique shop = shop_;
    Facturation out;
    out.transaction = t;
    out.periodeLabel = periodeLabel(t).value_or(QString());
    const QString id = t.contratId();
    if (id.isEmpty()) {
        out.error = QStringLiteral("Contrat introuvable pour cette échéance.");
        co_return out;
    }
    try {
        auto reading = readContrat(id);
        std::optional<ContratLocation> contrat = co_await reading;
        if (!contrat) {
            out.error = QStringLiteral("Contrat introuvable");
            co_return out;
        }
        // Only an unpaid transaction without an order needs its invoice prepared. A paid one, or
        // one that already has its order, goes on unchanged, and that path works without a sale
        // writer.
        if (t.statut != StatutTransaction::paye && t.commandeId.value_or(QString()).isEmpty()) {
            if (!src.saleWrite) {
                out.error = ImmobilierPaiementService::facturationInvalide;
                co_return out;
            }
            const ImmobilierPaiementService paiements(src);
            auto preparing = paiements.preparerFacture(shop, *contrat, out.periodeLabel, t);
            // The transaction returned by the service replaces the one passed in, so the caller
            // prints from the updated record.
            out.transaction = co_await preparing;
        }
        // Set last, so a failed preparation returns its error with no lease beside it.
        out.contrat = std::move(contrat);
    } catch (const std::exception& e) {
        out.error = messageOf(e);
    }
    co_return out;
}

QCoro::Task<QString> ImmoTransactionsState::supprimer(TransactionImmobiliere t) {
    QPointer<ImmoTransactionsState> self(this);
    if (!sources_.saleWrite) co_return ImmobilierPaiementService::transactionInvalide;
    try {
        const ImmobilierPaiementService paiements(sources_);
        auto removing = paiements.supprimer(shop_, t);
        co_await removing;
    } catch (const std::exception& e) {
        co_return messageOf(e);
    }
    // Reached only after a successful deletion; a failed one keeps the payment selected. The
    // signal is sent only if the id was in the selection.
    if (self && self->selected_.remove(t.id)) emit self->selectionChanged();
    co_return QString();
}

// Keeps the selected ids that are still among the fetched, readable rows; an id whose row has left
// the list is not deleted.
QList<TransactionImmobiliere> ImmoTransactionsState::aSupprimer() const {
    QList<TransactionImmobiliere> out;
    if (selected_.isEmpty()) return out;
    for (const TransactionImmobiliere& t : visible())
        if (!t.id.isEmpty() && selected_.contains(t.id)) out << t;
    return out;
}

QCoro::Task<ImmoTransactionsState::Suppression> ImmoTransactionsState::supprimerSelection() {
    QPointer<ImmoTransactionsState> self(this);
    Suppression out;
    // The payments are fixed before the wait, so a selection changed during the deletion does not
    // alter what is removed.
    const QList<TransactionImmobiliere> chosen = aSupprimer();
    if (chosen.isEmpty()) co_return out;
    if (!sources_.saleWrite) {
        out.error = ImmobilierPaiementService::transactionInvalide;
        co_return out;
    }
    try {
        const ImmobilierPaiementService paiements(sources_);
        auto removing = paiements.supprimerEnMasse(shop_, chosen);
        out.count = co_await removing;
    } catch (const std::exception& e) {
        out.error = messageOf(e);
        co_return out;
    }
    // Success empties the selection and leaves the mode. A failure has already returned above,
    // with the selection intact for another try.
    if (self) {
        self->selected_.clear();
        self->selectionMode_ = false;
        emit self->selectionChanged();
    }
    co_return out;
}

QCoro::Task<QString> ImmoTransactionsState::exporter() const {
    try {
        // The service is kept in the frame: the page may close while the file is shared.
        const ImmobilierExportService exports(sources_, share_);
        // The export follows the current filter, not the selection.
        auto sharing = exports.shareTransactionsCsv(shop_, filter_);
        co_await sharing;
    } catch (const std::exception& e) {
        co_return messageOf(e);
    }
    co_return QString();
}

QString ImmoTransactionsState::messageOf(const std::exception& e) {
    if (const auto* ours = dynamic_cast<const dorvik::Error*>(&e)) {
        // A known key gives its translation. An error with the unknown key shows its own detail
        // when it has one, which says more than the general sentence.
        if (ours->translationKey() != dorvik::kUnknownErrorKey || ours->detail().isEmpty())
            return AppTranslations::tr(ours->translationKey());
        return ours->detail();
    }
    return QString::fromUtf8(e.what());
}

// A stored exception can be examined only by rethrowing it. A null pointer, or something thrown
// that is not a std::exception, ends in the general unknown-error text.
QString ImmoTransactionsState::messageOf(std::exception_ptr e) {
    try {
        if (e) std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return messageOf(ex);
    } catch (...) {
    }
    return AppTranslations::tr(dorvik::kUnknownErrorKey);
}
