/*
 * Drives a shop's transfers page: one live list and one searchable model per tab, plus the counts
 * by status. A change in a list first refills its model and then goes out as listChanged, joined
 * by countsChanged when it is the first tab's. The search narrows the models only, so counts(),
 * which reads the first live list directly, is unaffected by it. Without an enterprise id the
 * lists are built on no queries and stay empty.
 */
#include "stock_control/transfert_page_state.h"

#include "foundation/app_translations.h"
#include "roles/user_action.h"
#include "session/session_user_source.h"
#include "stock/transfert_boutique_keys.h"

#include <QSet>

namespace {
namespace TPSK = TransfertBoutiqueKeys;

// Gives an empty text when there is no user or the user has no enterprise; hasEnterprise() rests
// on that.
QString entrepriseOf(const SessionUserSource& session) {
    const std::optional<Utilisateur> user = session.user();
    return user && user->entreprise ? user->entreprise->value(QStringLiteral("id")).toString() : QString();
}

// The pending tab and the cards' query read "status" as stored: only "en_attente" is pending
// there, while the record reads a missing status as pending.
std::vector<docdb::Query> tabQueries(const docdb::Database& db, const QString& shop, const QString& entreprise, const QString& status) {
    std::vector<docdb::Query> qs = TransfertBoutique::get(db, shop, entreprise);
    if (status == QStringLiteral("tous")) return qs;
    std::vector<docdb::Query> out;
    out.reserve(qs.size());
    // The status condition is added to each query, so a tab has as many live queries as the
    // unfiltered list.
    for (const docdb::Query& q : qs) out.push_back(q.whereEqualTo(TPSK::status, status));
    return out;
}
}  // namespace

const std::array<TransfertPageState::Tab, TransfertPageState::kTabs>& TransfertPageState::tabs() {
    // Said again at each call, in the screen's language of the moment.
    static std::array<Tab, kTabs> t;
    // The one static array is overwritten, so a reference kept from an earlier call shows the new
    // texts. The "tous" entry must stay first: counts() and countsChanged rely on index 0 being
    // the unfiltered list.
    t = {{
        {T("transfer_tab_all"), T("transfer_tab_all"), QStringLiteral("tous"), QStringLiteral("list"), T("transfer_none_found"), true},
        {T("transfer_tab_pending"), T("transfer_tab_pending_short"), TPSK::enAttente, QStringLiteral("schedule"), T("transfer_none_pending"), true},
        {T("transfer_tab_confirmed"), QStringLiteral("OK"), TPSK::confirme, QStringLiteral("check_circle"), T("transfer_none_confirmed"), false},
        {T("transfer_tab_rejected"), QStringLiteral("KO"), TPSK::rejete, QStringLiteral("cancel"), T("transfer_none_rejected"), false},
    }};
    return t;
}

TransfertPageState::TransfertPageState(StockControlSources sources, Boutique shop, QObject* parent)
    : QObject(parent), sources_(std::move(sources)), shop_(std::move(shop)), entrepriseId_(entrepriseOf(sources_.session)) {
    for (int i = 0; i < kTabs; ++i) {
        std::vector<docdb::Query> queries;
        if (hasEnterprise()) queries = tabQueries(sources_.db, shop_.id, entrepriseId_, tabs()[size_t(i)].status);
        live_[size_t(i)] = std::make_unique<TransfertLiveList>(std::move(queries));
        // Created before the connection below, so its own slot on changed runs first and the rows
        // are already fresh when listChanged reaches a listener.
        models_[size_t(i)] = new TransfertListModel(*live_[size_t(i)], shop_.id, this);
        connect(live_[size_t(i)].get(), &TransfertLiveList::changed, this, [this, i] {
            emit listChanged(i);
            if (i == 0) emit countsChanged();
        });
    }
}

TransfertPageState::~TransfertPageState() {
    // The models read the lists: they go first.
    for (TransfertListModel*& m : models_) {
        // The models are also children of this object, and QObject would delete them only after
        // the members, live_ included, were destroyed.
        delete m;
        m = nullptr;
    }
}

bool TransfertPageState::canCreate() const { return hasEnterprise() && sources_.session.can(UserAction::transfererEntrepot); }

// The index is not checked here or in liveList(): tab must lie from 0 to kTabs - 1.
TransfertListModel* TransfertPageState::list(int tab) const { return models_[size_t(tab)]; }
const TransfertLiveList* TransfertPageState::liveList(int tab) const { return live_[size_t(tab)].get(); }

TransfertPageState::Counts TransfertPageState::counts() const {
    Counts c;
    const TransfertLiveList& all = *live_[0];
    // A list without queries reports itself loaded, so the enterprise is tested too; otherwise
    // zeros would pass for real counts.
    c.loaded = hasEnterprise() && all.loaded();
    for (const TransfertBoutique& t : all.transferts()) {
        // A status outside these three, such as a cancelled one, adds to no counter.
        if (t.status == TPSK::enAttente) ++c.pending;
        else if (t.status == TPSK::confirme) ++c.confirmed;
        else if (t.status == TPSK::rejete) ++c.rejected;
    }
    return c;
}

void TransfertPageState::selectTab(int tab) {
    if (tab < 0 || tab >= kTabs || tab == tab_) return;
    tab_ = tab;
    emit tabChanged(tab);
}

void TransfertPageState::setSearch(const QString& text) {
    if (text == search_) return;
    search_ = text;
    // All the tabs are narrowed, not just the current one, so switching tabs needs no new
    // filtering.
    for (int i = 0; i < kTabs; ++i) {
        models_[size_t(i)]->setSearch(text);
        emit listChanged(i);
    }
}
