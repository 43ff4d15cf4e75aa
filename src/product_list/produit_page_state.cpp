#include "product_list/produit_page_state.h"

#include "catalogue/produit_detail_args.h"
#include "catalogue/produit_editor_args.h"
#include "catalogue/produit_filters.h"
#include "foundation/local_keys.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "foundation/view_mode_store.h"
#include "platform/key_value_store.h"
#include "product_list/produit_alerts_state.h"
#include "product_list/produit_labels.h"
#include "product_list/produit_stats_state.h"
#include "product_list/transfert_indicator_state.h"
#include "session/session_user_source.h"
#include "shell/shell_routes.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <utility>

namespace {
Q_LOGGING_CATEGORY(lcProduitPage, "dorvik.product_list")

QVariant formatRow(const docdb::DocumentSnapshot& doc, int role) {
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return doc.data().value(ProduitKeys::nom).toString();
    return {};
}

QCoro::Task<void> readCategories(QPointer<ProduitPageState> self, WriteGuardService& guard, docdb::Query query,
                                 std::function<void(QList<Categorie>)> done) {
    const docdb::QuerySnapshot snap = co_await getQueryOfflineSafe(guard, std::move(query));
    if (!self) co_return;  // the page closed meanwhile
    QList<Categorie> out;
    for (const auto& doc : snap.docs()) {
        try {
            out.append(Categorie::fromJson(doc.id(), doc.data()));
        } catch (const std::exception& e) {
            qCWarning(lcProduitPage) << "category skipped" << doc.id() << e.what();
        }
    }
    done(std::move(out));
}
}  // namespace

ProduitPageState::ProduitPageState(Boutique shop, Navigator& nav, ProduitPageSources sources, QObject* parent)
    : QObject(parent),
      nav_(nav),
      store_(sources.store),
      clock_(sources.clock),
      images_(sources.images),
      session_(sources.session),
      viewer_(ProduitListRules::Viewer::of(shop, sources.session.user(), sources.session.roles())),
      db_(sources.db),
      guard_(sources.guard),
      http_(sources.http) {
    table_ = ViewModeStore::isTable(store_, LocalKeys::viewTypeArticle, true);
    rebuildList();
    stats_ = new ProduitStatsState(
        clock_, guard_,
        [this] {
            ProduitStatistiques::Request r;
            r.query = query();
            r.shop = this->shop();
            r.cashier = viewer_.cashier;
            r.pressing = viewer_.pressing;
            if (stockFilter_ == ProduitFilters::belowCriticalThreshold) r.kept = ProduitListRules::keptBelowThreshold;
            r.giveWay = listGiveWay();
            return r;
        },
        this);
    alerts_ = new ProduitAlertsState(db_, guard_, this->shop(), clock_, listGiveWay(), this);
    const auto user = session_.user();
    const QString entrepriseId = user && user->entreprise ? user->entreprise->value(QStringLiteral("id")).toString() : QString();
    transfers_ = new TransfertIndicatorState(db_, this->shop().id, entrepriseId, this);
    loadStatsAfterFirstPage();
}

void ProduitPageState::loadStatsAfterFirstPage() {
    // The figures and the alerts count and walk whole queries on this thread: started with the
    // page, they ran before the list's first rows were painted (half the first frame's work).
    // They start once the list has its first rows (or failed, or was replaced).
    stats_->expect();
    auto started = std::make_shared<bool>(false);
    QueryListModel* list = list_.get();
    const auto start = [this, started, list](bool ready) {
        if (!ready || std::exchange(*started, true)) return;
        QTimer::singleShot(0, this, [this] {
            firstPageIn_ = true;
            followFigures();
            stats_->loadIfNeeded();
            if (shown_) alerts_->setShown(true);
        });
    };
    connect(list, &QueryListModel::snapshotApplied, this, [start, list] { start(!list->fetching()); });
    connect(list, &QueryListModel::failed, this, [start] { start(true); });
    connect(list, &QObject::destroyed, this, [start] { start(true); });
}

ProduitPageState::~ProduitPageState() { figuresListener_.remove(); }

void ProduitPageState::followFigures() {
    figuresListener_.remove();
    if (!firstPageIn_) return;
    // Only what changes after registration: no snapshot of the whole selection on each commit.
    QPointer<ProduitPageState> self(this);
    figuresListener_ = query().addChangeListener(
        [self](const docdb::QuerySnapshot&) {
            if (self) self->figuresQueryChanged();
        },
        [](const docdb::Error& e) { qCWarning(lcProduitPage) << "figures no longer followed" << e.message(); });
}

void ProduitPageState::figuresQueryChanged() {
    if (!shown_) {
        figuresStale_ = true;
        return;
    }
    // The figures wait for the changes to be still (a sale moves several products at once).
    stats_->refresh();
}

ProduitWalk::GiveWay ProduitPageState::listGiveWay() {
    // The figures and counts walk up to the whole shop on this thread: they read nothing while
    // the list answers, nor in the moment after, when its rows are still to be painted and
    // the next keystroke may come, so a keystroke's page comes first.
    QPointer<ProduitPageState> self(this);
    return {[self] {
                if (!self || !self->list_) return false;
                return self->list_->answering() || self->clock_.nowMs() - self->lastAnswerMs_ < kListQuietMs;
            },
            &clock_};
}

docdb::Query ProduitPageState::query() const {
    std::optional<QString> categorieId;
    if (categorie_) categorieId = categorie_->id;
    const QString filter = stockFilter_.value_or(QString());
    if (barcode_) return Produit::paginateByBarcode(db_, clock_, shop().id, search_, *barcode_, categorieId, filter);
    return Produit::paginate(db_, clock_, shop().id, search_, categorieId, filter);
}

void ProduitPageState::rebuildList() {
    const int page = view() == View::grid ? ProduitListRules::kGridPage : ProduitListRules::kRowsPage;
    // The views of the old list let go of it when they hear of the new one.
    if (list_) list_.release()->deleteLater();
    list_ = std::make_unique<QueryListModel>(query(), formatRow, page);
    connect(list_.get(), &QueryListModel::snapshotApplied, this, [this] { lastAnswerMs_ = clock_.nowMs(); });
    list_->setLocalTest(localTest());
    emit listReplaced();
}

QueryListModel::LocalTest ProduitPageState::localTest() const {
    // "below_critical_threshold" is finished on the device: the query keeps every product with a
    // threshold, the list only those at or under it.
    if (stockFilter_ != ProduitFilters::belowCriticalThreshold) return {};
    return [](const docdb::DocumentSnapshot& doc) {
        try {
            return ProduitListRules::keptBelowThreshold(Produit::fromJson(doc.id(), doc.data()));
        } catch (const std::exception&) {
            return false;
        }
    };
}

void ProduitPageState::requery() {
    list_->setLocalTest(localTest());
    list_->setQuery(query());
    emit queryChanged();
    followFigures();
    figuresStale_ = false;
    stats_->refresh();
}

namespace {
// A name is rarely typed with a digit, a code nearly always: only such a text costs a look-up.
bool mayBeCode(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }) && !Produit::barcodeForms(text).empty();
}
}  // namespace

void ProduitPageState::setSearch(const QString& text) {
    if (text == search_) return;
    search_ = text;
    barcode_.reset();
    const quint64 generation = ++searchGeneration_;
    probing_ = mayBeCode(text);
    if (probing_) runInBackground(lookUpBarcode(generation, text), logBackgroundFailure(QStringLiteral("product list barcode search")));
    else requery();
    emit filtersChanged();
}

QCoro::Task<void> ProduitPageState::lookUpBarcode(quint64 generation, QString text) {
    QPointer<ProduitPageState> self(this);
    const QString shopId = shop().id;
    std::optional<Produit::BarcodeHeld> found;
    try {
        // The shop's products, whatever the filters: whether the text is a code does not
        // depend on them. Older records hold their code as the whole field.
        for (const Produit::BarcodeHeld held : {Produit::BarcodeHeld::element, Produit::BarcodeHeld::whole}) {
            const docdb::QuerySnapshot snap = co_await getQueryOfflineSafe(self->guard_, Produit::paginateByBarcode(self->db_, self->clock_, shopId, text, held).limit(1));
            if (!self || self->searchGeneration_ != generation) co_return;
            if (!snap.docs().empty()) {
                found = held;
                break;
            }
        }
    } catch (const std::exception& e) {
        qCWarning(lcProduitPage) << "barcode look-up failed, searching by name" << e.what();
    }
    if (!self || self->searchGeneration_ != generation) co_return;
    barcode_ = found;
    probing_ = false;
    requery();
}

void ProduitPageState::setCategorie(const std::optional<QString>& id) {
    std::optional<Categorie> found;
    if (id)
        for (const Categorie& c : categories_)
            if (c.id == *id) {
                found = c;
                break;
            }
    if ((found ? found->id : QString()) == (categorie_ ? categorie_->id : QString()) && found.has_value() == categorie_.has_value())
        return;
    categorie_ = std::move(found);
    requery();
    emit filtersChanged();
}

void ProduitPageState::setStockFilter(const std::optional<QString>& key) {
    std::optional<QString> next = key && stockFilterOptions().contains(*key) ? key : std::nullopt;
    if (next == stockFilter_) return;
    stockFilter_ = std::move(next);
    requery();
    emit filtersChanged();
}

void ProduitPageState::resetForm() {
    if (!categorie_ && !stockFilter_) return;
    categorie_.reset();
    stockFilter_.reset();
    requery();
    emit filtersChanged();
}

void ProduitPageState::loadCategories() {
    QPointer<ProduitPageState> self(this);
    runInBackground(readCategories(self, guard_, Categorie::get(db_, shop().id),
                                   [self](QList<Categorie> list) {
                                       if (self) self->setCategories(std::move(list));
                                   }),
                    logBackgroundFailure(QStringLiteral("product list categories")));
}

void ProduitPageState::setCategories(QList<Categorie> categories) {
    categories_.append(categories);
    emit categoriesChanged();
}

ProduitPageState::View ProduitPageState::view() const {
    if (listOnly_) return View::list;
    return table_ ? View::table : View::grid;
}

void ProduitPageState::layoutFor(bool mobile) {
    if (!mobile || listOnly_) return;
    const View before = view();
    listOnly_ = true;
    table_ = false;
    if (view() == before) return;
    rebuildList();
    emit viewChanged();
}

void ProduitPageState::toggleView() {
    if (listOnly_) return;
    table_ = !table_;
    rebuildList();
    emit viewChanged();
    ViewModeStore::write(store_, LocalKeys::viewTypeArticle, table_);
}

std::optional<Produit> ProduitPageState::produitAt(int row) const {
    if (row < 0 || row >= list_->rowCount()) return std::nullopt;
    const docdb::DocumentSnapshot& doc = list_->document(row);
    try {
        return Produit::fromJson(doc.id(), doc.data());
    } catch (const std::exception& e) {
        qCWarning(lcProduitPage) << "unreadable product" << doc.id() << e.what();
        return std::nullopt;
    }
}

bool ProduitPageState::mayEdit() const {
    const auto user = session_.user();
    return user && user->can(UserAction::ajouterModifierDesProduits, session_.roles());
}

bool ProduitPageState::mayDelete() const {
    const auto user = session_.user();
    return user && user->can(UserAction::supprimerDesProduits, session_.roles());
}

void ProduitPageState::openDetail(const Produit& p) {
    editorOpened_ = true;  // the detail edits and deletes too
    nav_.pushPage(ProduitDetailArgs{p, shop()});
}

bool ProduitPageState::openEditor(const Produit& p) {
    if (!mayEdit()) return false;
    editorOpened_ = true;
    nav_.pushPage(ProduitEditorArgs{shop(), p});
    return true;
}

bool ProduitPageState::openCreate() {
    if (!mayEdit()) return false;
    editorOpened_ = true;
    nav_.pushPage(ProduitEditorArgs{shop()});
    return true;
}

bool ProduitPageState::deleteProduit(const Produit& p) {
    if (!mayDelete()) return false;
    runInBackground(
        [](QPointer<ProduitPageState> self, Produit p, const SessionUserSource& session, WriteGuardService& guard, docdb::Database db) -> QCoro::Task<void> {
            if (!co_await p.remove(session, guard, db)) {
                qCWarning(lcProduitPage) << "product delete refused" << p.id;
                co_return;
            }
            // The alerts' counts are read, not followed: a product gone from the page must
            // leave them too.
            if (!self) co_return;
            self->stats_->refresh();
            self->alerts_->refresh();
        }(QPointer<ProduitPageState>(this), p, session_, guard_, db_),
        logBackgroundFailure(QStringLiteral("product delete")));
    return true;
}

void ProduitPageState::setShown(bool shown) {
    shown_ = shown;
    if (firstPageIn_ || !shown) alerts_->setShown(shown);
    // Back on top: what changed while hidden is counted now (and the editor's or the detail's
    // work, which may not have reached the store when the page went).
    if (!shown || !firstPageIn_) return;
    const bool edited = std::exchange(editorOpened_, false);
    if (std::exchange(figuresStale_, false) || edited) stats_->refresh();
}

void ProduitPageState::showAlert(const QString& filterKey) { setStockFilter(filterKey); }

void ProduitPageState::openTransfers() { nav_.push(ModuleRoutes::transferts, ModuleArgs::forShop(shop())); }

QCoro::Task<void> ProduitPageState::printLabels(Produit p, BarcodeLabelRequest request) {
    QPointer<ProduitPageState> self(this);
    auto printing = ProduitLabels::print(session_, guard_, db_, std::move(p), shop(), std::move(request));
    const bool wrote = co_await printing;
    if (wrote && self) self->alerts_->refresh();
}

QCoro::Task<ProduitStockReport::Built> ProduitPageState::stockReport() {
    ProduitStockReport::Request r;
    r.shop = shop();
    r.search = search_;
    r.barcode = barcode_;
    r.filter = stockFilter_;
    r.categorie = categorie_;
    r.cashier = viewer_.cashier;
    r.pressing = viewer_.pressing;
    auto building = ProduitStockReport::build(std::move(r), db_, guard_, http_, clock_);
    co_return co_await building;
}
