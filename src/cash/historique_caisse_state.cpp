/*
 * Drives the cash history page over either live sessions or those of one currency archive, a
 * choice fixed at construction. Live, the list model follows a paged query and rebuilds its
 * filtered copy on each change; for an archive, the sessions are loaded once, kept whole and
 * filtered again for each date range. Selecting a live session shows its row at once and reads its
 * transactions afterwards. Corrections go through one shared path that checks the right, applies
 * the change and rereads the session.
 */
#include "cash/historique_caisse_state.h"

#include "cash/currency_archive_support.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "foundation/write_guard_service.h"
#include "session/utilisateur_keys.h"

#include <QColor>
#include <QLoggingCategory>

#include <exception>

namespace K = CaisseKeys;

namespace {
Q_LOGGING_CATEGORY(lcHistoriqueCaisse, "dorvik.cash.historique")
bool archived(const docdb::Map& data) {
    // A missing, non-text or empty id means that the session is still live.
    const docdb::Value v = data.value(K::currencyArchiveId);
    return v.isString() && !v.toString().isEmpty();
}
// Text that cannot be formatted as a date is shown as stored, so one bad value does not break the
// row.
QString dateText(const QString& iso) {
    try {
        return Dates::dateFormat(iso);
    } catch (const std::exception&) {
        return iso;
    }
}
}  // namespace

void CaisseListModel::follow(QueryListModel* source) {
    // The former source has to be cut off first, or its changes would go on triggering rebuilds.
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    fixed_ = false;
    connect(source, &QAbstractItemModel::modelReset, this, &CaisseListModel::rebuild);
    connect(source, &QAbstractItemModel::layoutChanged, this, &CaisseListModel::rebuild);
    connect(source, &QAbstractItemModel::rowsInserted, this, &CaisseListModel::rebuild);
    connect(source, &QAbstractItemModel::rowsRemoved, this, &CaisseListModel::rebuild);
    connect(source, &QAbstractItemModel::rowsMoved, this, &CaisseListModel::rebuild);
    connect(source, &QAbstractItemModel::dataChanged, this, &CaisseListModel::rebuild);
    // The source may already hold rows, for which no signal will come.
    rebuild();
}

// Works on its own copy of the sessions and moves the kept ones out of it. Detaching the query
// first means no later signal can replace the fixed rows.
void CaisseListModel::setSessions(std::vector<Caisse> sessions, const std::optional<std::pair<QDate, QDate>>& range) {
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = nullptr;
    fixed_ = true;
    beginResetModel();
    rows_.clear();
    for (Caisse& c : sessions) {
        if (c.transactionCount() == 0) continue;
        // Both ends are included: a range from the 3rd to the 5th keeps sessions of the 3rd, 4th
        // and 5th.
        if (range && (c.dateOnly < Dates::dayKey(range->first) || c.dateOnly > Dates::dayKey(range->second))) continue;
        rows_.push_back(std::move(c));
    }
    endResetModel();
}

void CaisseListModel::rebuild() {
    // A page holds at most a few dozen sessions: reading it again whole is cheaper than
    // mapping each change through the filter.
    beginResetModel();
    rows_.clear();
    const int n = source_ ? source_->rowCount() : 0;
    // Skipped documents make the two numberings differ: if source row 1 of 0 to 2 is archived,
    // source row 2 becomes row 1 here. A row number of this list must not be used on the source.
    for (int i = 0; i < n; ++i) {
        const docdb::DocumentSnapshot& doc = source_->document(i);
        if (archived(doc.data())) continue;
        try {
            Caisse c = Caisse::fromJson(doc.id(), doc.data(), clock_);
            if (c.transactionCount() > 0) rows_.push_back(std::move(c));
        } catch (const std::exception&) {
            // a damaged session stays out of the list
        }
    }
    endResetModel();
}

// The list is flat, so a valid parent has no children.
int CaisseListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

// False until setSessions or a source's first load, which lets a view tell a list still waiting
// from an empty one.
bool CaisseListModel::loaded() const { return fixed_ || (source_ && source_->isLoaded()); }

// The row found holds only until the next rebuild, which may renumber the list.
std::optional<int> CaisseListModel::rowOf(const QString& id) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].id == id) return int(i);
    return std::nullopt;
}

QVariant CaisseListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Caisse& c = rows_[size_t(index.row())];
    const auto tr = [](const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); };
    switch (role) {
    case Qt::DisplayRole: return c.utilisateur.value(UtilisateurKeys::nom).toString();
    case QueryListModel::IdRole: return c.id;
    case QueryListModel::SubtitleRole:
        return tr("opening_time") + QStringLiteral(" : ") + dateText(c.openedAt) + QStringLiteral("  ·  ") + tr("closing_time") +
               QStringLiteral(" : ") + (c.closedAt ? dateText(*c.closedAt) : tr("in_progress"));
    case QueryListModel::TrailingRole:
        return tr("transactions_count") + QStringLiteral(" : ") + QString::number(c.transactionCount());
    case QueryListModel::BadgeRole: return c.isOpen() ? tr("cash_session_status_open") : tr("cash_session_closed");
    case QueryListModel::BadgeColorRole: return c.isOpen() ? QColor(0xF5, 0x7C, 0x00) : QColor(0x0B, 0x8E, 0x36);
    default: return {};
    }
}

// A fixed list has no source and so never asks for more.
bool CaisseListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && source_ && source_->canFetchMore(QModelIndex());
}

void CaisseListModel::fetchMore(const QModelIndex& parent) {
    if (canFetchMore(parent)) source_->fetchMore(QModelIndex());
}

// list_ is built from device_'s clock, so device_ has to be initialized before it, and members are
// initialized in the order they are declared.
HistoriqueCaisseState::HistoriqueCaisseState(Boutique shop, CashDevice device, std::optional<QString> archiveId,
                                             std::optional<QString> archiveCurrency,
                                             CurrencyArchiveSupport::RowsLoader archiveRows, QObject* parent)
    : QObject(parent), shop_(std::move(shop)), archiveRows_(std::move(archiveRows)), device_(std::move(device)),
      list_(new CaisseListModel(device_.clock, this)) {
    // An empty archive id counts as none and gives the live page.
    if (archiveId && !archiveId->isEmpty()) archiveId_ = archiveId;
    // The shop takes the archive's currency before the list and the amounts use it; without a
    // currency given, the shop's own stays.
    if (archiveMode() && archiveCurrency && !archiveCurrency->isEmpty())
        shop_ = CurrencyArchiveSupport::boutiqueWithDevise(shop_, *archiveCurrency);
    list_->setCurrency(shop_.devise);
    if (archiveMode()) {
        loading_ = true;
        runInBackground(loadArchive(), logBackgroundFailure(QStringLiteral("cash history archive")));
    } else {
        startLive();
    }
}

// Coroutines still suspended hold their own share of the flag, so they can read it after the
// object is gone and stop before touching a member.
HistoriqueCaisseState::~HistoriqueCaisseState() { *alive_ = false; }

void HistoriqueCaisseState::startLive() {
    std::optional<std::pair<QDateTime, QDateTime>> range;
    // Whole days: the 3rd to the 5th becomes the 3rd at 00:00:00 to the 5th at 23:59:59.
    if (range_) range = std::make_pair(QDateTime(range_->first, QTime(0, 0)), QDateTime(range_->second, QTime(23, 59, 59)));
    QueryListModel* old = query_;
    query_ = new QueryListModel(Caisse::buildBaseQuery(shop_, range, device_), {}, pageSize, this);
    // The list moves to the new query before the old one is scheduled for deletion, as follow()
    // still has to disconnect from the old one.
    list_->follow(query_);
    if (old) old->deleteLater();
}

QCoro::Task<void> HistoriqueCaisseState::loadArchive() {
    const std::shared_ptr<bool> alive = alive_;
    std::vector<Caisse> loaded;
    QString error;
    try {
        auto load = CurrencyArchiveSupport::loadCaisses(archiveRows_, *archiveId_, device_.clock);
        loaded = co_await load;
    } catch (const std::exception& e) {
        // Said, with a retry: an unread archive must not pass for one without sessions.
        qCWarning(lcHistoriqueCaisse) << "archive unread:" << e.what();
        loaded.clear();
        error = AppTranslations::tr(QStringLiteral("currency_archive_load_error"));
    }
    // From here on members are used, so this check must stay between the wait and the first of
    // them.
    if (!*alive) co_return;
    archived_ = std::move(loaded);
    archiveError_ = error;
    // The list gets a copy; archived_ keeps every session so that another range can be applied
    // without reading again.
    list_->setSessions(archived_, range_);
    loading_ = false;
    emit loadingChanged();
}

void HistoriqueCaisseState::retryArchive() {
    // While a load is running a retry does nothing, so two loads never fill the list in turn.
    if (!archiveMode() || loading_) return;
    loading_ = true;
    archiveError_.clear();
    emit loadingChanged();
    runInBackground(loadArchive(), logBackgroundFailure(QStringLiteral("cash history archive")));
}

void HistoriqueCaisseState::setRange(std::optional<std::pair<QDate, QDate>> range) {
    // Dates given in reverse are swapped rather than matching nothing.
    if (range && range->second < range->first) std::swap(range->first, range->second);
    range_ = range;
    if (archiveMode()) {
        // During a load only the range is stored; loadArchive applies it when the sessions arrive.
        if (!loading_) list_->setSessions(archived_, range_);
    } else {
        startLive();
    }
    emit rangeChanged();
}

void HistoriqueCaisseState::toggleFilters() {
    expanded_ = !expanded_;
    emit filtersToggled();
}

// The selection is announced at once with what the row holds, and again when the transactions have
// been read. In archive mode nothing further is read.
void HistoriqueCaisseState::select(const Caisse& session) {
    selected_ = session;
    emit selectionChanged();
    // The list row holds the session document; its transactions' own documents come after.
    if (!session.documentsRead && !archiveMode())
        runInBackground(readSelected(session), logBackgroundFailure(QStringLiteral("cash history transactions")));
}

QCoro::Task<void> HistoriqueCaisseState::readSelected(Caisse session) {
    const std::shared_ptr<bool> alive = alive_;
    auto reading = Caisse::withTransactions(std::move(session), device_);
    Caisse read = co_await reading;
    // The result is dropped if the selection moved on meanwhile: with A chosen and then B, A's
    // late answer has another id. It is also dropped when the selected session already has its
    // transactions.
    if (!*alive || !selected_ || selected_->id != read.id || selected_->documentsRead) co_return;
    selected_ = std::move(read);
    emit selectionChanged();
}

bool HistoriqueCaisseState::canManage(const Caisse& session) const {
    const auto user = device_.user ? device_.user() : std::nullopt;
    if (!user) return false;
    // The empty id is ruled out first, so a user without an id does not match a session that names
    // none.
    if (!user->id.isEmpty() && session.utilisateur.value(QStringLiteral("id")).toString() == user->id) return true;
    return user->canManageEntreprise();
}

QString HistoriqueCaisseState::moneyText(qint64 amount) const { return Money::moneyFormat(docdb::Value(amount), shop_.devise); }

// A cancellation counts as outgoing whatever its sign, so one of 500 does too; for other types an
// amount of 0 is already outgoing.
bool HistoriqueCaisseState::isOutgoing(const PosTransaction& t) {
    return t.type.contains(QStringLiteral("Annulation")) || t.amount <= 0;
}

QCoro::Task<HistoriqueCaisseState::Outcome> HistoriqueCaisseState::removeTransaction(PosTransaction transaction) {
    auto task = correct(Fix::Transaction, transaction);
    const Outcome out = co_await task;
    co_return out;
}

QCoro::Task<HistoriqueCaisseState::Outcome> HistoriqueCaisseState::clearOpening() {
    auto task = correct(Fix::Opening, std::nullopt);
    const Outcome out = co_await task;
    co_return out;
}

QCoro::Task<HistoriqueCaisseState::Outcome> HistoriqueCaisseState::clearClosing() {
    auto task = correct(Fix::Closing, std::nullopt);
    const Outcome out = co_await task;
    co_return out;
}

// Without a selection, or when the page is gone by the end, the Outcome is empty, so there is
// nothing to announce.
QCoro::Task<HistoriqueCaisseState::Outcome> HistoriqueCaisseState::correct(Fix fix, std::optional<PosTransaction> transaction) {
    if (!selected_) co_return Outcome{};
    const std::shared_ptr<bool> alive = alive_;
    // A copy, because selected_ may change while the correction is suspended.
    const Caisse session = *selected_;
    QString done;
    try {
        // The services check the right too; this keeps a refused action from being attempted.
        if (!canManage(session)) throw std::runtime_error(AppTranslations::tr(QStringLiteral("access_denied")).toStdString());
        switch (fix) {
        // The transaction is dereferenced unchecked, so this case may be asked for only with one,
        // as removeTransaction does.
        case Fix::Transaction: {
            auto removing = session.removeTransaction(*transaction, device_);
            co_await removing;
            done = QStringLiteral("cash_transaction_deleted");
            break;
        }
        case Fix::Opening:
            session.clearInitialAmount(device_);
            done = QStringLiteral("cash_opening_amount_deleted");
            break;
        case Fix::Closing:
            session.clearClosingAmount(device_);
            done = QStringLiteral("cash_closing_amount_deleted");
            break;
        }
        // The selection is refreshed from the stored session before success is reported, so the
        // page does not keep the amounts from before the correction.
        auto rereading = reread(session.id);
        co_await rereading;
    } catch (const std::exception& e) {
        co_return Outcome{false, WriteGuardService::errorText(e)};
    }
    if (!*alive) co_return Outcome{};
    co_return Outcome{true, AppTranslations::tr(done)};
}

QCoro::Task<void> HistoriqueCaisseState::reread(QString id) {
    const std::shared_ptr<bool> alive = alive_;
    auto reading = Caisse::read(id, device_);
    const std::optional<Caisse> session = co_await reading;
    // A session that is no longer found leaves the selection as it was.
    if (!*alive || !session) co_return;
    select(*session);
}
