/*
 * Shows a shop's order drafts as a filterable list of painted cards, with a bottom sheet holding
 * the details and actions of one draft. Filters and loads go into the state object, and its
 * changed signal brings control back through refreshView, which picks the loading, empty or list
 * page. Card presses arrive as row numbers, which are checked against the current drafts and
 * turned into a copy of the draft before any asynchronous work starts. Outputs and deletions run
 * as background coroutines and report their outcome in a toast if the page still exists. The
 * routes at the end build the page from typed arguments or from a map.
 */
#include "selling/ui/commandes_brouillon_page.h"

#include "catalogue/produit_keys.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "orders/client_keys.h"
#include "orders/commande_keys.h"
#include "selling/drafts_args.h"
#include "selling/selling_routes.h"
#include "selling/ui/draft_card_delegate.h"
#include "shell/shell_routes.h"
#include "shell/ui/module_page_frame.h"
#include "ui/bottom_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "ui/date_fields.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/module_page_ui.h"
#include "ui/route_table.h"
#include "ui/surfaces.h"
#include "ui/theme.h"
#include "ui/wait_overlay.h"
#include "orders/paiement_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>

namespace {

// Turns a press on a card's button into the page's action; the rest of the card does nothing.
class CardButtons : public QObject {
public:
    // Parented to the list, so it is destroyed with it and the caller keeps no pointer. The filter
    // sits on the viewport because that widget, not the list itself, receives the mouse events, in
    // the same coordinates that indexAt and visualRect use.
    CardButtons(QListView* list, std::function<void(int, DraftCardDelegate::Button)> onPress)
        : QObject(list), list_(list), onPress_(std::move(onPress)) {
        list->viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::MouseButtonRelease) return false;
        const QPoint pos = static_cast<QMouseEvent*>(e)->position().toPoint();
        const QModelIndex index = list_->indexAt(pos);
        if (!index.isValid()) return false;
        // The card is painted, so no widget lies under its buttons. Their rectangles are worked
        // out again from the row's visual rectangle and compared with the point.
        const auto button = DraftCardDelegate::buttonAt(list_->visualRect(index), pos);
        if (button != DraftCardDelegate::Button::none) onPress_(index.row(), button);
        // False leaves the event to the viewport, so the list's own mouse handling goes on as
        // usual.
        return false;
    }

private:
    QListView* list_;
    std::function<void(int, DraftCardDelegate::Button)> onPress_;
};

// Both labels have the same stretch and wrap, so a long name makes the row taller instead of
// pushing the other label aside. The row is returned without a parent; the layout it is added to
// gives it one.
QWidget* infoRow(const QString& label, const QString& value) {
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 4, 0, 4);
    auto* left = new QLabel(label);
    Theme::setText(left, Theme::tokens().type.body, 400, Theme::Tone::slate);
    left->setWordWrap(true);
    auto* right = new QLabel(value);
    Theme::setText(right, Theme::tokens().type.body, 700, Theme::Tone::ink);
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    right->setWordWrap(true);
    l->addWidget(left, 1);
    l->addWidget(right, 1);
    return row;
}

// Adding the rows to the card's layout makes the card their parent, so rows from infoRow need no
// other owner. With no rows, the card still shows its title.
QWidget* infoSection(const QString& title, const QList<QWidget*>& rows) {
    auto* card = CheckoutUiTheme::card();
    auto* l = new QVBoxLayout(card);
    l->setContentsMargins(16, 12, 16, 12);
    l->setSpacing(2);
    l->addWidget(CheckoutUiTheme::sheetSectionTitle(title));
    for (QWidget* r : rows) l->addWidget(r);
    return card;
}

// No customer, or a name that is not stored as a string, gives an empty string, so the caller can
// still build its row with a blank value.
QString nameOf(const std::optional<docdb::Map>& m) {
    if (!m) return QString();
    const docdb::Value v = m->value(ClientKeys::nom);
    return v.isString() ? v.toString() : QString();
}

// Lines are loosely typed stored values, so each level is checked to be a map before it is read. A
// line without a product map or a textual name gets a blank label.
QString lineName(const docdb::Value& line) {
    if (!line.isMap()) return QString();
    const docdb::Value p = line.toMap().value(CommandeKeys::produit);
    if (!p.isMap()) return QString();
    const docdb::Value n = p.toMap().value(ProduitKeys::nom);
    return n.isString() ? n.toString() : QString();
}

// A quantity may be stored as an integer, a double or text. QString::number keeps up to six
// significant digits of a double and drops trailing zeros, so 2.0 shows as 2 and 2.5 as 2.5. Text
// is shown as stored and another type reads as 0, while a line that is not a map gives an empty
// string.
QString quantityText(const docdb::Value& line) {
    if (!line.isMap()) return QString();
    const docdb::Value q = line.toMap().value(CommandeKeys::quantite);
    if (q.isInt()) return QString::number(q.toInt());
    if (q.isDouble()) return QString::number(q.toDouble());
    return q.isString() ? q.toString() : QStringLiteral("0");
}

QPushButton* actionButton(const QString& icon, const QString& text, const QColor& color, const QString& name) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setIcon(Icons::icon(icon, Theme::onBrand, 20));
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(46);
    Theme::setLook(b, "solid rounder tight");
    Theme::setTone(b, Theme::toneOf(color));
    return b;
}

}  // namespace

// The state is created first, as a child of the page, because the filter panel, the list model and
// the signal connections in the body all use it.
CommandesBrouillonPage::CommandesBrouillonPage(Boutique shop, Navigator& nav, docdb::Database db, WriteGuardService& guard,
                                               const platform::Clock& clock, platform::HttpClient& http,
                                               const SessionUserSource& session,
                                               SellingEntry& selling, ToastCenter& toasts, QWidget* parent)
    : QWidget(parent),
      state_(new CommandesBrouillonPageState(std::move(shop), std::move(db), guard, clock, http, session, selling, this)),
      nav_(nav), toasts_(toasts) {
    auto* content = new QWidget;
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(16, 12, 16, 0);
    body->setSpacing(10);

    // Filters: the search box, then the two day buttons side by side.
    auto* days = new QWidget;
    auto* daysRow = new QHBoxLayout(days);
    daysRow->setContentsMargins(0, 0, 0, 0);
    daysRow->setSpacing(10);
    // Captures the constructor's locals by reference, which holds because it is called only while
    // the constructor runs. The click handler outlives this scope, so it copies start instead. The
    // buttons get no text here; refreshView sets their labels.
    const auto dayButton = [&](const QString& name, bool start) {
        auto* b = new QPushButton;
        b->setObjectName(name);
        b->setIcon(Icons::icon(QStringLiteral("date_range"), Theme::brand, 20));
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(44);
        Theme::setLook(b, "still rounder inline light tight");
        connect(b, &QPushButton::clicked, this, [this, start] { pickDay(start); });
        daysRow->addWidget(b, 1);
        return b;
    };
    startButton_ = dayButton(QStringLiteral("startDay"), true);
    endButton_ = dayButton(QStringLiteral("endDay"), false);
    // search_ is handed over by address so that the panel can store its search field there for
    // searchField().
    body->addWidget(ModulePageUi::filterPanel(days, [this](const QString& text) { state_->setSearch(text); },
                                              QStringLiteral("Rechercher par numéro ou client..."), &search_));

    auto* holder = new QWidget;
    stack_ = new QStackedLayout(holder);
    auto* progress = new QLabel(T("loading"));
    progress->setAlignment(Qt::AlignCenter);
    Theme::setLook(progress, "muted");
    progress_ = progress;
    stack_->addWidget(progress_);
    list_ = new QListView;
    list_->setObjectName(QStringLiteral("draftsList"));
    list_->setFrameShape(QFrame::NoFrame);
    // A row is a whole card, so scrolling item by item would jump by a full card at a time.
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    // Holds because the delegate's sizeHint gives the same height for each row; the view can then
    // measure one row and reuse the result. Cards of varying height would need this turned off.
    list_->setUniformItemSizes(true);
    Theme::setLook(list_, "clear");
    // The model connects to the state's changed signal in its constructor, before the page does
    // below. Qt calls slots in connection order, so the rows are reset before refreshView switches
    // the visible page.
    model_ = new DraftListModel(state_, this);
    list_->setModel(model_);
    list_->setItemDelegate(new DraftCardDelegate(model_, list_));
    new CardButtons(list_, [this](int row, DraftCardDelegate::Button b) {
        // Only print and details can arrive here, since CardButtons drops presses that hit neither
        // button.
        if (b == DraftCardDelegate::Button::print) pressPrint(row);
        else voirDetails(row);
    });
    stack_->addWidget(list_);
    auto* create = new QPushButton(T("create_draft"));
    create->setObjectName(QStringLiteral("createDraft"));
    create->setProperty("look", QStringLiteral("primary"));
    connect(create, &QPushButton::clicked, this, [this] { runInBackground(state_->createDraft(nav_)); });
    empty_ = ModulePageUi::emptyState(QStringLiteral("edit_note"), T("no_draft_found"), create, T("draft_orders_will_appear_here"));
    stack_->addWidget(empty_);
    body->addWidget(holder, 1);

    ModulePageSetup setup;
    setup.title = T("draft_orders");
    setup.shop = state_->shop();
    setup.bottomBar = false;
    frame_ = new ModulePageFrame(nav, setup, content, this);
    frame_->addBarAction(QStringLiteral("refresh"), QStringLiteral("refreshDrafts"), QStringLiteral("Actualiser"),
                         [this] { runInBackground(state_->load()); });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);

    // The add button is in no layout. It becomes a direct child of the page after the frame does,
    // which stacks it above the frame.
    fab_ = ModulePageUi::fab(QString(), [this] { runInBackground(state_->createDraft(nav_)); });
    fab_->setObjectName(QStringLiteral("addDraft"));
    fab_->setParent(this);

    // Both signals are connected before the first load starts, so nothing that load emits is lost.
    connect(state_, &CommandesBrouillonPageState::changed, this, &CommandesBrouillonPage::refreshView);
    connect(state_, &CommandesBrouillonPageState::loadFailed, this,
            [this](const QString& title, const QString& message) { MakeForm::errorMessage(toasts_, message, title); });
    // Called by hand once, because the day labels and the visible page must match the state before
    // it has signalled a change.
    refreshView();
    runInBackground(state_->load(), logBackgroundFailure(QStringLiteral("drafts load")));
}

void CommandesBrouillonPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // No layout moves the add button, so it has to be placed again whenever the page changes size.
    ModulePageUi::placeFab(fab_);
}

// Loading is tested before emptiness, so a list that is empty only because its load is still
// running does not show the empty message. The cards are not touched here; the model resets itself
// on the same signal.
void CommandesBrouillonPage::refreshView() {
    startButton_->setText(state_->startLabel());
    endButton_->setText(state_->endLabel());
    if (state_->loading()) stack_->setCurrentWidget(progress_);
    else stack_->setCurrentWidget(state_->drafts().empty() ? empty_ : static_cast<QWidget*>(list_));
}

// Both calendars are given today as their last day. The first day is a static bound for the start
// button, while for the end button it is asked of the state object.
void CommandesBrouillonPage::pickDay(bool start) {
    const QDate today = QDate::currentDate();
    const QDate first = start ? CommandesBrouillonPageState::firstPickableDay() : state_->endPickerFirstDay();
    const std::optional<QDate> chosen = start ? state_->startDay() : state_->endDay();
    auto* dlg = new CalendarDialog(DateBounds::openingDate(chosen, today), false, first, today, this);
    QPointer<CommandesBrouillonPage> self(this);
    dlg->onPicked([self, start](const QVariant& v) {
        // The pick comes later, when the page may be gone, so the guard is tested first. A value
        // that does not convert to a valid date leaves the filter unchanged.
        if (!self || !v.toDate().isValid()) return;
        if (start) self->state_->setStartDay(v.toDate());
        else self->state_->setEndDay(v.toDate());
    });
    dlg->open();
}

// An outcome without a message stays silent, whether it succeeded or not.
void CommandesBrouillonPage::report(const CommandesBrouillonPageState::Outcome& outcome) {
    if (outcome.message.isEmpty()) return;
    if (outcome.ok) MakeForm::successMessage(toasts_, outcome.message, outcome.title);
    else MakeForm::errorMessage(toasts_, outcome.message, outcome.title);
}

void CommandesBrouillonPage::pressPrint(int row) {
    // The sign is tested before the cast, because a negative row turned into size_t would become a
    // huge number.
    if (row < 0 || size_t(row) >= state_->drafts().size()) return;
    runOutput(&CommandesBrouillonPageState::imprimer, state_->drafts().at(size_t(row)), false);
}

// The coroutine lambda captures nothing and takes what it needs as parameters. Parameters are
// copied into the coroutine's frame, whereas captures would live in the lambda object, a temporary
// that is destroyed at the end of this statement, before a suspended task resumes.
void CommandesBrouillonPage::runOutput(Output output, CommandeBrouillon draft, bool overlay) {
    QPointer<CommandesBrouillonPage> self(this);
    runInBackground([](QPointer<CommandesBrouillonPage> self, Output output, CommandeBrouillon draft, bool overlay) -> QCoro::Task<void> {
        // The share waits on the PDF's bytes first: the overlay says so.
        if (overlay) WaitOverlay::setShown(true, self);
        // A QCoro task runs at once up to its first suspension, so the page still exists here.
        // After the co_await it may not, and self has to be tested again.
        auto running = (self->state_->*output)(draft);
        const CommandesBrouillonPageState::Outcome outcome = co_await running;
        // Kept outside the test on self so that the overlay is also removed when the page was
        // destroyed during the wait.
        if (overlay) WaitOverlay::setShown(false);
        if (self) self->report(outcome);
    }(self, output, std::move(draft), overlay));
}

void CommandesBrouillonPage::resume(int row) {
    // Also covers the details sheet, which passes -1 when its draft is no longer in the list;
    // nothing happens then.
    if (row < 0 || size_t(row) >= state_->drafts().size()) return;
    const CommandeBrouillon draft = state_->drafts().at(size_t(row));
    // A refusal is an outcome to show in place of the action. When there is one, the draft is not
    // resumed.
    if (auto no = CommandesBrouillonPageState::resumeRefusal(draft)) {
        report(*no);
        return;
    }
    QPointer<CommandesBrouillonPage> self(this);
    runInBackground([](QPointer<CommandesBrouillonPage> self, CommandeBrouillon draft) -> QCoro::Task<void> {
        auto going = self->state_->reprendre(self->nav_, draft);
        // Nothing is read from the page after this wait, so self needs no second test.
        co_await going;
    }(self, draft));
}

void CommandesBrouillonPage::askDelete(int row) {
    if (row < 0 || size_t(row) >= state_->drafts().size()) return;
    // Copied before the question is asked. The list may reload while the dialog is open, and the
    // same row could then hold another draft, which would be the one deleted.
    const CommandeBrouillon draft = state_->drafts().at(size_t(row));
    if (auto no = CommandesBrouillonPageState::deleteRefusal(draft)) {
        report(*no);
        return;
    }
    QPointer<CommandesBrouillonPage> self(this);
    MessageBox::ConfirmOptions o;
    o.onConfirmText = T("yes");
    o.onCancelText = T("no");
    MessageBox::confirm(
        T("delete_draft_confirmation"),
        [self, draft] {
            // closeTop names no dialog and acts on the topmost overlay, so it runs first, while
            // that is still this confirmation. It also comes before the test on self, so the
            // dialog closes even if the page has gone.
            ModalOverlay::closeTop();
            if (!self) return;
            runInBackground([](QPointer<CommandesBrouillonPage> self, CommandeBrouillon draft) -> QCoro::Task<void> {
                auto removing = self->state_->supprimer(draft);
                const auto outcome = co_await removing;
                if (self) self->report(outcome);
            }(self, draft));
        },
        T("delete_draft"), o, this);
}

// Returns null for a row outside the list, so callers that use the sheet must test the result. The
// sheet shows a copy of the draft taken now and keeps those values if the list reloads behind it.
BottomSheet* CommandesBrouillonPage::voirDetails(int row) {
    if (row < 0 || size_t(row) >= state_->drafts().size()) return nullptr;
    const CommandeBrouillon draft = state_->drafts().at(size_t(row));
    auto* sheet = new BottomSheet(this, 0.8, BottomSheet::Height::Exact);
    sheet->setObjectName(QStringLiteral("draftDetails"));
    sheet->panelLayout()->addWidget(buildSheetBody(draft, sheet));
    sheet->open();
    return sheet;
}

// Only the scroll area has a stretch in the outer layout, so a long draft scrolls while the header
// and the buttons stay visible. The print, download, share, resume and delete handlers all close
// the sheet before they act on the page.
QWidget* CommandesBrouillonPage::buildSheetBody(const CommandeBrouillon& draft, BottomSheet* sheet) {
    auto* root = new QWidget;
    auto* l = new QVBoxLayout(root);
    l->setContentsMargins(16, 12, 16, 16);
    l->setSpacing(10);

    // Fixed header: number, creation day, close.
    auto* header = new QWidget;
    auto* hl = new QHBoxLayout(header);
    hl->setContentsMargins(0, 0, 0, 0);
    auto* titles = new QVBoxLayout;
    auto* number = new QLabel(draft.numeroCommande);
    Theme::setText(number, Theme::tokens().type.heading, 800, Theme::Tone::ink);
    // The {date} mark is replaced inside the translated text, so each language can place the day
    // where its sentence needs it.
    auto* created = new QLabel(T("created_on").replace(QStringLiteral("{date}"), CommandesBrouillonPageState::shortDate(draft.dateCreation)));
    Theme::setLook(created, "subtitle");
    titles->addWidget(number);
    titles->addWidget(created);
    hl->addLayout(titles, 1);
    auto* close = new QPushButton;
    close->setObjectName(QStringLiteral("closeDetails"));
    close->setIcon(Icons::icon(QStringLiteral("close"), Theme::slate, 22));
    close->setFlat(true);
    close->setFixedSize(40, 40);
    connect(close, &QPushButton::clicked, sheet, [sheet] { sheet->close(); });
    hl->addWidget(close);
    l->addWidget(header);

    // Scrolling sections.
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, which makes the row labels wrap. With the
    // horizontal bar off, wider content would be cut off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* sections = new QWidget;
    auto* sl = new QVBoxLayout(sections);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->setSpacing(10);
    const auto money = [this](qint64 v) { return state_->moneyText(v); };
    QList<QWidget*> general{infoRow(T("cashier"), CommandesBrouillonPageState::cashierText(draft)),
                            infoRow(T("total_amount"), money(draft.montantTotal)),
                            infoRow(T("total_ht"), money(draft.totalHt)),
                            infoRow(T("vat"), money(draft.totalTva)),
                            infoRow(T("discount"), money(draft.reduction))};
    if (draft.client) general << infoRow(T("client_name"), nameOf(draft.client));
    sl->addWidget(infoSection(T("general_info"), general));
    QList<QWidget*> lines;
    // Shows the unit price, not the line's total: a quantity of 2 at a unit price of 500 reads as
    // 2 × followed by the money text for 500. A line that is not a map gets a blank name, no
    // quantity and a price of 0.
    for (const docdb::Value& line : draft.lignes)
        lines << infoRow(lineName(line), quantityText(line) + QStringLiteral(" × ") +
                                             money(line.isMap() ? CommandesBrouillonPageState::prixUnitaire(line.toMap()) : 0));
    // Counts lines, not units: a single line with a quantity of 5 counts as 1.
    sl->addWidget(infoSection(T("products") + QStringLiteral(" (") + QString::number(draft.lignes.size()) + QStringLiteral(")"), lines));
    if (!draft.note.isEmpty()) {
        auto* note = new QLabel(draft.note);
        note->setWordWrap(true);
        QFont italic = Theme::font(Theme::tokens().type.body, 400);
        italic.setItalic(true);
        note->setFont(italic);
        Theme::setTone(note, Theme::Tone::slateDark);
        sl->addWidget(infoSection(T("note"), {note}));
    }
    if (draft.commande) {
        // Filled once the stored order is found again by its number; nothing while it is sought.
        auto* linked = new QWidget;
        linked->setObjectName(QStringLiteral("linkedOrder"));
        auto* ll = new QVBoxLayout(linked);
        ll->setContentsMargins(0, 0, 0, 0);
        ll->setSpacing(10);
        sl->addWidget(linked);
        // Two guards for two lifetimes: the sheet, and this holder with it, can be closed during
        // the search while the page stays open.
        QPointer<QWidget> target(linked);
        QPointer<CommandesBrouillonPage> self(this);
        runInBackground([](QPointer<CommandesBrouillonPage> self, QPointer<QWidget> target, CommandeBrouillon draft) -> QCoro::Task<void> {
            auto finding = self->state_->linkedOrder(draft);
            const std::optional<Commande> order = co_await finding;
            // If the page or the sheet has gone, or no order was found, the holder stays as it is:
            // empty and without margins.
            if (!self || !target || !order) co_return;
            const auto money = [&](qint64 v) { return self->state_->moneyText(v); };
            // The rows draw on two sources. The paid amount and the status come from the order
            // kept inside the draft, the rest from the order just found. The reference stays valid
            // across the coroutine because draft is its own copy, and the dereference is covered
            // by the test on draft.commande before the start.
            const Commande& stored = *draft.commande;
            QList<QWidget*> rows{infoRow(T("number"), order->numeroCommande),
                                 infoRow(T("order_date"), Dates::dateFormat(order->dateCommande.toString(Qt::ISODateWithMs))),
                                 infoRow(T("total_amount"), money(order->montantTotal)),
                                 infoRow(T("paid"), money(stored.montantPayer)),
                                 infoRow(T("status"), CommandesBrouillonPageState::commandeStatus(stored, self->state_->shop().devise))};
            if (order->client) rows << infoRow(T("client_name"), nameOf(order->client));
            rows << infoRow(T("payment_methods"), order->methodes.isEmpty() ? T("none") : PaiementLabels::methodLabels(order->methodes));
            target->layout()->addWidget(infoSection(T("linked_order"), rows));
            QList<QWidget*> lines;
            // Laid out like the draft's lines, but the unit price is read by prixUnitaireCommande,
            // not by prixUnitaire as for a draft.
            for (const docdb::Value& line : order->lignes)
                lines << infoRow(lineName(line), quantityText(line) + QStringLiteral(" × ") +
                                                     money(line.isMap() ? CommandesBrouillonPageState::prixUnitaireCommande(line.toMap()) : 0));
            target->layout()->addWidget(
                infoSection(T("products") + QStringLiteral(" (") + QString::number(order->lignes.size()) + QStringLiteral(")"), lines));
        }(self, target, draft));
    }
    // Takes up the spare height, so that with few sections the cards keep their own height at the
    // top.
    sl->addStretch(1);
    scroll->setWidget(sections);
    l->addWidget(scroll, 1);

    // Fixed buttons: print, download, share; then resume and delete, or the finalised notice.
    auto* outputs = new QHBoxLayout;
    outputs->setSpacing(8);
    QPointer<CommandesBrouillonPage> self(this);
    using S = CommandesBrouillonPageState;
    const auto output = [&](const QString& icon, const char* key, const QColor& color, const QString& name, Output run,
                            bool overlay) {
        auto* b = actionButton(icon, T(key), color, name);
        // The handler runs long after this method has returned, so it holds its own copies of the
        // draft and of the member pointer. The sheet closes first, which leaves the page clear for
        // the wait overlay.
        connect(b, &QPushButton::clicked, this, [self, sheet, draft, run, overlay] {
            sheet->close();
            if (self) self->runOutput(run, draft, overlay);
        });
        outputs->addWidget(b, 1);
    };
    output(QStringLiteral("print"), "print", Theme::info, QStringLiteral("printDraft"), &S::imprimer, false);
    output(QStringLiteral("file_download"), "download", Theme::brand, QStringLiteral("downloadDraft"), &S::telecharger, false);
    output(QStringLiteral("share"), "share", Theme::orange, QStringLiteral("shareDraft"), &S::partager, true);
    l->addLayout(outputs);
    // A finalised draft can still be printed, downloaded and shared, but the notice replaces its
    // resume and delete buttons. The methods behind those buttons check for refusals themselves,
    // since they can also be called without the sheet.
    if (draft.isFinalisee()) {
        auto* notice = new QLabel(QStringLiteral("Cette commande brouillon a été finalisée et ne peut plus être modifiée."));
        notice->setObjectName(QStringLiteral("finalisedNotice"));
        notice->setWordWrap(true);
        Theme::setLook(notice, "successNotice");
        l->addWidget(notice);
    } else {
        auto* changes = new QHBoxLayout;
        changes->setSpacing(8);
        auto* resumeButton = actionButton(QStringLiteral("play_arrow"), T("resume"), Theme::brand, QStringLiteral("resumeDraft"));
        auto* deleteButton = actionButton(QStringLiteral("delete"), T("delete"), Theme::errorRed, QStringLiteral("deleteDraft"));
        const QString id = draft.id;
        // The methods behind both buttons take a row, but the list may have changed since the
        // sheet opened, so the row is looked up by id at the click. A draft opened at row 3 that
        // now stands at row 1 gives 1; one that has left the list gives -1, which those methods
        // ignore.
        const auto rowOf = [self, id]() -> int {
            if (!self) return -1;
            const auto& all = self->state_->drafts();
            for (size_t i = 0; i < all.size(); ++i)
                if (all[i].id == id) return int(i);
            return -1;
        };
        connect(resumeButton, &QPushButton::clicked, this, [self, sheet, rowOf] {
            sheet->close();
            if (self) self->resume(rowOf());
        });
        connect(deleteButton, &QPushButton::clicked, this, [self, sheet, rowOf] {
            sheet->close();
            if (self) self->askDelete(rowOf());
        });
        changes->addWidget(resumeButton, 1);
        changes->addWidget(deleteButton, 1);
        l->addLayout(changes);
    }
    return root;
}

// Both factories hold a shared pointer to the selling entry, which keeps it alive as long as the
// routes. The guard, clock, HTTP client, session and toasts are captured by reference, so they
// must outlive the routes and the pages built from them.
void registerDraftsRoutes(docdb::Database db, WriteGuardService& guard, const platform::Clock& clock, platform::HttpClient& http,
                          const SessionUserSource& session, std::shared_ptr<SellingEntry> selling, ToastCenter& toasts) {
    RoutePages<DraftsArgs>::add([db, &guard, &clock, &http, &session, selling, &toasts](const DraftsArgs& args, Navigator& nav) -> QWidget* {
        return new CommandesBrouillonPage(args.boutique, nav, db, guard, clock, http, session, *selling, toasts);
    });
    RouteTable::add(DraftsArgs::route, [db, &guard, &clock, &http, &session, selling, &toasts](const docdb::Map& args,
                                                                                         Navigator& nav) -> QWidget* {
        const std::optional<DraftsArgs> a = DraftsArgs::fromMap(args);
        // A map that does not give valid arguments builds no page, and the caller receives null.
        return a ? new CommandesBrouillonPage(a->boutique, nav, db, guard, clock, http, session, *selling, toasts) : nullptr;
    });
}
