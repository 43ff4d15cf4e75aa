/*
 * Shows the supplier's summary and four lists behind a tab bar, and turns taps on drawn rows into
 * calls on the state or on the owner's actions. Each list pairs a model of the state with a
 * delegate that fetches the row's record when asked and lays it out through FournisseurDetailRows.
 * A tap is caught on the list's viewport, resolved by the delegate to an action and an index, and
 * then matched to the record again. refresh() chooses between spinner, list and message for each
 * list and has to run after the state changes, while setWindowWidth() drives the receipt grid of
 * the desktop form.
 */
#include "suppliers/ui/fournisseur_detail_tabs.h"

#include "foundation/app_translations.h"
#include "suppliers/fournisseur_paiement_entries.h"
#include "suppliers/fournisseur_paiement_entry_keys.h"
#include "suppliers/trace_fournisseur_keys.h"
#include "suppliers/ui/fournisseur_detail_delegate.h"
#include "suppliers/ui/fournisseur_detail_rows.h"
#include "ui/list_page_views.h"
#include "ui/pos_table_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace {
namespace FDD = FournisseurDetailDocuments;
namespace FDR = FournisseurDetailRows;

// The values index the tab bar, the stacked pages and tabs_ alike, so the titles and the addWidget
// calls in the constructor must keep this order.
enum FdtTab { fdtSummary, fdtLivraisons, fdtPaiements, fdtRecus, fdtTraces };
constexpr int kGridGap = 12;
constexpr double kCellRatio = 2.8;

QString fdtText(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }

}  // namespace

FournisseurDetailTabs::FournisseurDetailTabs(FournisseurDetailState& state, bool desktop, QWidget* summary, Actions actions, QWidget* parent)
    : QWidget(parent), state_(state), desktop_(desktop), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("fournisseurDetailTabs"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    bar_ = new QTabBar;
    bar_->setObjectName(QStringLiteral("fournisseurTabBar"));
    bar_->setDrawBase(false);
    // On a phone the tabs stretch to fill the bar. Labels are not shortened, so when they do not
    // fit the bar scrolls instead.
    bar_->setExpanding(!desktop);
    bar_->setUsesScrollButtons(true);
    bar_->setElideMode(Qt::ElideNone);
    Theme::setLook(bar_, "underline");
    for (const char* key : {"summary", "deliveries", "payments", "receipts", "supplier_traces"}) bar_->addTab(fdtText(key));
    l->addWidget(bar_);
    auto* rule = new QWidget;
    rule->setFixedHeight(1);
    rule->setAutoFillBackground(true);
    QPalette pal = rule->palette();
    pal.setColor(QPalette::Window, Theme::divider);
    rule->setPalette(pal);
    l->addWidget(rule);
    pages_ = new QStackedWidget;
    // A tab's widest row must not widen a phone's page.
    pages_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    l->addWidget(pages_, 1);
    // Connected only now that both ends exist. No first sync is needed: the bar selects its first
    // tab and the stack shows its first page, both at index 0.
    connect(bar_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);

    // Built anew for each layout instead of being stored, so a change of display currency or of
    // rights shows the next time a row is laid out.
    const auto context = [this] {
        return FDR::Context{[this](qint64 v) { return state_.money(v); }, state_.boutique().devise, desktop_, state_.peutModifier()};
    };
    auto* livraisons = new FournisseurDetailDelegate(
        [this, context](const QRect& r, const QModelIndex& i) {
            // The row is looked up at the moment of layout. If it no longer exists the delegate
            // gets an empty layout, and the other lists do the same.
            const std::optional<FDD::DocumentLivraison> d = state_.livraisons()->at(i.row());
            return d ? FDR::document(r, *d, state_.expanded(d->id()), context()) : FournisseurDetailLayout{};
        },
        this);
    auto* paiements = new FournisseurDetailDelegate(
        [this, context](const QRect& r, const QModelIndex& i) {
            const std::optional<docdb::Map> e = state_.paiements()->at(i.row());
            return e ? FDR::paiement(r, *e, QDateTime::currentDateTime(), context()) : FournisseurDetailLayout{};
        },
        this);
    auto* recus = new FournisseurDetailDelegate(
        [this, context](const QRect& r, const QModelIndex& i) {
            const std::optional<FDD::RecuItem> item = state_.recus()->at(i.row());
            return item ? FDR::recu(r, *item, context()) : FournisseurDetailLayout{};
        },
        this);
    auto* traces = new FournisseurDetailDelegate(
        [this](const QRect& r, const QModelIndex& i) {
            const std::optional<docdb::Map> t = state_.traces()->at(i.row());
            return t ? FDR::trace(r, *t, QDateTime::currentDateTime()) : FournisseurDetailLayout{};
        },
        this);

    // The summary comes first, as page 0. It has no list, which is why tabs_ is used from
    // fdtLivraisons on.
    pages_->addWidget(summary);
    pages_->addWidget(listTab(fdtLivraisons, QStringLiteral("livraisonsList"), state_.livraisons(), livraisons));
    QWidget* header = nullptr;
    if (desktop_) {
        QList<QWidget*> cells;
        int i = 0;
        // The header takes its weights from the same array as the rows. There must be as many
        // titles as weights, since i steps through the array once per title.
        for (const char* key : {"date", "amount", "reference", "by_payment_method"}) cells << PosTableUi::headerCell(fdtText(key), FDR::kPaiementColumns[i++]);
        QWidget* actionsCell = PosTableUi::headerCell(fdtText("actions"), 0, Qt::AlignHCenter);
        actionsCell->setFixedWidth(FDR::kActionsColumn + 24);
        cells << actionsCell;
        header = PosTableUi::headerBar(cells);
        header->setObjectName(QStringLiteral("paiementsHeader"));
    }
    pages_->addWidget(listTab(fdtPaiements, QStringLiteral("paiementsList"), state_.paiements(), paiements, header));
    pages_->addWidget(listTab(fdtRecus, QStringLiteral("recusList"), state_.recus(), recus));
    pages_->addWidget(listTab(fdtTraces, QStringLiteral("tracesList"), state_.traces(), traces));
    if (desktop_) {
        // Only the desktop shows receipts as a grid; a phone keeps the plain list. Icon mode would
        // let cards be dragged about, hence the static movement, and the spacing is 0 because the
        // gap is part of the grid step set in layoutGrid().
        QListView* grid = tabs_[fdtRecus].view;
        grid->setViewMode(QListView::IconMode);
        grid->setFlow(QListView::LeftToRight);
        grid->setWrapping(true);
        grid->setResizeMode(QListView::Adjust);
        grid->setMovement(QListView::Static);
        grid->setSpacing(0);
    }
    refresh();
}

// Builds one list page. The header stays outside the stack, so the column titles remain visible
// while the list is loading or empty. The stack's order is fixed: 0 spinner, 1 list, 2 message,
// and show() selects by those numbers.
QWidget* FournisseurDetailTabs::listTab(int tab, const QString& name, QAbstractItemModel* model, FournisseurDetailDelegate* delegate,
                                        QWidget* header) {
    ListTab& t = tabs_[tab];
    auto* page = new QWidget;
    auto* pl = new QVBoxLayout(page);
    const int pad = Theme::tokens().spacing.m;
    pl->setContentsMargins(pad, pad, pad, 0);
    pl->setSpacing(0);
    if (header) pl->addWidget(header);
    t.stack = new QStackedWidget;
    t.stack->setObjectName(name + QStringLiteral("Stack"));
    auto* loading = new QWidget;
    auto* ll = new QVBoxLayout(loading);
    ll->addWidget(new Spinner(28, 3, Theme::brand), 0, Qt::AlignCenter);
    t.stack->addWidget(loading);
    t.view = ListPageViews::plainList(name, true);
    // Rows differ in height, for instance an open delivery and a closed one, so the view must not
    // apply the first row's size to the rest.
    t.view->setUniformItemSizes(false);
    t.view->setItemDelegate(delegate);
    t.view->setModel(model);
    // An item view receives its mouse events on the viewport, so a filter on the view itself would
    // not see the taps.
    t.view->viewport()->installEventFilter(this);
    t.delegate = delegate;
    connect(model, &QAbstractItemModel::modelReset, this, [delegate] { delegate->clearDrawn(); });
    t.stack->addWidget(t.view);
    t.message = new QLabel;
    t.message->setObjectName(name + QStringLiteral("Message"));
    t.message->setAlignment(Qt::AlignCenter);
    t.message->setWordWrap(true);
    Theme::setTone(t.message, Theme::Tone::muted);
    t.message->setFont(Theme::font(Theme::tokens().type.body, 500));
    t.stack->addWidget(t.message);
    pl->addWidget(t.stack, 1);
    return page;
}

int FournisseurDetailTabs::currentIndex() const { return bar_->currentIndex(); }
void FournisseurDetailTabs::setCurrentIndex(int index) { bar_->setCurrentIndex(index); }
// Gives null for the summary and for numbers out of range.
QListView* FournisseurDetailTabs::list(int tab) const { return tab > 0 && tab < kTabs ? tabs_[tab].view : nullptr; }

// Rows win over everything else: during a reload or after an error the rows already there stay in
// view, and the spinner or message appears only when there are none.
void FournisseurDetailTabs::show(ListTab& t, const FournisseurDetailState::ListStatus& status, int rows, const char* emptyKey) {
    if (status.loading && rows == 0) {
        t.stack->setCurrentIndex(0);
        return;
    }
    if (rows > 0) {
        t.stack->setCurrentIndex(1);
        // Row heights can change without the model saying so, as when a card is opened, so the
        // view has to measure its rows again before it repaints.
        t.view->doItemsLayout();
        t.view->viewport()->update();
        return;
    }
    t.message->setText(status.error ? *status.error : fdtText(emptyKey));
    // The label is reused, so its tone is set both ways; otherwise the "empty" text would stay in
    // the error colour after a failed load.
    Theme::setTone(t.message, status.error ? Theme::Tone::error : Theme::Tone::muted);
    t.stack->setCurrentIndex(2);
}

void FournisseurDetailTabs::refresh() {
    show(tabs_[fdtLivraisons], state_.livraisonsStatus(), state_.livraisons()->rowCount(), "no_deliveries");
    show(tabs_[fdtPaiements], state_.paiementsStatus(), state_.paiements()->rowCount(), "no_payments");
    show(tabs_[fdtRecus], state_.recusStatus(), state_.recus()->rowCount(), "no_receipts");
    show(tabs_[fdtTraces], state_.tracesStatus(), state_.traces()->rowCount(), "no_supplier_traces");
}

void FournisseurDetailTabs::setWindowWidth(int width) {
    windowWidth_ = width;
    layoutGrid();
}

void FournisseurDetailTabs::layoutGrid() {
    if (!desktop_) return;
    QListView* grid = tabs_[fdtRecus].view;
    // The window's width decides the number of columns, the viewport's width the size of the
    // cells. That is why this runs both when the window width is set and when the viewport is
    // resized.
    const int columns = FDD::colonnesRecus(windowWidth_);
    // The floor of 200 keeps the cells at a positive size while the page has not been given its
    // real width.
    const int width = std::max(200, grid->viewport()->width() - 2);
    // Gaps lie between columns only, so there is one fewer than columns. A viewport of 1002 with 3
    // columns gives (1000 - 24) / 3 = 325, a height of 325 / 2.8 = 116, and a grid step of 337 by
    // 128.
    const int cellWidth = (width - kGridGap * (columns - 1)) / columns;
    const QSize cell(cellWidth, int(cellWidth / kCellRatio));
    tabs_[fdtRecus].delegate->setCellSize(cell);
    grid->setGridSize(QSize(cellWidth + kGridGap, cell.height() + kGridGap));
    grid->doItemsLayout();
}

bool FournisseurDetailTabs::eventFilter(QObject* watched, QEvent* event) {
    for (int tab = fdtLivraisons; tab < kTabs; ++tab) {
        // The filters are installed one list at a time during construction, so an event can arrive
        // while the later lists have no view yet.
        if (!tabs_[tab].view || watched != tabs_[tab].view->viewport()) continue;
        if (event->type() == QEvent::Resize && tab == fdtRecus) layoutGrid();
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::LeftButton) {
                tap(tab, me->position().toPoint());
                // A left release is consumed here and does not reach the view. Other events,
                // resizes included, go on to it.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Finds the first piece of the row with this action, in viewport coordinates. An open delivery
// with several payments thus yields the first one's bin, and an unknown tab, row or action yields
// an empty rectangle.
QRect FournisseurDetailTabs::actionRect(int tab, int row, const QString& action) const {
    if (tab <= 0 || tab >= kTabs) return {};
    const QModelIndex index = tabs_[tab].view->model()->index(row, 0);
    if (!index.isValid()) return {};
    for (const FournisseurDetailPiece& p : tabs_[tab].delegate->layout(tabs_[tab].view->visualRect(index), index).pieces)
        if (p.action == action) return p.rect;
    return {};
}

void FournisseurDetailTabs::tap(int tab, const QPoint& point) {
    QListView* view = tabs_[tab].view;
    const QModelIndex index = view->indexAt(point);
    if (!index.isValid()) return;
    // The hit is resolved against the rectangle the row has on screen now, so the scroll position
    // is already accounted for.
    const std::optional<FournisseurDetailDelegate::Hit> hit = tabs_[tab].delegate->hitAt(view->visualRect(index), index, point);
    if (!hit) return;
    const int row = index.row();
    // Toggling and paying work for orders and deliveries alike. The test on d->livraison comes
    // after them in the chain, and every branch below it relies on that test to read the delivery.
    if (tab == fdtLivraisons) {
        const std::optional<FDD::DocumentLivraison> d = state_.livraisons()->at(row);
        if (!d) return;
        if (hit->action == FDR::Actions::toggle) state_.toggleExpanded(d->id());
        else if (hit->action == FDR::Actions::pay && actions_.pay) actions_.pay(*d);
        else if (!d->livraison) return;
        else if (hit->action == FDR::Actions::addReceipt && actions_.addReceipt) actions_.addReceipt(*d->livraison);
        else if (hit->action == FDR::Actions::deleteDocument && actions_.deleteLivraison) actions_.deleteLivraison(*d->livraison);
        else if (hit->action == FDR::Actions::deletePayment && actions_.deletePaiement) {
            // hit->index is the place in the full payment list, inactive entries included, as
            // deliveryPayments() stored it.
            const docdb::Value v = d->livraison->paiements.at(size_t(hit->index));
            const docdb::Map e = v.isMap() ? v.toMap() : docdb::Map();
            // Puts together the document id and type, the payment's key and its amount, so that
            // the same deletePaiement action serves both this card and the payments tab.
            actions_.deletePaiement(docdb::Map{{FDD::PaiementCles::paiementKey, FournisseurPaiementEntries::clePaiement(e, hit->index)},
                                               {FDD::PaiementCles::documentId, d->livraison->id},
                                               {FDD::PaiementCles::documentType, TraceFournisseurKeys::typeLivraison},
                                               {FournisseurPaiementEntryKeys::montant, e.value(FournisseurPaiementEntryKeys::montant)}});
        } else {
            // The list is computed again and may have become shorter since the row was drawn, so
            // the index is checked before use. A tap whose action has no handler also ends up here
            // and matches neither test.
            const std::vector<FDD::RecuItem> items = FDD::recusDe(*d->livraison);
            if (hit->index < 0 || hit->index >= int(items.size())) return;
            const FDD::RecuItem& item = items[size_t(hit->index)];
            if (hit->action == FDR::Actions::viewReceipt && actions_.viewRecu && !item.url.isEmpty()) actions_.viewRecu(item.nom, item.url);
            if (hit->action == FDR::Actions::deleteReceipt && actions_.deleteRecu) actions_.deleteRecu(item);
        }
        return;
    }
    if (tab == fdtPaiements) {
        // The action is not compared because the bin is the only piece of a payment row that has
        // one. A second action on that row would need a test here first.
        if (const std::optional<docdb::Map> e = state_.paiements()->at(row); e && actions_.deletePaiement) actions_.deletePaiement(*e);
        return;
    }
    // The item comes from the row, so the hit's index is not used. Traces have no branch, as their
    // pieces carry no action.
    if (tab == fdtRecus) {
        const std::optional<FDD::RecuItem> item = state_.recus()->at(row);
        if (!item) return;
        if (hit->action == FDR::Actions::viewReceipt && actions_.viewRecu) actions_.viewRecu(item->nom, item->url);
        if (hit->action == FDR::Actions::deleteReceipt && actions_.deleteRecu) actions_.deleteRecu(*item);
    }
}
