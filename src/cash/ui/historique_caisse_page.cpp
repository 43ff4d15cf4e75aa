/*
 * Shows the cash-session history of a shop, or of one currency archive, as a list of cards with a
 * date filter and the details of the selected session. HistoriqueCaisseState holds the data: taps
 * and filter changes go to it, and its signals make the page rebuild the filter block or the
 * detail from scratch. The detail sits in a side panel when the window is large enough and in a
 * bottom sheet otherwise, both filled by rebuildDetail(). Deletions go through confirmThen(),
 * which starts the state's coroutine only after the user agrees. registerCashRoutes() builds the
 * page from route arguments.
 */
#include "cash/ui/historique_caisse_page.h"

#include "cash/cash_routes.h"
#include "cash/ui/close_caisse_modal.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/device_helpers.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "shell/shell_routes.h"
#include "shell/ui/module_page_frame.h"
#include "ui/bottom_sheet.h"
#include "ui/card_delegate.h"
#include "ui/checkout_ui_theme.h"
#include "ui/heading_kit.h"
#include "ui/form_state.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/module_page_ui.h"
#include "ui/pos_mobile_list_ui.h"
#include "ui/primary_button.h"
#include "ui/route_table.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include "ui/clear_scroll.h"

namespace {

// Falls back to the stored text when the date can't be parsed, so one bad value doesn't keep a
// header or a sheet from opening.
QString dateText(const QString& iso) {
    try {
        return Dates::dateFormat(iso);
    } catch (const std::exception&) {
        return iso;
    }
}

QToolButton* deleteButton(std::function<void()> onTap, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("deleteAction"));
    b->setIcon(Icons::icon(QStringLiteral("delete"), Theme::errorRed, 20));
    b->setIconSize(QSize(20, 20));
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setToolTip(T("delete"));
    // The button is the connection's context, so the callback and what it captured are released
    // with the button.
    QObject::connect(b, &QToolButton::clicked, b, [cb = std::move(onTap)] { cb(); });
    return b;
}

// The key serves twice, as the card's object name and as the translation key of its caption. An
// empty onDelete leaves the delete button out, which is how callers express that the amount can't
// be removed.
QWidget* amountCard(const QString& key, const QString& amount, std::function<void()> onDelete, QWidget* parent) {
    Card* card = CheckoutUiTheme::card(CheckoutUiTheme::cardBorder(), parent);
    card->setObjectName(key);
    auto* l = new QHBoxLayout(card);
    l->setContentsMargins(14, 12, 8, 12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(HeadingKit::label(AppTranslations::tr(key), CheckoutUiTheme::subtitle(12), card));
    texts->addWidget(HeadingKit::label(amount, CheckoutUiTheme::title(17), card));
    l->addLayout(texts, 1);
    if (onDelete) l->addWidget(deleteButton(std::move(onDelete), card), 0, Qt::AlignTop);
    return card;
}
}  // namespace

HistoriqueCaissePage::HistoriqueCaissePage(Boutique shop, std::optional<QString> archiveId, std::optional<QString> archiveCurrency,
                                           CashDevice device, CurrencyArchiveSupport::RowsLoader archiveRows,
                                           ToastCenter& toasts, Navigator& nav, QWidget* parent)
    : QWidget(parent), state_(new HistoriqueCaisseState(std::move(shop), std::move(device), archiveId, archiveCurrency,
                                                        std::move(archiveRows), this)),
      toasts_(toasts),
      form_(new FormState(this)) {
    setObjectName(QStringLiteral("HistoriqueCaissePage"));
    auto* content = new QWidget;
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(16, 12, 16, 12);
    body->setSpacing(10);

    Card* heading = CheckoutUiTheme::card(CheckoutUiTheme::cardBorder(), content);
    auto* hl = new QVBoxLayout(heading);
    hl->setContentsMargins(16, 12, 16, 12);
    hl->setSpacing(2);
    hl->addWidget(HeadingKit::label(T("cash_openings_history"), CheckoutUiTheme::title(17), heading));
    subtitle_ = HeadingKit::label(T("cash_history_subtitle"), CheckoutUiTheme::subtitle(13), heading);
    hl->addWidget(subtitle_);
    body->addWidget(heading);

    filtersHost_ = new QVBoxLayout;
    filtersHost_->setContentsMargins(0, 0, 0, 0);
    body->addLayout(filtersHost_);

    mainRow_ = new QHBoxLayout;
    mainRow_->setSpacing(14);
    listHolder_ = new QWidget(content);
    listStack_ = new QStackedLayout(listHolder_);
    list_ = new QListView(listHolder_);
    list_->setObjectName(QStringLiteral("caisseList"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->viewport()->setAutoFillBackground(false);
    Theme::setLook(list_, "clear");
    // The view measures one row and uses that size for the rest, so the delegate must give every
    // card the same height.
    list_->setUniformItemSizes(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setMouseTracking(true);
    list_->setItemDelegate(new CardDelegate(list_));
    list_->setModel(state_->sessions());
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& i) { tapRow(i.row()); });
    listStack_->addWidget(list_);
    auto* empty = ModulePageUi::emptyState(QStringLiteral("inventory_2"), T("currency_archive_caisses_empty"));
    listStack_->addWidget(empty);
    auto* loading = new Spinner(32, 3, Theme::brand);
    auto* loadingBox = new QWidget;
    auto* lb = new QVBoxLayout(loadingBox);
    lb->addWidget(loading, 0, Qt::AlignCenter);
    listStack_->addWidget(loadingBox);
    auto* retry = new QPushButton(T("retry"));
    retry->setObjectName(QStringLiteral("caisseArchiveRetry"));
    connect(retry, &QPushButton::clicked, this, [this] { state_->retryArchive(); });
    auto* failed = ModulePageUi::emptyState(QStringLiteral("error_outline"), T("currency_archive_load_error"), retry);
    failed->setObjectName(QStringLiteral("caisseArchiveError"));
    listStack_->addWidget(failed);
    // The order of the tests matters: a failed archive also has an empty list, so the error is
    // tested before the empty page, and loading comes before both. A live history goes to the list
    // in all cases, even with no rows.
    const auto showList = [this, empty, loadingBox, failed] {
        if (state_->archiveMode() && state_->loading()) listStack_->setCurrentWidget(loadingBox);
        else if (state_->archiveMode() && !state_->archiveError().isEmpty()) listStack_->setCurrentWidget(failed);
        else if (state_->archiveMode() && state_->sessions()->rowCount() == 0) listStack_->setCurrentWidget(empty);
        else listStack_->setCurrentWidget(list_);
    };
    connect(state_, &HistoriqueCaisseState::loadingChanged, this, showList);
    connect(state_->sessions(), &QAbstractItemModel::modelReset, this, showList);
    // Connected after setModel(), so the view's own reset, which drops the current row, runs first
    // and this slot then restores it.
    connect(state_->sessions(), &QAbstractItemModel::modelReset, this, [this] {
        // The selection outlives reloads: the row of the selected session is drawn selected again.
        const auto& sel = state_->selected();
        // The session is found by id because its row number may differ after a reset. When it is
        // no longer listed, for instance outside the date range, no row is marked but the state
        // keeps its selection.
        const auto row = sel ? state_->sessions()->rowOf(sel->id) : std::nullopt;
        if (row) list_->setCurrentIndex(state_->sessions()->index(*row));
    });
    // The state was constructed before these connections, so any change it signalled by then was
    // missed; this call picks the first page of the stack.
    showList();
    mainRow_->addWidget(listHolder_, 2);
    panel_ = new QWidget(content);
    panel_->setObjectName(QStringLiteral("caisseDetailPanel"));
    panelLayout_ = new QVBoxLayout(panel_);
    panelLayout_->setContentsMargins(0, 0, 0, 0);
    // Stretch 2 for the list and 3 for the panel: of 1000 pixels left after the spacing, about 400
    // go to the list and 600 to the panel. With the panel hidden the list takes the full width.
    mainRow_->addWidget(panel_, 3);
    body->addLayout(mainRow_, 1);

    ModulePageSetup setup;
    setup.title = state_->archiveMode() ? T("currency_archive_caisses_title") : T("cash_history");
    setup.shop = state_->shop();
    setup.bottomBar = false;
    frame_ = new ModulePageFrame(nav, setup, content, this);
    clearAction_ = frame_->addBarAction(QStringLiteral("filter_alt_off"), QStringLiteral("clearFilters"), T("clear_filters"),
                                        [this] { state_->setRange(std::nullopt); });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The content's minimum size is not imposed on the page, so the page can be made smaller than
    // its content asks for.
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    outer->addWidget(frame_);

    connect(state_, &HistoriqueCaisseState::rangeChanged, this, &HistoriqueCaissePage::rebuildFilters);
    connect(state_, &HistoriqueCaisseState::filtersToggled, this, &HistoriqueCaissePage::rebuildFilters);
    connect(state_, &HistoriqueCaisseState::selectionChanged, this, &HistoriqueCaissePage::rebuildDetail);
    // Both calls come last because they use the clear action, the filter host, the subtitle and
    // the panel created above.
    rebuildFilters();
    relayout();
}

void HistoriqueCaissePage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    relayout();
}

// Measures the whole window, not the page, because the limits in splitView() and shortScreen() are
// window sizes. On a device that isn't mobile, 1000 × 600 gives the side panel but hides the
// subtitle, since 600 is below 720; 899 × 800 gives one column with the subtitle.
void HistoriqueCaissePage::relayout() {
    const QWidget* w = window();
    const QSize size = w ? w->size() : this->size();
    const bool split = HistoriqueCaisseState::splitView(size, isMobile(ScreenMetrics{QSizeF(size), 1.0}));
    subtitle_->setVisible(!HistoriqueCaisseState::shortScreen(size));
    // Resize events come in numbers while a window is dragged; the detail is rebuilt only when the
    // mode changes or none exists yet.
    if (split == split_ && detail_) return;
    split_ = split;
    panel_->setVisible(split_);
    rebuildDetail();
}

void HistoriqueCaissePage::rebuildFilters() {
    clearAction_->setVisible(state_->range().has_value());
    // The block is replaced as a whole because the picker takes its range when it is created. The
    // old one is deleted later, not at once: a click or a date chosen inside it may be what led
    // here, and its code is then still running.
    if (filters_) {
        filters_->hide();
        filters_->deleteLater();
    }
    const bool mobile = !split_;
    QWidget* bodyWidget = nullptr;
    if (state_->filtersExpanded()) {
        MakeForm::DateRangeOptions o;
        o.allowClear = true;
        if (state_->range()) o.initialValue = qMakePair(state_->range()->first, state_->range()->second);
        bodyWidget = MakeForm::datePicker(
            *form_, QDate(2025, 3, 19), T("filter_by_date"), QDate(2100, 1, 1), QStringLiteral("terme"),
            [this](const QVariant& v) {
                const QVariantList l = v.toList();
                // Exactly two dates make a range; any other value, such as the empty one of a
                // cleared picker, removes the filter.
                if (l.size() == 2) state_->setRange(std::make_pair(l[0].toDate(), l[1].toDate()));
                else state_->setRange(std::nullopt);
            },
            QMargins(0, 0, 0, 0), QStringLiteral("calendar_month"), o);
    }
    filters_ = PosMobileListUi::collapsibleFilters(state_->activeFilters(), bodyWidget, mobile, state_->filtersExpanded(),
                                                   [this] { state_->setRange(std::nullopt); }, [this] { state_->toggleFilters(); });
    filtersHost_->addWidget(filters_);
}

// The selection is set first in both modes. With the side panel that is enough, as
// selectionChanged rebuilds the detail there; in one column a new sheet has to be filled and
// shown.
void HistoriqueCaissePage::tapRow(int row) {
    if (row < 0 || row >= state_->sessions()->rowCount()) return;
    list_->setCurrentIndex(state_->sessions()->index(row));
    state_->select(state_->sessions()->session(row));
    if (split_) return;
    const Caisse& s = *state_->selected();
    auto* holder = new QWidget;
    auto* hl = new QVBoxLayout(holder);
    hl->setContentsMargins(16, 4, 16, 16);
    // Must be set before rebuildDetail(), which finds its host through sheetBody_ when there is no
    // side panel.
    sheetBody_ = holder;
    rebuildDetail();
    detailSheet_ = ModuleFormSheet::show({T("cash_session_details"), dateText(s.openedAt), QStringLiteral("point_of_sale"), holder,
                                          nullptr, 0.92},
                                         this);
    detailSheet_->setDismissible(true);
}

void HistoriqueCaissePage::rebuildDetail() {
    // The detail has one host at a time: the panel, or the open sheet's body. With neither, the
    // old detail is still removed below and nothing replaces it.
    QVBoxLayout* host = split_ ? panelLayout_ : (sheetBody_ ? static_cast<QVBoxLayout*>(sheetBody_->layout()) : nullptr);
    if (detail_) {
        // Hidden at once: the deletion waits for the event loop.
        detail_->hide();
        detail_->deleteLater();
        detail_ = nullptr;
    }
    if (!host) return;
    if (!state_->selected()) {
        // The hint to choose a session belongs to the side panel only; a sheet gets no
        // placeholder.
        if (!split_) return;
        detail_ = ModulePageUi::emptyState(QStringLiteral("point_of_sale"), T("cash_no_session_selected"), nullptr,
                                           T("cash_select_session_hint"));
    } else {
        detail_ = buildDetail(*state_->selected());
    }
    host->addWidget(detail_);
}

// Returns a widget without a parent, which the host layout adopts. The reference s points into the
// state's selection, which a correction or another tap can replace while the widget still exists,
// so the button callbacks below copy what they need.
QWidget* HistoriqueCaissePage::buildDetail(const Caisse& s) {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("caisseDetail"));
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    QWidget* closeButton = nullptr;
    if (state_->canClose(s)) {
        auto* b = PrimaryButton::make(T("close_cash"), [this, s] { openCloseSheet(s); }, false, false);
        b->setObjectName(QStringLiteral("historyCloseCash"));
        Theme::setLook(b, "primary caution small");
        closeButton = b;
    }
    // The sheet's own header already names the detail.
    if (split_) l->addWidget(CheckoutUiTheme::sectionHeader(QStringLiteral("receipt_long"), T("cash_session_details"), closeButton));
    else if (closeButton) l->addWidget(closeButton);
    l->addWidget(CheckoutUiTheme::sheetSectionTitle(T("session_summary")));

    // The panel's width or, for the sheet, the window's less 40 decides how the amounts are laid
    // out. A 400 pixel window gives 360, below 380, so the cards are stacked; 430 gives 390 and
    // they stand side by side. The fallback of 360 stacks them.
    const int width = split_ ? panel_->width() : (window() ? window()->width() - 40 : 360);
    auto* cards = new QBoxLayout(width >= 380 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    cards->setSpacing(10);
    // The delete callback is passed only if the state allows the correction: an opening amount of
    // 0, or a user who may not manage the session, gets a card without the button.
    cards->addWidget(amountCard(QStringLiteral("cash_initial_amount"), state_->moneyText(s.initialAmount),
                                state_->canClearOpening(s) ? std::function<void()>([this] { askClearOpening(); }) : nullptr, w));
    // showsClosing() requires both a closing time and a closing amount, which is what permits the
    // dereference in this card.
    if (HistoriqueCaisseState::showsClosing(s))
        cards->addWidget(amountCard(QStringLiteral("cash_closing_amount"), state_->moneyText(*s.closingAmount),
                                    state_->canClearClosing(s) ? std::function<void()>([this] { askClearClosing(); }) : nullptr, w));
    cards->addWidget(amountCard(QStringLiteral("final_balance"), state_->moneyText(s.expectedBalance()), nullptr, w));
    l->addLayout(cards);

    l->addWidget(CheckoutUiTheme::sheetSectionTitle(T("transactions_count") + QStringLiteral(" · ") + dateText(s.openedAt)));
    auto* rows = new QWidget;
    auto* rl = new QVBoxLayout(rows);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(6);
    // The right depends on the session, not on a transaction, so it is asked once for all rows.
    const bool manage = state_->canManage(s);
    for (const PosTransaction& t : s.transactions) {
        auto* row = new QWidget(rows);
        row->setObjectName(QStringLiteral("caisseTransaction"));
        row->setAttribute(Qt::WA_StyledBackground, true);
        // One colour drives both the row's tint and its amount, so the two can't disagree about
        // the direction of the movement.
        const QColor color = HistoriqueCaisseState::isOutgoing(t) ? Theme::errorRed : Theme::brand;
        Theme::setLook(row, "tintRow");
        Theme::setTone(row, Theme::toneOf(color));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(12, 8, 6, 8);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto* type = HeadingKit::label(t.type, {Theme::font(14, 700), Theme::darkText, 0}, row);
        type->setWordWrap(true);
        // Limits a long type to two lines: with a line spacing of 19 the label is at most 40
        // pixels high and the rest is cut off.
        type->setMaximumHeight(type->fontMetrics().lineSpacing() * 2 + 2);
        texts->addWidget(type);
        texts->addWidget(HeadingKit::label(Dates::formatDateTime(Caisse::isoText(t.timestamp)), CheckoutUiTheme::subtitle(12), row));
        h->addLayout(texts, 1);
        h->addWidget(HeadingKit::label(Money::moneyFormat(docdb::Value(t.amount), state_->shop().devise, false),
                                     {Theme::font(15, 800), color, 0}, row));
        if (manage) h->addWidget(deleteButton([this, t] { askRemoveTransaction(t); }, row));
        rl->addWidget(row);
    }
    // Only the transactions scroll; the header and the amount cards stay in place above them.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    showPageThrough(scroll);
    scroll->viewport()->setAutoFillBackground(false);
    rows->setAutoFillBackground(false);
    scroll->setWidget(rows);
    l->addWidget(scroll, 1);
    return w;
}

// Takes a function that makes the task, not a task, because a QCoro coroutine starts running as
// soon as it is called. Nothing is corrected before the user confirms, and cancelling needs no
// undo.
void HistoriqueCaissePage::confirmThen(const QString& text, std::function<QCoro::Task<HistoriqueCaisseState::Outcome>()> action) {
    MessageBox::ConfirmOptions o;
    o.onConfirmText = T("delete");
    QPointer<HistoriqueCaissePage> self(this);
    MessageBox::confirm(
        text,
        [self, action, &toasts = toasts_] {
            // The dialog is closed before the check, so it goes away even when the page no longer
            // exists. The action holds a raw pointer to the page and must not be called in that
            // case.
            ModalOverlay::closeTop();
            if (!self) return;
            // The action is a parameter so that the coroutine's frame owns a copy, with the
            // transaction it captured, until the task ends. The toast center is passed by
            // reference for the same use after the await, when the page may be gone.
            auto run = [](std::function<QCoro::Task<HistoriqueCaisseState::Outcome>()> act, ToastCenter& toasts) -> QCoro::Task<void> {
                MakeForm::waitWidget(true);
                auto task = act();
                const HistoriqueCaisseState::Outcome out = co_await task;
                MakeForm::waitWidget(false);
                if (out.ok) MakeForm::successMessage(toasts, out.message, T("cash_register"));
                else if (!out.message.isEmpty()) MakeForm::errorMessage(toasts, out.message, T("error"));
            };
            runInBackground(run(action, toasts), logBackgroundFailure(QStringLiteral("cash correction")));
        },
        T("cash_register"), o, this);
}

void HistoriqueCaissePage::askRemoveTransaction(const PosTransaction& t) {
    const QString text = AppTranslations::trParams(
        QStringLiteral("confirm_delete_cash_transaction"), {{QStringLiteral("type"), t.type}, {QStringLiteral("amount"), state_->moneyText(t.amount)}});
    // The transaction is copied into the action: t belongs to the row's button, which a rebuild
    // can delete while the dialog is still open.
    confirmThen(text, [this, t] { return state_->removeTransaction(t); });
}

void HistoriqueCaissePage::askClearOpening() {
    // The amount in the question comes from the state's selection, so there must be one.
    // clearOpening() takes no argument and works on that selection too.
    if (!state_->selected()) return;
    const QString text = AppTranslations::trParams(QStringLiteral("confirm_delete_opening_amount"),
                                                   {{QStringLiteral("amount"), state_->moneyText(state_->selected()->initialAmount)}});
    confirmThen(text, [this] { return state_->clearOpening(); });
}

void HistoriqueCaissePage::askClearClosing() {
    // Both the selection and its closing amount are dereferenced for the question, so either one
    // missing ends the call without a dialog.
    if (!state_->selected() || !state_->selected()->closingAmount) return;
    const QString text = AppTranslations::trParams(QStringLiteral("confirm_delete_closing_amount"),
                                                   {{QStringLiteral("amount"), state_->moneyText(*state_->selected()->closingAmount)}});
    confirmThen(text, [this] { return state_->clearClosing(); });
}

BottomSheet* HistoriqueCaissePage::openCloseSheet(const Caisse& session) {
    // The callback has to close a sheet that doesn't exist yet when the modal is built. Both share
    // this pointer, filled in after show(); the QPointer inside turns null if the sheet is
    // destroyed first.
    auto sheet = std::make_shared<QPointer<BottomSheet>>();
    QPointer<HistoriqueCaissePage> self(this);
    // Runs once the session is closed. The toast doesn't depend on the page, while the re-read,
    // which refreshes the selected session, is started only if the page still exists.
    auto* modal = new CloseCaisseModal(session, state_->shop(), [self, sheet, id = session.id, &toasts = toasts_] {
        if (*sheet) (*sheet)->close(QVariant(true));
        MakeForm::successMessage(toasts, T("cash_close_success"), T("cash_register"));
        if (self) runInBackground(self->state_->reread(id), logBackgroundFailure(QStringLiteral("cash history re-read")));
    }, state_->device(), toasts_);
    *sheet = ModuleFormSheet::show({T("close_cash"), dateText(session.openedAt), QStringLiteral("lock"), modal, nullptr, 0.92}, this);
    return *sheet;
}

void registerCashRoutes(const CashDevice& device, ToastCenter& toasts, CurrencyArchiveSupport::RowsLoader archiveRows) {
    // The device and the archive reader are copied into the route, but the toast center is held by
    // reference and must live as long as the route can be opened.
    RouteTable::add(CashRoutes::historiqueCaisse, [device, &toasts, archiveRows](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const docdb::Value v = args.value(CashRoutes::boutique);
        // Without a shop map there is nothing to show, so no page is made.
        if (!v.isMap()) return nullptr;
        const docdb::Map m = v.toMap();
        Boutique shop = Boutique::fromJson(m.value(QStringLiteral("id")).toString(), m);
        const docdb::Value id = args.value(ModuleArgs::archiveId);
        const docdb::Value currency = args.value(ModuleArgs::archiveDevise);
        // An archive id that is absent or not a string becomes nullopt, and the page then opens on
        // the live sessions.
        return new HistoriqueCaissePage(shop, id.isString() ? std::optional<QString>(id.toString()) : std::nullopt,
                                        currency.isString() ? std::optional<QString>(currency.toString()) : std::nullopt, device,
                                        archiveRows, toasts, nav);
    });
}
