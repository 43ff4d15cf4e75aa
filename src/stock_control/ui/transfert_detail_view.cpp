/*
 * Builds the detail view of one transfer and runs the action the current shop may take on it. The
 * constructor assembles the sections once from the state, so the stock figures are the only texts
 * this class changes afterwards. A button leads through one of the ask methods to a dialog, and
 * only the dialog's second button starts the state's run. The outcome comes back through the
 * state's done signal, which shows a toast and, on success, emits closeRequested. The static open
 * ties these parts together: it makes the sheet, the state and the view, connects the closing,
 * then starts loading the stocks.
 */
#include "stock_control/ui/transfert_detail_view.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "stock_control/transfert_detail_state.h"
#include "stock_control/ui/transfert_card_delegate.h"
#include "ui/bottom_sheet.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/pos_table_ui.h"
#include "ui/surfaces.h"
#include "ui/tap_widgets.h"
#include "ui/theme.h"
#include "ui/wait_overlay.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace {
namespace TDP = TransfertPresentation;
using TDAction = TransfertDetailState::Action;

QString tdText(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }

// Shop names, product names and notes all pass through here, so the plain text format matters:
// with Qt's automatic detection, a note holding something like <b> could be rendered as markup
// instead of being shown as typed.
QLabel* tdLabel(const QString& text, int size, int weight, Theme::Tone tone, QWidget* parent, bool wrap = true) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(wrap);
    l->setFont(Theme::font(size, weight));
    Theme::setTone(l, tone);
    return l;
}

// The shadow margins are added to the inner padding because the card's own rectangle includes the
// room for its shadow. Adding body to the layout makes the card its parent, so callers may create
// it without one.
QWidget* tdSection(const QString& title, QWidget* body, QWidget* parent) {
    auto* card = new Card(parent);
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(Card::shadowMargins() + QMargins(14, 12, 14, 12));
    v->setSpacing(8);
    v->addWidget(tdLabel(title, 15, 700, Theme::Tone::ink, card));
    v->addWidget(body);
    return card;
}

// The button is created without a parent, so the caller must put it in a layout that belongs to a
// widget. The callback is moved into the connection and lives as long as the button does.
QPushButton* tdButton(const QString& text, const char* look, Theme::Tone tone, const char* name, std::function<void()> onTap) {
    auto* b = new QPushButton(text);
    b->setObjectName(QString::fromLatin1(name));
    Theme::setLook(b, look);
    Theme::setTone(b, tone);
    b->setMinimumHeight(44);
    QObject::connect(b, &QPushButton::clicked, b, [onTap = std::move(onTap)] { guardedTap(onTap); });
    return b;
}
}  // namespace

TransfertDetailView::TransfertDetailView(TransfertDetailState& state, ToastCenter& toasts, QWidget* parent)
    : QWidget(parent), state_(state), toasts_(toasts) {
    setObjectName(QStringLiteral("transfertDetail"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // The header and, further down, the action bar sit outside the scroll area, so both stay in
    // sight however long the product list is.
    root->addWidget(header());
    auto* body = new QWidget;
    auto* bv = new QVBoxLayout(body);
    bv->setContentsMargins(12, 12, 12, 12);
    bv->setSpacing(12);
    // waiting, note and actionBar return null when they have nothing to show, and each result is
    // tested because a null widget must not reach the layout.
    if (QWidget* w = waiting()) bv->addWidget(w);
    bv->addWidget(info());
    bv->addWidget(products());
    if (QWidget* n = note()) bv->addWidget(n);
    // Takes up the spare height when the content is shorter than the sheet; without it the
    // sections would be stretched to fill the space.
    bv->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("transfertDetailBody"));
    // Lets the body follow the width of the viewport, which the wrapped labels need in order to
    // break their lines again after a resize.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(body);
    root->addWidget(scroll, 1);
    if (QWidget* bar = actionBar()) root->addWidget(bar);
    connect(&state_, &TransfertDetailState::busyChanged, this, [](bool busy) { WaitOverlay::setShown(busy); });
    // Sole place where the result of an action is handled, whichever dialog started it. The view
    // doesn't close anything itself: it emits closeRequested and leaves the closing to whoever
    // connected to it, as open does with its sheet.
    connect(&state_, &TransfertDetailState::done, this, [this](bool ok, const QString& message) {
        if (ok) {
            MakeForm::successMessage(toasts_, message, QStringLiteral("Succès"));
            emit closeRequested();
        } else {
            MakeForm::errorMessage(toasts_, message, QStringLiteral("Erreur"));
        }
    });
}

// Everything here derives from the status: statut gives the icon, the label and the family, and
// the family gives the one colour shared by the gradient, the icon, the title and the badge. It is
// read once, at construction.
QWidget* TransfertDetailView::header() {
    const TransfertBoutique& t = state_.transfert();
    const TDP::Statut st = TDP::statut(t.status);
    const QColor color = TransfertCardDelegate::colorOf(st.famille);
    auto* h = new QWidget(this);
    h->setObjectName(QStringLiteral("transfertDetailHeader"));
    h->setAutoFillBackground(true);
    QPalette pal = h->palette();
    QLinearGradient g(0, 0, 1, 0);
    // In object mode the coordinates run from 0 to 1 across the painted area, so the line from (0,
    // 0) to (1, 0) fades from left to right over the full width, whatever that width is. With the
    // default mode the gradient would span a single pixel.
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0, Theme::alpha(color, 0.14));
    g.setColorAt(1, Theme::alpha(color, 0.04));
    pal.setBrush(QPalette::Window, g);
    h->setPalette(pal);
    auto* row = new QHBoxLayout(h);
    row->setContentsMargins(16, 12, 8, 12);
    row->setSpacing(12);
    QLabel* icon = Icons::label(st.icone, color, 26, h);
    Theme::setLook(icon, "iconTile");
    Theme::setTone(icon, Theme::toneOf(color));
    icon->setFixedSize(46, 46);
    icon->setAlignment(Qt::AlignCenter);
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* title = tdLabel(tdText("transfer_details"), 17, 800, Theme::toneOf(color), h);
    title->setObjectName(QStringLiteral("transfertDetailTitle"));
    texts->addWidget(title);
    texts->addWidget(tdLabel(TDP::date(t), 13, 500, Theme::Tone::slate, h));
    row->addLayout(texts, 1);
    QWidget* chip = PosTableUi::statusBadge(st.libelle, color);
    chip->setObjectName(QStringLiteral("transfertDetailStatut"));
    row->addWidget(chip, 0, Qt::AlignVCenter);
    auto* close = new QToolButton(h);
    close->setObjectName(QStringLiteral("transfertDetailClose"));
    close->setIcon(Icons::icon(QStringLiteral("close"), Theme::slate, 22));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, [this] { emit closeRequested(); });
    row->addWidget(close, 0, Qt::AlignVCenter);
    return h;
}

// The highlight depends on the side the current shop is on. If it is the source, the source row's
// icon takes the brand colour, the destination's turns grey and the direction reads as outgoing;
// if not, the two colours swap and the direction reads as incoming.
QWidget* TransfertDetailView::info() {
    const TransfertBoutique& t = state_.transfert();
    const bool source = state_.estSource();
    auto* body = new QWidget;
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    // Captures by reference, which holds because it is called only while info is running. The
    // label keeps to one line while the value may wrap, and the value's stretch of 2 against the
    // spacer's 1 gives long shop names the larger share of the spare width.
    const auto infoRow = [&](const QString& label, const QString& value, const QString& icon, const QColor& iconColor, const char* name) {
        auto* r = new QHBoxLayout;
        r->setSpacing(10);
        r->addWidget(Icons::label(icon, iconColor, 20, body));
        r->addWidget(tdLabel(label, 13, 500, Theme::Tone::slate, body, false));
        r->addStretch(1);
        QLabel* val = tdLabel(value, 14, 700, Theme::Tone::ink, body);
        val->setObjectName(QString::fromLatin1(name));
        val->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        r->addWidget(val, 2);
        v->addLayout(r);
    };
    infoRow(tdText("source_shop"), TDP::nomSource(t), QStringLiteral("store"), source ? Theme::brand : Theme::grey, "transfertSource");
    infoRow(tdText("destination_shop"), TDP::nomDestination(t), QStringLiteral("storefront"), source ? Theme::grey : Theme::brand,
            "transfertDestination");
    infoRow(tdText("direction"), source ? tdText("outgoing_transfer") : tdText("incoming_transfer"),
            source ? QStringLiteral("call_made") : QStringLiteral("call_received"), source ? Theme::orange : Theme::brand, "transfertDirection");
    infoRow(tdText("number_of_products"), TDP::nombreProduits(t), QStringLiteral("inventory_2"), Theme::info, "transfertNombre");
    return tdSection(tdText("transfer_info"), body, this);
}

QWidget* TransfertDetailView::products() {
    auto* body = new QWidget;
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    bool first = true;
    const std::vector<TDP::Ligne> lignes = state_.lignes();
    // Filled in the same order as the lines, so that index i stands for the same product here and
    // in the stock update below. The guarded pointers turn null if a label is destroyed first.
    std::vector<QPointer<QLabel>> stocks;
    for (const TDP::Ligne& l : lignes) {
        if (!first) {
            auto* rule = new QFrame(body);
            rule->setFixedHeight(1);
            Theme::setLook(rule, "divider");
            v->addWidget(rule);
        }
        first = false;
        auto* item = new QWidget(body);
        item->setObjectName(QStringLiteral("transfertLigne"));
        auto* r = new QHBoxLayout(item);
        r->setContentsMargins(0, 4, 0, 4);
        r->setSpacing(10);
        QLabel* icon = Icons::label(QStringLiteral("inventory_2"), Theme::brand, 20, item);
        Theme::setLook(icon, "iconTile");
        Theme::setTone(icon, Theme::Tone::brand);
        icon->setFixedSize(36, 36);
        icon->setAlignment(Qt::AlignCenter);
        r->addWidget(icon);
        auto* names = new QVBoxLayout;
        names->setSpacing(0);
        names->addWidget(tdLabel(l.nom, 14, 700, Theme::Tone::ink, item));
        names->addWidget(tdLabel(l.categorie, 12, 500, Theme::Tone::slate, item));
        r->addLayout(names, 1);
        auto* right = new QVBoxLayout;
        right->setSpacing(2);
        QWidget* qte = PosTableUi::statusBadge(T("transfer_quantity_short") + QStringLiteral(": ") + QString::number(l.quantite), Theme::brand);
        qte->setObjectName(QStringLiteral("transfertLigneQte"));
        right->addWidget(qte, 0, Qt::AlignRight);
        QLabel* stock = tdLabel(QStringLiteral("Stock: ") + QString::number(l.stock), 12, 500, Theme::Tone::slate, item, false);
        stock->setObjectName(QStringLiteral("transfertLigneStock"));
        stocks.push_back(stock);
        right->addWidget(stock, 0, Qt::AlignRight);
        r->addLayout(right);
        v->addWidget(item);
    }
    // The stocks can arrive after the rows are built, so only the label texts are replaced. The
    // loop stops at the shorter of the two lists: with three labels and two lines, the third label
    // keeps its text. Using body as the context ends the connection when the rows go away.
    connect(&state_, &TransfertDetailState::stocksChanged, body, [this, stocks] {
        const std::vector<TDP::Ligne> now = state_.lignes();
        for (size_t i = 0; i < stocks.size() && i < now.size(); ++i)
            if (stocks[i]) stocks[i]->setText(QStringLiteral("Stock: ") + QString::number(now[i].stock));
    });
    QWidget* section = tdSection(T("transfer_products_to_move"), body, this);
    section->setObjectName(QStringLiteral("transfertProduits"));
    return section;
}

// Returns null when there is no note to show. The early return also protects the dereference of
// t.note below, which relies on aNote having answered true.
QWidget* TransfertDetailView::note() {
    const TransfertBoutique& t = state_.transfert();
    if (!TDP::aNote(t)) return nullptr;
    auto* box = new Card(this);
    box->setObjectName(QStringLiteral("transfertNote"));
    box->setFill(Theme::alpha(Theme::info, 0.08));
    box->setBorderColor(Theme::alpha(Theme::info, 0.25));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(Card::shadowMargins() + QMargins(14, 10, 14, 10));
    v->addWidget(tdLabel(QStringLiteral("Note"), 14, 700, Theme::Tone::ink, box));
    v->addWidget(tdLabel(*t.note, 13, 400, Theme::Tone::slateDark, box));
    return box;
}

// The text depends on the shop as well as on the transfer, hence the id passed along. An empty
// optional means there is nothing to wait for, and the constructor then leaves the box out.
QWidget* TransfertDetailView::waiting() {
    const std::optional<QString> text = TDP::attente(state_.transfert(), state_.shop().id);
    if (!text) return nullptr;
    auto* box = new Card(this);
    box->setObjectName(QStringLiteral("transfertAttente"));
    box->setFill(Theme::alpha(Theme::orange, 0.08));
    box->setBorderColor(Theme::alpha(Theme::orange, 0.3));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(Card::shadowMargins() + QMargins(14, 10, 14, 10));
    row->setSpacing(10);
    row->addWidget(Icons::label(QStringLiteral("schedule"), Theme::orange, 22, box), 0, Qt::AlignTop);
    QLabel* label = tdLabel(*text, 13, 600, Theme::Tone::slateDark, box);
    label->setObjectName(QStringLiteral("transfertAttenteTexte"));
    row->addWidget(label, 1);
    return box;
}

// The state decides what is offered: no bar at all, a single cancel button, or the pair to reject
// and confirm. Any value other than aucune and annuler falls into the pair.
QWidget* TransfertDetailView::actionBar() {
    const TDP::Actions a = state_.actions();
    if (a == TDP::Actions::aucune) return nullptr;
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("transfertActions"));
    auto* v = new QVBoxLayout(bar);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* rule = new QFrame(bar);
    rule->setFixedHeight(1);
    Theme::setLook(rule, "divider");
    v->addWidget(rule);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    if (a == TDP::Actions::annuler) {
        row->addWidget(tdButton(tdText("cancel"), "outlined", Theme::Tone::error, "transfertAnnuler", [this] { askCancel(); }), 1);
    } else {
        row->addWidget(tdButton(tdText("reject"), "outlined", Theme::Tone::error, "transfertRejeter", [this] { askReject(); }), 1);
        // Stretch 2 against 1 makes confirming the wider choice. In a bar 400 wide, the margins
        // take 32 and the spacing 12, which leaves 356, or about 119 for rejecting and 237 for
        // confirming.
        row->addWidget(tdButton(tdText("confirm"), "solid", Theme::Tone::success, "transfertConfirmer", [this] { askConfirm(); }), 2);
    }
    // The row was filled before it belonged to any widget; attaching it here gives the buttons the
    // bar as their parent.
    v->addLayout(row);
    return bar;
}

void TransfertDetailView::askConfirm() { ask(int(TDAction::confirmer)); }
void TransfertDetailView::askReject() { ask(int(TDAction::rejeter)); }
void TransfertDetailView::askCancel() { ask(int(TDAction::annuler)); }

// Takes the action as an int because the header only forward declares TransfertDetailState, whose
// nested enum can't be named there. The value must come from that enum: whatever is neither
// confirmer nor rejeter is worded as a cancellation.
void TransfertDetailView::ask(int which) {
    const auto action = TDAction(which);
    // Looks up the status the transfer would move to, not its present one, and uses it for the
    // dialog's icon alone. The colour is picked separately below.
    const TDP::Statut st = TDP::statut(action == TDAction::confirmer ? QStringLiteral("confirme")
                                       : action == TDAction::rejeter ? QStringLiteral("rejete")
                                                                     : QStringLiteral("annule"));
    const char* title = action == TDAction::confirmer ? "confirm_transfer" : action == TDAction::rejeter ? "reject_transfer" : "cancel_transfer";
    const char* message = action == TDAction::confirmer ? "confirm_transfer_message"
                          : action == TDAction::rejeter ? "reject_transfer_message"
                                                        : "cancel_transfer_message";
    const QColor color = action == TDAction::confirmer ? Theme::successGreen : action == TDAction::rejeter ? Theme::errorRed : Theme::orange;
    auto* dialog = new MessageBoxDialog(tdText(title), tdText(message), window());
    dialog->setObjectName(QStringLiteral("transfertDialog"));
    // The icon goes in at index 0, above the title and the message. If the card's layout isn't a
    // box layout the cast gives null and the dialog simply opens without the icon.
    if (auto* l = qobject_cast<QBoxLayout*>(dialog->card()->layout())) l->insertWidget(0, Icons::label(st.icone, color, 40, dialog->card()), 0, Qt::AlignHCenter);
    // The button that backs out reads "back" for a rejection or a cancellation, so that "cancel"
    // never stands beside "cancel_transfer" with the opposite meaning.
    dialog->addAction(action == TDAction::confirmer ? tdText("cancel") : tdText("back"), Theme::slate, [dialog] { dialog->close(); });
    const char* go = action == TDAction::confirmer ? "confirm" : action == TDAction::rejeter ? "reject" : "cancel_transfer";
    // The dialog is a child of the window, not of this view, so it can outlive the view. The
    // guarded pointer is tested before the state is reached through it.
    QPointer<TransfertDetailView> self(this);
    dialog->addAction(tdText(go), color, [dialog, self, action] {
        dialog->close();
        if (!self) return;
        QCoro::Task<bool> running = self->state_.run(action);
        // The bool result is dropped here because the outcome is reported by the done signal. The
        // wrapping lambda has no captures and takes the task by value, so the coroutine's own
        // frame keeps the task alive after the lambda object is gone.
        runInBackground([](QCoro::Task<bool> t) -> QCoro::Task<void> { co_await t; }(std::move(running)));
    });
    dialog->open();
}

// The view only holds a reference to the state, so the state is given the sheet as its parent and
// stays alive after this function returns. The transfer and the shop are taken by value, which
// makes the sheet independent of the list it was opened from.
BottomSheet* TransfertDetailView::open(StockControlSources sources, ToastCenter& toasts, TransfertBoutique transfert, Boutique shop, QWidget* context) {
    auto* sheet = new BottomSheet(context, 0.85, BottomSheet::Height::Exact);
    sheet->setObjectName(QStringLiteral("transfertDetailSheet"));
    auto* state = new TransfertDetailState(std::move(sources), std::move(transfert), std::move(shop), std::nullopt, sheet);
    auto* view = new TransfertDetailView(*state, toasts, sheet->panel());
    sheet->panelLayout()->addWidget(HeadingKit::sheetHandle());
    sheet->panelLayout()->addWidget(view, 1);
    QPointer<BottomSheet> guard(sheet);
    QObject::connect(view, &TransfertDetailView::closeRequested, sheet, [guard] {
        if (guard) guard->close();
    });
    sheet->open();
    // Started last, once the view has connected to stocksChanged, so that the rows receive the
    // update even if the stocks come back at once.
    runInBackground(state->loadStocks());
    return sheet;
}
