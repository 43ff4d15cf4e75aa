/*
 * Runs the order screen: it holds the filters, the list, the figures and the selected order, and
 * links them by signals. Filter and list changes ask for new figures, and changed() tells the view
 * to redraw. The constructor wires the parts, then start() makes the first request and launches
 * the background reads, once. Coroutines that use members after an await hold a QPointer and test
 * it first. Payment changes end in showChanged(), which keeps list, selection and figures in step.
 * In archive mode the list comes from the archive, and editing and trashing are refused.
 */
#include "order_management/commande_page_state.h"

#include "order_management/commande_after_retour.h"
#include "order_management/retour_defectueux_sheet.h"

#include "cash/cash_routes.h"
#include "cash/currency_archive_support.h"
#include "clock/clock.h"
#include "customer_display/display_services.h"
#include "documents/free_invoice_args.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "order_management/order_filter_pickers.h"
#include "order_management/order_stats_cache.h"
#include "order_management/order_stats_state.h"
#include "foundation/query_list_model.h"
#include "orders/boutique_cargo.h"
#include "orders/boutique_pressing.h"
#include "orders/order_list_filter_state.h"
#include "orders/order_scan_state.h"
#include "printing/tickets/print_entry_points.h"
#include "session/session_user_source.h"
#include "session/boutique_keys.h"
#include "session/entreprise.h"
#include "session/entreprise_keys.h"
#include "session/session_user.h"
#include "session/utilisateur_keys.h"
#include "shell/selling_entry.h"
#include "shell/shell_routes.h"

#include <QPointer>
#include <QTimer>

namespace {
// The order trash's route, which its screens' library registers.
const QString corbeilleRoute = QStringLiteral("commande_corbeille");

// The archive's currency goes into a copy used for display. args_.boutique keeps the shop's own
// currency, and it is the one that the filters, the cache and the routes use.
Boutique shownShop(const CommandePageArgs& args) {
    if (!args.archiveMode() || !args.archiveDevise) return args.boutique;
    return CurrencyArchiveSupport::boutiqueWithDevise(args.boutique, *args.archiveDevise);
}
}  // namespace

// shop_ is computed from args_ and actions_ from sources_, so the class must declare args_ and
// sources_ before them: members initialise in declaration order.
CommandePageState::CommandePageState(CommandePageSources sources, CommandePageArgs args, Navigator& nav, QObject* parent)
    : QObject(parent), sources_(std::move(sources)), args_(std::move(args)), nav_(nav), shop_(shownShop(args_)),
      actions_(sources_.device) {
    // The query follows the shop as handed in; the columns follow its document once read.
    filters_ = std::make_unique<OrderListFilterState>(args_.boutique, sources_.device.db, sources_.device.clock.get(), args_.proformat,
                                                      args_.archiveMode(), this);
    documentsLabel_ = args_.documentsLabel(shop_);
    scan_ = std::make_unique<OrderScanState>(*filters_);
    connect(scan_.get(), &OrderScanState::selectedChanged, this, &CommandePageState::select);
    pickers_ = std::make_unique<OrderFilterPickers>(args_.boutique, sources_.device.db, sources_.device.guard, sources_.device.user,
                                                    sources_.device.session);
    // This flag starts from the shop handed in; initBoutique() sets it again, with the other kind
    // flags, from the stored document.
    kind_.storefront = args_.boutique.siteWeb.actif;
    OrderStatsState::Sources statsSources{sources_.stats, sources_.device, {}, {}};
    // A callback rather than a copy, so the cards see the kind flags and the user's rights as they
    // are when asked, not as they were at construction.
    statsSources.view = [this] {
        OrderStatCard::View v;
        v.shop = shop_;
        v.cargo = kind_.isCargo;
        v.pressing = kind_.isPressing;
        v.hospitality = kind_.isHospitality;
        const auto u = user();
        v.voirSolde = u && u->can(UserAction::voirSolde, sources_.device.permissions());
        v.voirBenefices = u && u->can(UserAction::voirBenefices, sources_.device.permissions());
        return v;
    };
    // list_ is created further down and can be replaced later, so it is looked up at call time.
    // While there is none, the answer is an empty set of orders.
    statsSources.archiveOrders = [this] { return list_ ? list_->filteredArchiveCommandes() : std::vector<Commande>{}; };
    stats_ = std::make_unique<OrderStatsState>(*filters_, std::move(statsSources), this);
    reports_ = std::make_unique<CommandeReportState>(*this, sources_.deliveryPlanSms);
    const std::optional<Utilisateur> u = user();
    // With nobody signed in the preference is empty, which opens the table, or the grid for orders
    // in progress.
    tableView_ = args_.initialTableView(u ? u->viewTypeCommande : QString());
    if (args_.archiveMode()) {
        // This list has no page size and is not replaced while the screen lives, as
        // ensurePageSize() leaves archives alone. Its own signal drives the figures, so
        // bindStatsToList() is not called for it.
        list_ = std::make_unique<OrderListService>(*filters_, sources_.archive, *args_.archiveId);
        connect(list_.get(), &OrderListService::archiveChanged, this, &CommandePageState::changed);
        connect(list_.get(), &OrderListService::archiveChanged, stats_.get(), &OrderStatsState::request);
    } else {
        makeList(tableView_ ? OrderListService::tablePageSize : OrderListService::cardPageSize);
    }
}

CommandePageState::~CommandePageState() = default;

void CommandePageState::makeList(int pageSize) {
    pageSize_ = pageSize;
    // The previous service is destroyed here, so pointers to it must not be kept. Connections made
    // to the old model do not carry over, which is why the figures are bound again after each
    // replacement.
    list_ = std::make_unique<OrderListService>(*filters_, pageSize);
    bindStatsToList();
}

void CommandePageState::bindStatsToList() {
    if (QueryListModel* model = list_->model()) {
        // A page or a new query of the list brings orders the figures already hold: asked again,
        // through the cache.
        connect(model, &QueryListModel::snapshotApplied, stats_.get(), [this] {
            // Snapshots that arrive before start() are passed over, since start() makes the first
            // request itself.
            if (started_) stats_->request();
        });
        // A change of the listed orders, from this device or another one, outdates the shop's
        // figures however fresh they are, and a computation still running may have read before it.
        connect(model, &QueryListModel::documentsChanged, stats_.get(), [this] {
            if (!started_) return;
            // The cached figures have to go before the request, or it could be answered with them.
            if (sources_.stats) sources_.stats->dropShop(args_.boutique.id);
            stats_->request();
        });
    }
}

void CommandePageState::start() {
    // A second run would connect the filter signals twice and so double each later request. Until
    // the first run, filter changes ask for no figures.
    if (started_) return;
    started_ = true;
    connect(filters_.get(), &OrderListFilterState::changed, stats_.get(), &OrderStatsState::request);
    connect(filters_.get(), &OrderListFilterState::statsRevisionChanged, stats_.get(), &OrderStatsState::request);
    stats_->request();
    if (sources_.pushRegistration) runInBackground(sources_.pushRegistration(), logBackgroundFailure(QStringLiteral("orders.push")));
    runInBackground(initBoutique(), logBackgroundFailure(QStringLiteral("orders.boutique")));
    runInBackground(initDeliveryStatus(), logBackgroundFailure(QStringLiteral("orders.deliveryStatus")));
    if (args_.commandeId) {
        const QString id = *args_.commandeId;
        // A zero timer fires on a later turn of the event loop, after start() has returned, so
        // listeners connected by then receive commandeOpened. Using this as context drops the call
        // if the screen is destroyed first.
        QTimer::singleShot(0, this, [this, id] {
            runInBackground(openHandedCommande(id), logBackgroundFailure(QStringLiteral("orders.open")));
        });
    }
    if (args_.boutique.isHospitality()) {
        if (sources_.displays) sources_.displays->ensureRemoteSync(args_.boutique);
        // Started once here, and for hospitality shops only; the check then keeps rescheduling
        // itself.
        scheduleKitchenCheck();
    }
}

QCoro::Task<void> CommandePageState::initBoutique() {
    QPointer<CommandePageState> self(this);
    const QString id = args_.boutique.id;
    const docdb::Database db = sources_.device.db;
    std::optional<Boutique> fresh;
    try {
        const docdb::DocumentSnapshot snap = co_await getDocOfflineSafe(sources_.device.guard, db.collection(BoutiqueKeys::collection).doc(id));
        if (snap.exists()) fresh = Boutique::fromJson(id, snap.data());
    } catch (const std::exception&) {
        // The kind stays as it started: the table then shows the first kind's columns.
    }
    // The screen may have closed during the read, and all that follows writes its members. A
    // missing document leaves the starting kind in place, as a failed read does.
    if (!self || !fresh) co_return;
    const std::optional<BoutiqueType> type = fresh->boutiqueType();
    kind_.suivreLivraison = fresh->suivreLivraison;
    kind_.isLivraison = type == BoutiqueType::entrepriseLivraison;
    kind_.isCargo = type == BoutiqueType::entrepriseCargo;
    kind_.isPressing = type == BoutiqueType::pressingBlanchisserie;
    kind_.isHospitality = fresh->isHospitality();
    kind_.storefront = fresh->siteWeb.actif;
    // Cargo and pressing shops have no wholesale field in sheetFields(), so a value already set
    // would go on narrowing the list with nothing on the sheet to clear it.
    if (kind_.isCargo || kind_.isPressing) filters_->update([](OrderFilters& f) { f.commandeEnGros.reset(); });
    // The cards read the kind through the view callback, so they are rebuilt only once all the
    // flags are set.
    stats_->rebuildCards();
    emit changed();
}

QCoro::Task<void> CommandePageState::initDeliveryStatus() {
    QPointer<CommandePageState> self(this);
    const QString entrepriseId = records::textForm(args_.boutique.entreprise.value(EntrepriseKeys::id)).value_or(QString());
    // Without a company id there is no document to read, and the flag stays as it is.
    if (entrepriseId.isEmpty()) co_return;
    bool on = false;
    try {
        const docdb::DocumentSnapshot snap =
            co_await getDocOfflineSafe(sources_.device.guard, sources_.device.db.collection(EntrepriseKeys::collection).doc(entrepriseId));
        on = Entreprise::showsDeliveryStatusOnDocuments(snap);
    } catch (const std::exception&) {
        on = false;
    }
    // An unchanged value sends no signal, which spares the view a redraw.
    if (!self || on == deliveryStatus_) co_return;
    deliveryStatus_ = on;
    emit changed();
}

QCoro::Task<void> CommandePageState::openHandedCommande(QString id) {
    QPointer<CommandePageState> self(this);
    const platform::Clock& clock = sources_.device.clock;  // outlives the screen
    std::optional<Commande> order;
    try {
        const docdb::DocumentSnapshot snap =
            co_await getDocOfflineSafe(sources_.device.guard, sources_.device.db.collection(CommandeKeys::collection).doc(id));
        if (snap.exists()) order = Commande::fromJson(id, snap.data(), clock);
    } catch (const std::exception&) {
        order.reset();
    }
    if (!self || !order) co_return;
    // An id from a push or another screen opens only an order of this screen's shop.
    const QString orderShop = records::textForm(order->boutiqueMap.value(BoutiqueKeys::id)).value_or(QString());
    // An order that names no shop is refused like one from another shop.
    if (orderShop.isEmpty() || orderShop != args_.boutique.id) co_return;
    // Selected before the signal goes out, so a listener that calls commandeForModal() already
    // gets this order.
    select(*order);
    emit commandeOpened(*order);
}

QString CommandePageState::showAllOrdersText() const {
    // An archive's label is its currency code, which reads as no kind of document.
    if (isArchiveMode()) return AppTranslations::tr(QStringLiteral("show_all"));
    QString text = AppTranslations::tr(QStringLiteral("show_all_orders"));
    // If the translation reads "Show all {orders}" and the label is "orders", the result is "Show
    // all orders".
    return text.replace(QStringLiteral("{orders}"), documentsLabel_);
}

std::optional<Utilisateur> CommandePageState::user() const {
    // Asked of the device on each call, so a sign-out or a change of user counts from the next
    // check on. Without a user source, nobody is signed in.
    return sources_.device.user ? sources_.device.user() : std::nullopt;
}

bool CommandePageState::canSeeProfit() const {
    const auto u = user();
    return u && u->can(UserAction::voirBenefices, sources_.device.permissions());
}

bool CommandePageState::showsTrash() const {
    const auto u = user();
    return u && u->isAdmin();
}

bool CommandePageState::showsRetourDefReport() const {
    const auto u = user();
    return !kind_.isHospitality && u && u->can(UserAction::creerRetourDefectueux, sources_.device.permissions());
}

bool CommandePageState::showsSmsAction() const {
    return !shop_.sid.value_or(QString()).trimmed().isEmpty() && kind_.isHospitality;
}

bool CommandePageState::canOpenFreeInvoice() const {
    const auto u = user();
    return !isArchiveMode() && BoutiqueCargo::allowsFreeInvoiceBoutique(shop_) && u &&
           u->can(UserAction::vendreDesProduits, sources_.device.permissions());
}

CommandePageState::ListView CommandePageState::listView(bool mobile) const {
    // On mobile the table is never given, even while tableView_ is still set.
    if (tableView_ && !mobile) return ListView::table;
    return args_.enCours ? ListView::restaurantGrid : ListView::cards;
}

void CommandePageState::ensurePageSize(bool table) {
    if (isArchiveMode()) return;
    const int wanted = table ? OrderListService::tablePageSize : OrderListService::cardPageSize;
    // Cards and the restaurant grid share one page size, so moving between them keeps the list and
    // what it has loaded. The list is rebuilt only when the wanted size differs.
    if (wanted == pageSize_) return;
    makeList(wanted);
    // Sent once the new list is in place, so that listeners can fetch it straight away.
    emit listReplaced();
}

void CommandePageState::layoutPass(bool mobile) {
    if (mobile && tableView_) {
        // The flag is really cleared, not just passed over, so a window made wide again stays on
        // cards until the user toggles. The saved preference is not touched.
        tableView_ = false;
        emit changed();
    }
    ensurePageSize(listView(mobile) == ListView::table);
}

void CommandePageState::toggleView() {
    tableView_ = !tableView_;
    const QString text = tableView_ ? UtilisateurDefaults::viewTable : UtilisateurDefaults::viewGrid;
    if (const auto u = user(); u && !u->id.isEmpty()) {
        guardedUpdate(sources_.device.guard, sources_.device.db.collection(UtilisateurKeys::collection).doc(u->id),
                      docdb::Map{{UtilisateurKeys::viewTypeCommande, text}});
        if (platform::KeyValueStore* local = sources_.device.local) {
            // The session copy kept on the device is updated beside the user's document, and only
            // when it still belongs to the same user, so that a change of account does not receive
            // this choice.
            if (auto held = LocalSession::sessionUser(*local); held && held->id == u->id) {
                held->viewTypeCommande = text;
                LocalSession::setSessionUser(*local, *held);
            }
        }
    }
    ensurePageSize(tableView_);
    emit changed();
}

void CommandePageState::select(const Commande& order) {
    selected_ = order;
    emit changed();
}

void CommandePageState::updateSelectedCommande(const Commande& order) {
    select(order);
    // The hook runs after the selection is replaced, so it can read the new order through
    // commandeForModal().
    if (onSelectedCommandeChanged) onSelectedCommandeChanged();
}

Commande CommandePageState::commandeForModal(const Commande& given) const {
    // A modal keeps the order it was opened with. When the selection has the same id, it carries
    // the changes made since and wins; a selection with another id is ignored.
    return selected_ && selected_->id == given.id ? *selected_ : given;
}

std::optional<QString> CommandePageState::kitchenStatus(const Commande& order) const {
    if (order.id.isEmpty() || !sources_.displays) return std::nullopt;
    return sources_.displays->statusForCommande(order.id);
}

void CommandePageState::scheduleKitchenCheck() {
    QPointer<CommandePageState> self(this);
    // A single shot armed again after each check, so checks cannot pile up. The callback holds
    // only a QPointer, and the chain ends when the screen is gone.
    kitchenTimer_ = sources_.device.clock.get().singleShot(kitchenCheckMs, [self] {
        if (!self) return;
        self->checkKitchen();
        self->scheduleKitchenCheck();
    });
}

void CommandePageState::checkKitchen() {
    const std::optional<docdb::Map> state = sources_.displays ? sources_.displays->readState() : std::nullopt;
    const qint64 updatedAt = state ? records::intOr(*state, QStringLiteral("updatedAt"), 0) : 0;
    // Only a different stamp redraws: 1200 followed by 1200 does nothing, 1200 followed by 1500
    // does. A state that disappears reads as 0 and so counts as a change too.
    if (updatedAt == kitchenUpdatedAt_) return;
    kitchenUpdatedAt_ = updatedAt;
    ++kitchenRedraws_;
    emit changed();
}

bool CommandePageState::allows(OrderActions::Action action, const Commande& order) const {
    return !isArchiveMode() && actions_.allows(action, order);
}

std::optional<OrderActions::Edit> CommandePageState::editFor(const Commande& order, OrderActions::Path path) const {
    if (isArchiveMode()) return std::nullopt;
    return actions_.edit(order, path, args_.boutique.isHospitality());
}

QCoro::Task<void> CommandePageState::runEdit(Commande order, OrderActions::Edit edit) {
    // Asked again: the rights or the delay may have changed while the question was open.
    if (!allows(OrderActions::Action::edit, order)) co_return;
    if (edit.freeInvoice) {
        nav_.pushPage(FreeInvoiceArgs{args_.boutique, args_.fromBottom, order, args_.proformat});
        co_return;
    }
    SellingEntry* entry = sellingEntryOf(nav_);
    // Without a selling entry for this navigator the edit does nothing.
    if (!entry) co_return;
    SellingEntry::Options o;
    docdb::Map map = order.toJson();
    // The id is put in explicitly so that the selling screen can tell which stored order it is
    // editing.
    map.insert(CommandeKeys::id, order.id);
    o.commande = map;
    o.fromBottom = true;
    o.remboursement = edit.remboursement;
    o.replaceAll = true;
    co_await entry->navigateToHome(nav_, args_.boutique, o);
}

QCoro::Task<OrderActions::Outcome> CommandePageState::moveToTrash(Commande order) {
    if (isArchiveMode()) co_return OrderActions::Outcome{false, AppTranslations::tr(QStringLiteral("access_denied"))};
    QPointer<CommandePageState> self(this);
    const OrderActions::Outcome out = co_await actions_.moveToTrash(order);
    // The outcome is returned even if the screen closed meanwhile; only its refresh is skipped.
    if (out.ok && self) self->onOrderMovedToTrash();
    co_return out;
}

void CommandePageState::onOrderMovedToTrash() {
    // Dropped before the filters announce the move, so figures asked for in response are computed
    // anew.
    if (sources_.stats) sources_.stats->dropShop(args_.boutique.id);
    filters_->orderMovedToTrash();
    emit changed();
}

const QStringList& CommandePageState::methodes() {
    // These are literal names rather than translation keys. The list is a function static, so the
    // returned reference stays valid after the call.
    static const QStringList m = {QStringLiteral("Cash"),
                                  QStringLiteral("Orange Money"),
                                  QStringLiteral("Mobile Money"),
                                  QStringLiteral("Carte Visa/Master"),
                                  QStringLiteral("Chèque"),
                                  QStringLiteral("Virement bancaire")};
    return m;
}

void CommandePageState::updateOrderFilters(const std::function<void(OrderFilters&)>& change) {
    filters_->update(change);
    // Called after the filters have changed, so an open sheet redraws from the new values.
    if (filterSheetRefresh) filterSheetRefresh();
}

void CommandePageState::clearAllOrderFilters() {
    filters_->clearAll();
    // The pickers hold their own texts apart from the filters. Left in place, they would show a
    // name that no longer filters anything.
    pickers_->clearTexts();
    ++methodeFieldKey_;
    if (filterSheetRefresh) filterSheetRefresh();
    emit changed();
}

std::vector<CommandePageState::SheetField> CommandePageState::sheetFields(bool remainingOnly) const {
    // A pressing shop with a storefront gets produit, client, caissier, methode, statutPressing
    // and vitrine; with remainingOnly the middle three, client to methode, are left out. Exactly
    // one of the two statuses or the wholesale field is added, and cargo is tested first.
    std::vector<SheetField> out{SheetField::produit};
    if (!remainingOnly) out.insert(out.end(), {SheetField::client, SheetField::caissier, SheetField::methode});
    if (kind_.isCargo) out.push_back(SheetField::statutExpedition);
    else if (kind_.isPressing) out.push_back(SheetField::statutPressing);
    else out.push_back(SheetField::commandeEnGros);
    if (kind_.storefront) out.push_back(SheetField::vitrine);
    return out;
}

QString CommandePageState::sheetSubtitle(bool remainingOnly) const {
    // remainingOnly has to match the value given to sheetFields(), so that the count concerns the
    // fields on show. Three active filters read "3 · " and the translated words.
    const int n = filters_->activeCount(remainingOnly);
    if (n == 0) return AppTranslations::tr(QStringLiteral("no_filter"));
    return QString::number(n) + QStringLiteral(" · ") + AppTranslations::tr(QStringLiteral("filters_applied"));
}

OrderPayments CommandePageState::payments() const {
    // Made anew for each flow. It takes shop_, which carries the archive's currency, and an
    // archive id that is empty outside an archive.
    return OrderPayments(sources_.device, sources_.writer, shop_, args_.archiveId.value_or(QString()));
}

OrderStatuses CommandePageState::statuses() const { return OrderStatuses(sources_.device, shop_); }

StorefrontLivraisonActions CommandePageState::livraisons() const {
    return StorefrontLivraisonActions(sources_.device, shop_, sources_.livreurLinks,
                                      sources_.livreurSms ? sources_.livreurSms
                                                          : StorefrontLivraisonAdmin::defaultTexter(
                                                                sources_.device.session ? sources_.device.session->services() : nullptr));
}

QCoro::Task<void> CommandePageState::printKitchenTicket(Commande order) {
    const std::optional<Utilisateur> u = user();
    if (!u || !u->can(UserAction::imprimerTicketCuisine, sources_.device.permissions())) co_return;
    // What is needed after the print is copied into locals first, because the screen may be
    // destroyed while the printer works. That is why no QPointer is needed here.
    const std::shared_ptr<const PrintSources> print = sources_.documents.sources;
    const std::shared_ptr<DisplayServices> displays = sources_.displays;
    const Boutique shop = shop_;
    // Without print sources the ticket is skipped, but the display is still brought up to date.
    if (print) co_await PrintEntryPoints::printPOSReceipt(*print, order, true);
    // The kitchen display follows on its own; its failure leaves the ticket printed.
    if (displays) {
        try {
            displays->syncFromCommande(shop, order);
        } catch (const std::exception&) {
        }
    }
}

QCoro::Task<std::optional<Commande>> CommandePageState::recordRetourDefectueux(Commande order) {
    QPointer<CommandePageState> self(this);
    const docdb::Database db = sources_.device.db;
    WriteGuardService& guard = sources_.device.guard;
    QCoro::Task<std::optional<RetourDefectueux>> asking = nav_.open<RetourDefectueuxSheet>(RetourDefectueuxSheet::Args{order, shop_});
    const std::optional<RetourDefectueux> retour = co_await asking;
    // Closing the sheet without a return leaves the order and the figures as they were.
    if (!retour || !self) co_return std::nullopt;
    platform::Clock& clock = sources_.device.clock;
    const Commande local = CommandeAfterRetour::apply(order, *retour, clock);
    const std::optional<Commande> fresh = co_await CommandeAfterRetour::reload(db, guard, clock, order.id);
    // Still queued offline, the stored order shows no return yet: the local one does.
    const Commande shown = fresh && fresh->hasRetourDefectueux() ? *fresh : local;
    // Tested a second time because the reload is another await during which the screen may close.
    if (!self) co_return std::nullopt;
    self->updateSelectedCommande(shown);
    self->refreshStats();
    co_return shown;
}

void CommandePageState::showChanged(const Commande& updated) {
    // An archive's list does not follow the live query, so the changed order is put into it by
    // hand.
    if (isArchiveMode()) list_->replaceArchived(updated);
    updateSelectedCommande(updated);
    refreshStats();
    emit changed();
}

QCoro::Task<bool> CommandePageState::payerCredit(Commande order, OrderPayments::Presenter& presenter) {
    QPointer<CommandePageState> self(this);
    // Held in this coroutine's frame, so the flow object lasts through the await even if the
    // screen closes.
    const OrderPayments flows = payments();
    const std::optional<Commande> paid = co_await flows.payerCredit(std::move(order), presenter);
    if (paid && self) self->showChanged(*paid);
    // The result tells whether an order came back from the payment, not whether the screen was
    // still there to show it.
    co_return paid.has_value();
}

QCoro::Task<void> CommandePageState::editPayment(Commande order, docdb::Map entry, qsizetype index,
                                                 OrderPayments::Presenter& presenter) {
    QPointer<CommandePageState> self(this);
    const OrderPayments flows = payments();
    const std::optional<Commande> changed = co_await flows.editPayment(std::move(order), std::move(entry), index, presenter);
    // With no order back, the list, the selection and the figures stay as they are.
    if (changed && self) self->showChanged(*changed);
}

QCoro::Task<void> CommandePageState::deletePayment(Commande order, docdb::Map entry, qsizetype index,
                                                   OrderPayments::Presenter& presenter) {
    QPointer<CommandePageState> self(this);
    const OrderPayments flows = payments();
    const std::optional<Commande> changed = co_await flows.deletePayment(std::move(order), std::move(entry), index, presenter);
    if (changed && self) self->showChanged(*changed);
}

void CommandePageState::refreshStats() {
    // Emptied before the revision is raised: start() connects that signal to the figures' request,
    // which could otherwise find the old ones in the cache.
    if (sources_.stats) sources_.stats->dropShop(args_.boutique.id);
    filters_->raiseStatsRevision();
}

void CommandePageState::showAll() {
    if (kind_.isHospitality) {
        // Arguments holding only the shop leave enCours false, so the dining-room grid gives way
        // to the ordinary list on a new page. The other kinds stay on this page and just lose
        // their period.
        nav_.replaceAll(ModuleRoutes::commandes, CommandePageArgs{args_.boutique}.toMap());
        return;
    }
    filters_->setPeriod(std::nullopt);
}

void CommandePageState::updateDateRange(int days) { filters_->moveDay(days); }

void CommandePageState::openHistory() { nav_.push(CashRoutes::historiqueCaisse, ModuleArgs::forShop(args_.boutique)); }

void CommandePageState::openTrash() {
    docdb::Map m = ModuleArgs::forShop(args_.boutique);
    m.insert(ModuleArgs::proFormat, args_.proformat);
    nav_.push(corbeilleRoute, m);
}

void CommandePageState::openRetourDefReport() {
    docdb::Map m = ModuleArgs::forShop(args_.boutique);
    // The report opens on the period the list is showing; without one, both date keys are left
    // out.
    if (const auto period = filters_->period()) {
        m.insert(ModuleArgs::dateDebut, period->first.toString(Qt::ISODate));
        m.insert(ModuleArgs::dateFin, period->second.toString(Qt::ISODate));
    }
    nav_.push(ModuleRoutes::retourDefectueux, m);
}

QCoro::Task<void> CommandePageState::openFreeInvoicePage() {
    QPointer<CommandePageState> self(this);
    const auto u = user();
    // The right is tested again at the moment of opening, apart from canOpenFreeInvoice(), since
    // it may have changed in between.
    if (!u || !u->can(UserAction::vendreDesProduits, sources_.device.permissions())) co_return;
    if (sources_.cashGuard) {
        const bool ok = co_await sources_.cashGuard->guardSale(args_.boutique, args_.proformat);
        // The page opens only if the guard agreed and this screen still exists, because nav_ and
        // args_ are reached through it. Without a cash guard it opens directly.
        if (!ok || !self) co_return;
    }
    nav_.pushPage(FreeInvoiceArgs{args_.boutique, args_.fromBottom, std::nullopt, args_.proformat});
}
