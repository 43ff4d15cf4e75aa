/*
 * Drives a shop's employee page: a live paged list, four live counts, the layout choice, the
 * selection, deletion and the PDF export. The search and the status filter feed query(); changing
 * either goes through restart(), which gives the model its new query, and a changed search also
 * subscribes the counts again. Count answers can arrive after a newer subscription or after the
 * page is gone, so their callbacks first check a QPointer and a generation number. Signals go out
 * after the state they announce is updated.
 */
#include "hr/employes_page_state.h"

#include "errors/error.h"
#include "foundation/error_texts.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "foundation/view_mode_store.h"
#include "hr/employer_keys.h"
#include "hr/employes_list_pdf.h"
#include "hr/hr_rights.h"
#include "pdf/pdf_printing.h"
#include "session/session_user_source.h"
#include "session/utilisateur_keys.h"
#include "session/view_type_choice.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QUuid>

#include <algorithm>

namespace {
Q_LOGGING_CATEGORY(lcEmployesPage, "dorvik.hr.employees")

namespace EPK = EmployerKeys;

QString epsNewKey() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The employee statuses by the tone of the kit's status colours.
StatutColor epsToneOf(EmployerStatus status) {
    switch (status) {
    case EmployerStatus::actif:
        return StatutColor::green;
    case EmployerStatus::inactif:
        return StatutColor::red;
    case EmployerStatus::conge:
        return StatutColor::orange;
    // Suspended employees land here, as does a status without a tone of its own.
    default:
        return StatutColor::blueGrey;
    }
}
}  // namespace

EmployesPageState::EmployesPageState(EmployesPageSources sources, Boutique shop, QObject* parent)
    : QObject(parent),
      sources_(std::move(sources)),
      shop_(std::move(shop)),
      service_(sources_.hr),
      listKey_(epsNewKey()),
      tableView_(ViewModeStore::isTable(sources_.store, LocalKeys::viewTypeRhEmployes)),
      counts_{Count{trKey("total"), std::nullopt, std::nullopt},
              Count{trKey("active"), EmployerStatus::actif, std::nullopt},
              Count{trKey("inactive"), EmployerStatus::inactif, std::nullopt},
              Count{trKey("on_leave"), EmployerStatus::conge, std::nullopt}} {
    // The hook is optional, and calling an empty std::function would throw.
    if (sources_.listen) sources_.listen(shop_);
    const QString devise = shop_.devise;
    QPointer<EmployesPageState> self(this);
    const QueryListModel::Formatter format = [self, devise](const docdb::DocumentSnapshot& doc, int role) -> QVariant {
        const docdb::Map& d = doc.data();
        // Fields are read straight from the stored map, without building an Employer for each role
        // asked; employerAt does the full parse.
        const EmployerStatus status = Employer::statusFromData(d);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return d.value(EPK::nom).toString();
        case QueryListModel::SubtitleRole: {
            const QString poste = d.value(EPK::poste).toString();
            const QString dep = d.value(EPK::departement).toString();
            const QString first = poste.isEmpty() ? QStringLiteral("—") : poste;
            // "Vendeur" in "Vente" gives "Vendeur · Vente"; without a post it is "— · Vente",
            // without a department "Vendeur", and with neither a lone dash.
            return dep.isEmpty() ? first : first + QStringLiteral(" · ") + dep;
        }
        case QueryListModel::DetailRole:
            return Money::moneyFormat(docdb::Value(Employer::amountOf(d, EPK::salaireBase)), devise);
        case QueryListModel::BadgeRole:
            return AppTranslations::tr(EmployerStatuses::labelKey(status));
        case QueryListModel::BadgeColorRole:
            return self ? self->toneColor(epsToneOf(status)) : QColor();
        case QueryListModel::LeadingIconRole:
            return QStringLiteral("person");
        case QueryListModel::AccentColorRole:
            // Looked up by id at the moment of drawing, so the model cannot know that the answer
            // changed; select() has to announce it.
            if (self && self->selected_ && self->selected_->id == doc.id()) return self->sources_.selection;
            return {};
        case StatusRole:
            return EmployerStatuses::name(status);
        default:
            return {};
        }
    };
    // Made in the body and not in the initialiser list, because query() reads search_ and filter_,
    // which are declared after list_ and would not be built yet.
    list_ = std::make_unique<QueryListModel>(query(), format, kPageSize);
    listenCounts();
}

EmployesPageState::~EmployesPageState() { stopCounts(); }

docdb::Query EmployesPageState::query() const { return service_.paginate(shop_, filter_, search_); }

std::optional<Employer> EmployesPageState::employerAt(int row) const {
    if (row < 0 || row >= list_->rowCount()) return std::nullopt;
    const docdb::DocumentSnapshot& doc = list_->document(row);
    try {
        return Employer::fromJson(doc.id(), doc.data());
    } catch (const std::exception& e) {
        qCWarning(lcEmployesPage) << "unreadable employee" << doc.id() << e.what();
        return std::nullopt;
    }
}

void EmployesPageState::restart() {
    // Renewed before the query is set, so that slots run by the model's reset or by the signal
    // already see the new key.
    listKey_ = epsNewKey();
    list_->setQuery(query());
    emit listRestarted();
}

void EmployesPageState::setSearchText(const QString& text) {
    // No search and an empty search differ: on a fresh page an empty text passes this test, is
    // stored as set and restarts the list.
    if (search_ == text) return;
    search_ = text;
    restart();
    listenCounts();
    emit filtersChanged();
}

void EmployesPageState::setStatusFilter(std::optional<EmployerStatus> status) {
    if (filter_ == status) return;
    filter_ = status;
    // The counts are not subscribed again here, since their queries use the search and never the
    // filter.
    restart();
    emit filtersChanged();
}

void EmployesPageState::clearFilters() {
    // Remembered before the reset, because the counts need new queries only if a search was
    // narrowing them.
    const bool searched = search_.has_value();
    search_.reset();
    filter_.reset();
    restart();
    if (searched) listenCounts();
    emit filtersChanged();
}

void EmployesPageState::stopCounts() {
    // The constructor's first call comes before any listener is assigned, so remove() also runs on
    // default-made registrations.
    for (docdb::ListenerRegistration& r : countListeners_) r.remove();
}

void EmployesPageState::listenCounts() {
    stopCounts();
    // Removing a listener may not stop an answer already on its way. The constructor takes
    // generation 1; typing "a" makes 2 and "ab" makes 3, so a late answer for "a" carries 2 and is
    // dropped.
    const quint64 generation = ++countsGeneration_;
    QPointer<EmployesPageState> self(this);
    for (size_t i = 0; i < counts_.size(); ++i) {
        // Cleared before its own listener is added, so an answer delivered during the call is not
        // wiped.
        counts_[i].value.reset();
        countListeners_[i] = service_.paginate(shop_, counts_[i].status, search_)
                                 .addSnapshotListener(
                                     [self, i, generation](const docdb::QuerySnapshot& snap) {
                                         if (!self || self->countsGeneration_ != generation) return;
                                         self->counts_[i].value = qint64(snap.size());
                                         emit self->countsChanged();
                                     },
                                     [self, i, generation](const docdb::Error& e) {
                                         if (!self || self->countsGeneration_ != generation) return;
                                         qCWarning(lcEmployesPage) << "employee count failed:" << e.message();
                                         // Back to none, so a failed count does not go on showing
                                         // its last number.
                                         self->counts_[i].value.reset();
                                         emit self->countsChanged();
                                     });
    }
    emit countsChanged();
}

// The choice is written twice: on the device, which the constructor reads back, and on the user
// through the session.
void EmployesPageState::toggleLayout() {
    tableView_ = !tableView_;
    ViewModeStore::write(sources_.store, LocalKeys::viewTypeRhEmployes, tableView_);
    restart();
    emit layoutChanged();
    ViewTypeChoice::store(sources_.hr.session, sources_.store, sources_.hr.db, sources_.hr.guard, UtilisateurKeys::viewType,
                          &Utilisateur::viewType, tableView_ ? UtilisateurDefaults::viewTable : UtilisateurDefaults::viewGrid);
}

void EmployesPageState::select(const Employer& employer) {
    selected_ = employer;
    // The previously selected row is not tracked, so the accent is refreshed on all loaded rows:
    // with 25 of them, rows 0 to 24. An empty list has no last index to give.
    if (const int rows = list_->rowCount(); rows > 0)
        emit list_->dataChanged(list_->index(0), list_->index(rows - 1), {QueryListModel::AccentColorRole});
    emit selectionChanged();
}

bool EmployesPageState::canEdit() const { return HrRights::may(sources_.hr.session, UserAction::ajouterModifierEmployes); }
bool EmployesPageState::canDelete() const { return HrRights::may(sources_.hr.session, UserAction::supprimerEmployes); }

void EmployesPageState::remove(const Employer& employer) {
    service_.remove(employer);
    // selected_ is a copy and would outlive the deleted document. Matching by id also catches an
    // Employer read at another time.
    if (selected_ && selected_->id == employer.id) {
        selected_.reset();
        emit selectionChanged();
    }
}

QCoro::Task<std::vector<Employer>> EmployesPageState::allEmployes() {
    auto reading = service_.fetchByBoutique(shop_.id);
    std::vector<docdb::DocumentSnapshot> docs = co_await reading;
    // Ids compare as text, so "10" comes before "9".
    std::sort(docs.begin(), docs.end(), [](const docdb::DocumentSnapshot& a, const docdb::DocumentSnapshot& b) { return a.id() < b.id(); });
    std::vector<Employer> out;
    out.reserve(docs.size());
    for (const docdb::DocumentSnapshot& d : docs) {
        try {
            out.push_back(Employer::fromJson(d.id(), d.data()));
        } catch (const std::exception& e) {
            // One unreadable document is skipped rather than failing the export, so the printed
            // list can be shorter than the shop's documents.
            qCWarning(lcEmployesPage) << "employee left out of the list:" << d.id() << e.what();
        }
    }
    co_return out;
}

namespace {
// Takes the document by value, so the coroutine's frame owns it whatever becomes of the callback
// that started it.
QCoro::Task<QByteArray> epsRender(pdf::Document doc) { co_return doc.render(); }
}  // namespace

QCoro::Task<QString> EmployesPageState::exportList() {
    try {
        auto reading = allEmployes();
        const std::vector<Employer> employes = co_await reading;
        const pdf::Document doc = EmployesListPdf::document(shop_, employes);
        // The callback keeps its own copy and can be called repeatedly; the page format it is
        // given is ignored.
        pdf::LayoutCallback onLayout = [doc](pdf::PageFormat) { return epsRender(doc); };
        auto printing = DorvikPrinting::layoutPdf(std::move(onLayout), std::nullopt, EmployesListPdf::fileName(shop_));
        co_await printing;
        co_return QString();
    } catch (const dorvik::Error& e) {
        qCWarning(lcEmployesPage) << "employee list not exported:" << e.what();
        co_return ErrorTexts::shown(e);
    } catch (const std::exception& e) {
        qCWarning(lcEmployesPage) << "employee list not exported:" << e.what();
        co_return QString::fromUtf8(e.what());
    }
}

QColor EmployesPageState::toneColor(StatutColor tone) const {
    return statutToneColor(tone, sources_.tones);
}

QColor EmployesPageState::statusColor(EmployerStatus status) const { return toneColor(epsToneOf(status)); }

QString EmployesPageState::statusLabel(EmployerStatus status) const {
    // Translates every status, unlike the export's statusText, which fixes the words for active
    // and inactive.
    return AppTranslations::tr(EmployerStatuses::labelKey(status));
}
