/*
 * Shows one order in a bottom sheet: a header, a card for the original order, a pager of four
 * steps and a footer. CommandeDetailSheetState holds the order and the current step; the widgets
 * are throwaway, and redraw builds them again when the state reports a change. Clicks leave
 * through the optional callbacks in actions_, which mostly receive the order as the state has it
 * at the click, not as it was when the button was built. The state also gets the sheet itself when
 * a line's paid control is tapped, so that the two dialogs at the end can put a question to the
 * user. The order of the widgets in the panel layout is fixed, because redraw replaces them by
 * position.
 */
#include "order_management/ui/commande_detail_sheet.h"

#include "foundation/app_translations.h"
#include "order_management/bon_livraison_menu.h"
#include "order_management/commande_page_state.h"
#include "order_management/ui/commande_detail_cards.h"
#include "order_management/ui/commande_ligne_entry.h"
#include "order_management/ui/commande_list_cells.h"
#include "order_management/ui/commande_sheet_step_view.h"
#include "order_management/ui/quantite_payee_dialog.h"
#include "orders/boutique_cargo.h"
#include "orders/boutique_pressing.h"
#include "printing/tickets/storefront_fulfillment.h"
#include "foundation/offline_safe.h"
#include "orders/order_list_filter_state.h"
#include "orders/paiement_keys.h"
#include "foundation/record_fields.h"
#include "ui/flow_layout.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/marked_button.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using CommandeDetailView::Tone;
namespace Cards = CommandeDetailCards;

// The page that each step starts from; layoutOf counts on its layout being a QVBoxLayout.
QWidget* column() {
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(12, 8, 12, 16);
    v->setSpacing(10);
    return w;
}
// The cast is unchecked, so w must come from column().
QVBoxLayout* layoutOf(QWidget* w) { return static_cast<QVBoxLayout*>(w->layout()); }

QLabel* plain(const QString& text, int size, int weight, Theme::Tone tone) {
    return CommandeDetailCards::text(text, size, weight, tone);
}

// Gives the colour for a chip's icon and mark, which are drawn rather than styled. It covers the
// tones chipButton uses; one without a case here comes out in the brand colour, so a new chip tone
// needs its own line.
QColor toneColor(Theme::Tone tone) {
    switch (tone) {
    case Theme::Tone::orange: return Theme::orange;
    case Theme::Tone::error: return Theme::errorRed;
    case Theme::Tone::grey: return Theme::grey;
    case Theme::Tone::slateDark: return Theme::slateDark;
    case Theme::Tone::info: return Theme::info;
    default: return Theme::brand;
    }
}

// Used for the original card's two buttons and the footer's text buttons. name becomes the object
// name, while look and tone choose the styling.
QPushButton* wideButton(const QString& text, const char* name, const char* look, Theme::Tone tone) {
    auto* b = new QPushButton(text);
    b->setObjectName(QString::fromLatin1(name));
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(44);
    Theme::setLook(b, look);
    Theme::setTone(b, tone);
    return b;
}
}  // namespace

// state_ and images_ are set in the initialiser list because the builders called below read them.
// The panel's rows end up as handle 0, header 1, original card 2, pager 3 and footer 4; redraw
// relies on the first three positions, so a row added above them means changing its numbers too.
CommandeDetailSheet::CommandeDetailSheet(CommandePageState& page, ToastCenter& toasts, const Commande& order, Actions actions,
                                         QWidget* host)
    : BottomSheet(host, 0.9, BottomSheet::Height::Exact),
      state_(new CommandeDetailSheetState(page, order, this)), toasts_(toasts), images_(page.images()), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("commandeDetailSheet"));
    setPanelColor(Theme::paleField);
    QVBoxLayout* l = panelLayout();
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(HeadingKit::sheetHandle());
    header_ = buildHeader(state_->order());
    l->addWidget(header_);
    original_ = buildOriginalCard(state_->order());
    l->addWidget(original_);
    pager_ = new CommandeSheetStepView(
        [] {
            // This lambda is called on the spot and gives the step labels. Their order has to
            // match the cases of buildStep, as label and page are tied only by their number. The
            // second lambda is kept by the pager and called when it needs a page.
            QStringList labels;
            for (const QString& k : CommandeDetailSheetState::stepKeys()) labels << T(k);
            return labels;
        }(),
        [this](int step) { return buildStep(step); });
    // The stretch gives the pager the height that the header, the original card and the footer
    // leave over.
    l->addWidget(pager_, 1);
    footer_ = buildFooter(state_->order());
    l->addWidget(footer_);
    // A step asked for in the pager goes to the state first, and the pager moves when the state
    // answers with stepChanged. The state thus stays the one place that knows the current step,
    // which redraw needs to find it again.
    connect(pager_, &CommandeSheetStepView::stepRequested, state_, &CommandeDetailSheetState::goToStep);
    connect(state_, &CommandeDetailSheetState::stepChanged, pager_, &CommandeSheetStepView::setStep);
    connect(state_, &CommandeDetailSheetState::pagerReset, pager_, [this] { pager_->setStep(0); });
    connect(state_, &CommandeDetailSheetState::changed, this, &CommandeDetailSheet::redraw);
    connect(state_, &CommandeDetailSheetState::failed, this, [this](const QString& m) { MakeForm::errorMessage(toasts_, m, T("error")); });
    // However it closes, the screen stops redrawing it.
    connect(this, &ModalOverlay::closed, state_, &CommandeDetailSheetState::close);
    // The screen gone (its page left the stack), the sheet goes with it.
    connect(&page, &QObject::destroyed, this, [this] {
        // destroyed is emitted from the page's QObject destructor, when the page's own members are
        // already gone, so this lambda must not read the page. The sheet is hidden at once because
        // deleteLater waits for the event loop.
        state_->close();
        hide();
        deleteLater();
    });
}

// Swaps one piece of the panel for a new one. slot is a reference to the member, so header_,
// original_ or footer_ points at the new widget afterwards. The old one is hidden straight away
// and deleted later, because the click that led to the redraw may still be running in one of its
// buttons. index is the position once the old widget is out, which for a swap in place is the
// position it had.
void CommandeDetailSheet::replace(QWidget*& slot, QWidget* fresh, int index) {
    QVBoxLayout* l = panelLayout();
    l->removeWidget(slot);
    slot->hide();
    slot->deleteLater();
    slot = fresh;
    l->insertWidget(index, fresh);
}

// Rebuilds everything but the handle and the pager itself, which only rebuilds its pages. Pointers
// to widgets inside the header, the card, the footer or a page do not survive this call.
void CommandeDetailSheet::redraw() {
    const Commande o = state_->order();
    replace(header_, buildHeader(o), 1);
    replace(original_, buildOriginalCard(o), 2);
    // Read while the footer is still in the layout, since indexOf gives -1 once replace has taken
    // it out.
    const int footerAt = panelLayout()->indexOf(footer_);
    replace(footer_, buildFooter(o), footerAt);
    pager_->rebuildPages();
    // The step is kept in the state, so the reader comes back to the page they were on before the
    // rebuild.
    pager_->setStep(state_->step());
}

// Stacks the title row, the badges, the quick figures and the refund banner. The badge row and the
// banner are left out when there is nothing to show, so they leave no gap. It also sets
// bonLivraison_, the one pointer kept to a widget inside the header.
QWidget* CommandeDetailSheet::buildHeader(const Commande& o) {
    CommandePageState& page = state_->page();
    const auto& type = Theme::tokens().type;
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("commandeSheetHeader"));
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(16, 4, 16, 8);
    v->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    QLabel* icon = Icons::label(QStringLiteral("receipt_long"), Theme::brand, 22, w);
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    Theme::setLook(icon, "iconTile");
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* numero = plain(o.numeroCommande, type.heading, 800, Theme::Tone::ink);
    numero->setObjectName(QStringLiteral("sheetNumero"));
    // Keeps the order number on one line, as Cards::text has turned wrapping on.
    numero->setWordWrap(false);
    texts->addWidget(numero);
    QLabel* date = plain(CommandeDetailView::dateText(o.dateCommande), type.small, 500, Theme::Tone::slate);
    date->setObjectName(QStringLiteral("sheetDate"));
    texts->addWidget(date);
    // An order that carries a historique gets this badge; buildOriginalCard reads the same field
    // for its View button.
    if (o.historique) {
        QLabel* avoir = Cards::badge(QStringLiteral("Avoir"), Theme::Tone::orange);
        avoir->setObjectName(QStringLiteral("avoirBadge"));
        texts->addWidget(avoir, 0, Qt::AlignLeft);
    }
    top->addLayout(texts, 1);
    // The old button goes away with the old header, so the pointer is cleared first and set again
    // only if this order's page shows the menu. Otherwise it would be left pointing at a deleted
    // button.
    bonLivraison_ = nullptr;
    if (BonLivraisonMenu::shown(page.kind().suivreLivraison, page.kind().isLivraison)) {
        auto* b = new QToolButton(w);
        b->setObjectName(QStringLiteral("bonLivraisonMenu"));
        b->setIcon(Icons::icon(QStringLiteral("local_shipping"), Theme::brand, 22));
        b->setIconSize(QSize(22, 22));
        b->setToolTip(T("delivery_note"));
        b->setCursor(Qt::PointingHandCursor);
        Theme::setLook(b, "icon");
        auto* menu = new QMenu(b);
        menu->setObjectName(QStringLiteral("bonLivraisonEntries"));
        for (const BonLivraisonMenu::Entry& e : BonLivraisonMenu::entries()) {
            QAction* a = menu->addAction(T(e.labelKey));
            a->setData(e.value);
            // The entry's value is copied into the lambda, as e lasts only for this turn of the
            // loop. The order is not copied but read from the state when the entry is chosen.
            connect(a, &QAction::triggered, this, [this, value = e.value] {
                if (actions_.bonLivraison) actions_.bonLivraison(state_->order(), value);
            });
        }
        b->setMenu(menu);
        // A press opens the menu directly; the button has no action of its own.
        b->setPopupMode(QToolButton::InstantPopup);
        bonLivraison_ = b;
        top->addWidget(b, 0, Qt::AlignTop);
    }
    auto* close = new QToolButton(w);
    close->setObjectName(QStringLiteral("sheetClose"));
    close->setIcon(Icons::icon(QStringLiteral("close"), Theme::slate, 22));
    close->setToolTip(T("close"));
    close->setCursor(Qt::PointingHandCursor);
    Theme::setLook(close, "icon");
    // The class name is needed here, because the local button called close hides the method.
    connect(close, &QToolButton::clicked, this, [this] { BottomSheet::close(); });
    top->addWidget(close, 0, Qt::AlignTop);
    v->addLayout(top);

    // The badges depend on more than the order: the filters, the kitchen status and the kind of
    // shop come from the page. They are collected here so that cardBadges can work from the order
    // and these facts alone.
    CommandeListCells::CardFacts facts;
    facts.listedOpenRestaurantOrder = page.filters().isListedOpenRestaurantOrder(o.toJson());
    facts.kitchenStatus = page.kitchenStatus(o);
    facts.showsDeliveryStatus = page.showsDeliveryStatus();
    facts.hospitality = page.kind().isHospitality;
    const std::vector<CommandeListCells::Badge> badges = CommandeListCells::cardBadges(o, facts);
    if (!badges.empty()) {
        auto* row = new QWidget(w);
        row->setObjectName(QStringLiteral("sheetBadges"));
        auto* flow = new FlowLayout(row, 6, 6);
        for (const auto& b : badges) {
            QLabel* pill = Cards::badge(b.text, Theme::toneOf(b.color));
            // A colour with no matching theme tone gives none, and the pill would then lose its
            // colour, so it is set on the text directly.
            if (Theme::toneOf(b.color) == Theme::Tone::none) Theme::setTextColor(pill, b.color);
            flow->addWidget(pill);
        }
        v->addWidget(row);
    }

    auto* figures = new QHBoxLayout;
    figures->setSpacing(8);
    for (const CommandeDetailView::Figure& f : CommandeDetailView::quickFigures(o, state_->devise())) {
        // Neutral is changed to green before colorOf, which would otherwise give the dark text
        // colour. With valueIsKey set, the value is itself a translation key and goes through T;
        // if not, it is shown as it is.
        figures->addWidget(Cards::figureCard(Cards::colorOf(f.tone == Tone::neutral ? Tone::green : f.tone), f.icon, T(f.labelKey),
                                             f.valueIsKey ? T(f.value) : f.value),
                           1);
    }
    v->addLayout(figures);
    // Zero or less shows no banner. Otherwise the translated text is used as a pattern, and its
    // @amount is replaced with the refund formatted in the order's currency.
    if (const qint64 refunded = o.montantRembourseSav(); refunded > 0) {
        QString text = T("retour_def_invoice_refunded");
        text.replace(QStringLiteral("@amount"), CommandeDetailView::money(refunded, state_->devise()));
        QLabel* banner = plain(text, type.small, 700, Theme::Tone::orange);
        banner->setObjectName(QStringLiteral("refundBanner"));
        Theme::setLook(banner, "notice");
        Theme::setTone(banner, Theme::Tone::orange);
        v->addWidget(banner);
    }
    return w;
}

// Gives a widget in both cases. With no original order it is an empty one of height zero, so that
// the slot at position 2 stays filled and replace always has something to take out; returning null
// would break the next redraw.
QWidget* CommandeDetailSheet::buildOriginalCard(const Commande& o) {
    const std::optional<CommandeDetailView::OriginalCard> card = CommandeDetailView::originalCard(o, state_->page().shop());
    if (!card) {
        auto* none = new QWidget;
        none->setObjectName(QStringLiteral("noOriginalCard"));
        none->setFixedHeight(0);
        return none;
    }
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("originalCard"));
    auto* hl = new QVBoxLayout(holder);
    hl->setContentsMargins(12, 0, 12, 4);
    Cards::SectionCard c = Cards::sectionCard(T("original_order"), QStringLiteral("history"), Theme::orange);
    auto* row = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->addWidget(plain(QStringLiteral("N° ") + card->numero, Theme::tokens().type.body, 700, Theme::Tone::ink));
    texts->addWidget(plain(QStringLiteral("Total: ") + card->total, Theme::tokens().type.small, 600, Theme::Tone::slate));
    row->addLayout(texts, 1);
    QPushButton* view = wideButton(T("view"), "originalView", "outlined", Theme::Tone::brand);
    QPushButton* diff = wideButton(T("diff"), "originalDiff", "outlined", Theme::Tone::orange);
    row->addWidget(view);
    row->addWidget(diff);
    c.body->addLayout(row);
    hl->addWidget(c.card);
    // Relies on originalCard giving a card only when the order has a historique. The button keeps
    // its own copy, because o belongs to the caller and may be gone by the time of the click.
    const Commande original = *o.historique;
    connect(view, &QPushButton::clicked, this, [this, original] {
        // The callback is copied before the sheet closes, so nothing after close() reads a member
        // of the sheet. Closing first also means the original order opens with this sheet out of
        // the way.
        auto open = actions_.openOriginal;
        BottomSheet::close();
        if (open) open(original);
    });
    // Unlike View, this leaves the sheet open and hands over the current order, not the original.
    connect(diff, &QPushButton::clicked, this, [this] {
        if (actions_.openDiff) actions_.openDiff(state_->order());
    });
    return holder;
}

// Called by the pager with a step number; 3, and a number outside the range, gives the details
// page. The order is read afresh each time, which is why rebuilding the pages is enough to show a
// change.
QWidget* CommandeDetailSheet::buildStep(int step) {
    const Commande o = state_->order();
    switch (step) {
    case 0: return actionsStep(o);
    case 1: return articlesStep(o);
    case 2: return paymentStep(o);
    default: return detailsStep(o);
    }
}

// Puts the deliverer's card first and the client's card last, each only when the view has
// something for it; the actions card between them is always there.
QWidget* CommandeDetailSheet::actionsStep(const Commande& o) {
    QWidget* w = column();
    if (const std::optional<CommandeDetailView::LivreurCard> livreur = CommandeDetailView::livreurCard(o)) {
        Cards::SectionCard card = Cards::sectionCard(T("deliverer"), QStringLiteral("delivery_dining"), Theme::info);
        card.card->setObjectName(QStringLiteral("livreurCard"));
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        const QColor color = livreur->assigned ? Theme::info : Theme::orange;
        row->addWidget(Icons::label(livreur->assigned ? QStringLiteral("person") : QStringLiteral("hourglass_empty"), color, 18), 0,
                       Qt::AlignTop);
        // The text is ready to show when a deliverer is assigned, and a translation key when not,
        // so only the second goes through T. The icon, its colour and the text's tone follow the
        // same flag.
        QLabel* text = plain(livreur->assigned ? livreur->text : T(livreur->text), Theme::tokens().type.body, 700,
                             livreur->assigned ? Theme::Tone::ink : Theme::Tone::orange);
        text->setObjectName(QStringLiteral("livreurCardText"));
        row->addWidget(text, 1);
        card.body->addLayout(row);
        layoutOf(w)->addWidget(card.card);
    }
    Cards::SectionCard actions = Cards::sectionCard(T("actions"), QStringLiteral("receipt"), Theme::brand);
    actions.card->setObjectName(QStringLiteral("actionsCard"));
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 8, 8);
    // CommandeDetailView decides which chips the order gets and in what order; here each one is
    // only given its button. The flow layout moves chips that do not fit on to the next line.
    for (const CommandeDetailView::Chip chip : CommandeDetailView::chips(o, chipFacts())) {
        if (QPushButton* b = chipButton(o, chip)) flow->addWidget(b);
    }
    actions.body->addWidget(chips);
    layoutOf(w)->addWidget(actions.card);
    if (const auto rows = CommandeDetailView::clientRows(o)) {
        Cards::SectionCard client = Cards::sectionCard(T("client_information"), QStringLiteral("person"), Theme::brand);
        client.card->setObjectName(QStringLiteral("clientCard"));
        for (const auto& r : *rows) client.body->addWidget(Cards::infoRow(T(r.labelKey), r.value, r.tone));
        layoutOf(w)->addWidget(client.card);
    }
    // Takes up the spare height, so that the cards stay at the top at their own size.
    layoutOf(w)->addStretch(1);
    return w;
}

// Collects from the page what the choice of chips needs beyond the order itself. It is asked again
// on each build of the step, so a change of user or rights shows at the next redraw.
CommandeDetailView::ChipFacts CommandeDetailSheet::chipFacts() const {
    CommandePageState& page = state_->page();
    const auto user = page.user();
    CommandeDetailView::ChipFacts f;
    f.archiveMode = page.isArchiveMode();
    f.isPressing = page.kind().isPressing;
    f.isCargo = page.kind().isCargo;
    f.suivreLivraison = page.kind().suivreLivraison;
    f.isHospitality = page.kind().isHospitality;
    // The user is tested first: without one, can() is not called and the kitchen ticket counts as
    // not allowed.
    f.mayPrintKitchen = user && user->can(UserAction::imprimerTicketCuisine, page.device().permissions());
    f.mayPay = page.payments().mayPay(state_->order());
    return f;
}

// The switch picks the label, icon, object name, tone and SMS mark, and the code after it builds
// the button the same way for each chip. A delivery chip, for example, reads "delivered" in the
// brand tone when o.status is true, and "mark_delivered" in grey when it is false. A new chip
// needs a case here, or its button has neither label nor name; there is no default, so the
// compiler can warn about it.
QPushButton* CommandeDetailSheet::chipButton(const Commande& o, CommandeDetailView::Chip chip) {
    using C = CommandeDetailView::Chip;
    QString label, icon, name;
    Theme::Tone tone = Theme::Tone::brand;
    bool smsSent = false;
    switch (chip) {
    case C::receipt:
        label = T("invoice_receipt"), icon = QStringLiteral("receipt"), name = QStringLiteral("chipReceipt");
        break;
    case C::pressingStatus: {
        // The tone is chosen by comparing plain strings, while the label function gets the
        // optional itself and can tell a missing status apart.
        const QString s = o.statutPressing.value_or(QString());
        label = BoutiquePressing::statutPressingLabel(o.statutPressing), icon = QStringLiteral("inventory_2"),
        name = QStringLiteral("chipPressing");
        // recupere and pret share the brand tone, enTraitement is orange, and whatever else is
        // stored falls to the dark slate.
        tone = s == BoutiquePressing::recupere || s == BoutiquePressing::pret ? Theme::Tone::brand
               : s == BoutiquePressing::enTraitement                          ? Theme::Tone::orange
                                                                              : Theme::Tone::slateDark;
        // Asks about the current status only, so a message sent for an earlier status is not what
        // counts here.
        smsSent = BoutiquePressing::pressingSmsSentForCurrentStatus(o);
        break;
    }
    case C::cargoSlip:
        label = T("cargo_expedition_slip"), icon = QStringLiteral("print"), name = QStringLiteral("chipCargoSlip");
        tone = Theme::Tone::slateDark;
        break;
    case C::delivery:
        label = T(o.status ? "delivered" : "mark_delivered"), icon = QStringLiteral("local_shipping"),
        name = QStringLiteral("chipDelivery");
        tone = o.status ? Theme::Tone::brand : Theme::Tone::grey;
        break;
    case C::cargoStatus: {
        const QString s = o.statutExpedition.value_or(QString());
        label = BoutiqueCargo::statutExpeditionLabel(o.statutExpedition), icon = QStringLiteral("local_shipping"),
        name = QStringLiteral("chipCargoStatus");
        // The tests run from top to bottom, and a status that matches none of them ends in grey,
        // so an unknown value still gets a working chip.
        tone = s == BoutiqueCargo::livre                                  ? Theme::Tone::brand
               : s == BoutiqueCargo::enTransit || s == BoutiqueCargo::enDouane ? Theme::Tone::orange
               : s == BoutiqueCargo::annule                               ? Theme::Tone::error
                                                                          : Theme::Tone::grey;
        smsSent = BoutiqueCargo::expeditionSmsSentForCurrentStatus(o);
        break;
    }
    case C::kitchenTicket:
        label = T("kitchen_ticket"), icon = QStringLiteral("restaurant"), name = QStringLiteral("chipKitchen");
        break;
    case C::credit:
        // Only the wording differs for hospitality; the chip, its name and its tone stay the same.
        label = T(state_->page().kind().isHospitality ? "pay_credit" : "settle_credit"), icon = QStringLiteral("payments"),
        name = QStringLiteral("chipCredit");
        tone = Theme::Tone::error;
        break;
    case C::livreur: {
        const bool held = StorefrontFulfillment::commandeHasAssignedLivreur(o);
        // The name is trimmed, so one made only of spaces counts as empty and the chip shows the
        // general word for the deliverer. With nobody assigned the name is not used: the label
        // then says either that a driver is awaited or that the delivery can be managed.
        const QString nom = o.livreurNom.value_or(QString()).trimmed();
        label = held ? (nom.isEmpty() ? T("deliverer") : nom)
                     : T(StorefrontFulfillment::commandeAwaitingLivreur(o) ? "storefront_livraison_awaiting_driver" : "storefront_livraison_manage");
        icon = QStringLiteral("delivery_dining"), name = QStringLiteral("chipLivreur");
        tone = held ? Theme::Tone::info : Theme::Tone::orange;
        break;
    }
    case C::onlineStatus: {
        const QString s = o.statutFulfillment.value_or(QString());
        label = StorefrontFulfillment::storefrontFulfillmentLabel(o.statutFulfillment, StorefrontFulfillment::isStorefrontPickup(o));
        icon = QStringLiteral("storefront"), name = QStringLiteral("chipOnlineStatus");
        // Here enLivraison has the info tone, the same one the livreur chip takes when a deliverer
        // is assigned, while enPreparation is orange and a status that matches nothing is grey.
        tone = s == StorefrontFulfillment::livre          ? Theme::Tone::brand
               : s == StorefrontFulfillment::annulee      ? Theme::Tone::error
               : s == StorefrontFulfillment::enLivraison  ? Theme::Tone::info
               : s == StorefrontFulfillment::enPreparation ? Theme::Tone::orange
                                                           : Theme::Tone::grey;
        smsSent = StorefrontFulfillment::storefrontFulfillmentSmsSentForCurrentStatus(o);
        break;
    }
    }
    auto* b = new MarkedButton(Icons::icon(icon, toneColor(tone), 18), label);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    Theme::setLook(b, "outlined compact");
    Theme::setTone(b, tone);
    if (smsSent) {
        // The mark takes the same colour as the chip's icon. The smsSent property states the same
        // thing on the button itself, where it can be read by name.
        b->setMark(QStringLiteral("sms"), toneColor(tone), 16);
        b->setProperty("smsSent", true);
    }
    // Only the chip is captured; the order comes from the state at the click, so the callback does
    // not get an outdated copy.
    connect(b, &QPushButton::clicked, this, [this, chip] {
        if (actions_.chip) actions_.chip(state_->order(), chip);
    });
    return b;
}

// Lists the lines and, under them in the same card, the totals. The badge counts the order's
// stored lines, while the rows come from the entries the state has prepared from them.
QWidget* CommandeDetailSheet::articlesStep(const Commande& o) {
    QWidget* w = column();
    QLabel* count = Cards::badge(QString::number(o.lignes.size()), Theme::Tone::brand);
    count->setObjectName(QStringLiteral("articlesCount"));
    Cards::SectionCard card = Cards::sectionCard(T("articles"), QStringLiteral("shopping_cart"), Theme::brand, count);
    card.card->setObjectName(QStringLiteral("articlesCard"));
    // With no spacing the entries touch, so what separates one from the next is the alternating
    // flag given to each: true for rows 0, 2, 4, false for 1, 3, 5.
    card.body->setSpacing(0);
    const std::vector<CommandeLignesView::Entry> entries = state_->entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        auto* entry = new CommandeLigneEntry(entries[i], i % 2 == 0, images_);
        // This is the position in state_->entries(), and tapPaidControl finds the line by it. It
        // is fixed when the row is built, so the page has to be rebuilt whenever the entries
        // change, which redraw does.
        const int index = int(i);
        connect(entry, &CommandeLigneEntry::paidControlTapped, this, [this, index] {
            // The state is given the sheet, whose confirmLinePaid and askQuantity can put a
            // question to the user. Waiting for an answer must not hold up the click, so the task
            // runs in the background, and a failure is logged under orders.linePaid.
            runInBackground(state_->tapPaidControl(index, *this), logBackgroundFailure(QStringLiteral("orders.linePaid")));
        });
        card.body->addWidget(entry);
    }
    auto* totals = new QWidget;
    totals->setObjectName(QStringLiteral("articlesTotals"));
    auto* tl = new QVBoxLayout(totals);
    tl->setContentsMargins(4, 10, 4, 0);
    tl->setSpacing(2);
    for (const CommandeLignesView::TotalRow& r : state_->totals()) {
        auto* row = new QWidget(totals);
        row->setObjectName(r.main ? QStringLiteral("totalMainRow") : QStringLiteral("totalRow"));
        auto* rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 3, 0, 3);
        // The main total stands out by a larger size and a heavier weight; the other rows use the
        // body size.
        const int size = r.main ? Theme::tokens().type.large : Theme::tokens().type.body;
        QLabel* label = plain(T(r.labelKey), size, r.main ? 800 : 600, Theme::Tone::slate);
        QLabel* value = plain(r.value, size, r.main ? 800 : 700,
                              r.tone == Tone::neutral ? Theme::Tone::ink : Cards::toneOf(r.tone));
        value->setObjectName(QStringLiteral("totalValue"));
        // Keeps an amount in one piece. The label has the stretch and wraps instead when the row
        // is narrow.
        value->setWordWrap(false);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        rl->addWidget(label, 1);
        rl->addWidget(value);
        tl->addWidget(row);
    }
    card.body->addWidget(totals);
    layoutOf(w)->addWidget(card.card);
    layoutOf(w)->addStretch(1);
    return w;
}

// The paid flag decides both the badge and the colour of the card's icon, so the two cannot
// disagree. The history follows in the same card, one tile for each stored payment.
QWidget* CommandeDetailSheet::paymentStep(const Commande& o) {
    QWidget* w = column();
    const CommandeDetailView::PaymentStep s = CommandeDetailView::paymentStep(o, state_->devise());
    QLabel* status = Cards::badge(T(s.paid ? "paid" : "pending"), s.paid ? Theme::Tone::brand : Theme::Tone::error);
    status->setObjectName(QStringLiteral("paymentStatusBadge"));
    Cards::SectionCard card = Cards::sectionCard(T("payment_information"), QStringLiteral("account_balance_wallet"),
                                                 s.paid ? Theme::brand : Theme::errorRed, status);
    card.card->setObjectName(QStringLiteral("paymentCard"));
    for (const auto& r : s.rows) card.body->addWidget(Cards::infoRow(T(r.labelKey), r.value, r.tone));
    if (s.history) {
        QLabel* heading = plain(T("payment_history"), Theme::tokens().type.body, 800, Theme::Tone::ink);
        heading->setObjectName(QStringLiteral("paymentHistory"));
        card.body->addSpacing(6);
        card.body->addWidget(heading);
        // The index counts the whole stored list, including entries that are not maps and get no
        // tile. With a map, a string and a map, the two tiles carry 0 and 2. The print, edit and
        // delete callbacks receive this number, so it must stay the position in paiements and not
        // the number of the tile.
        for (qsizetype i = 0; i < qsizetype(o.paiements.size()); ++i)
            if (o.paiements[i].isMap()) card.body->addWidget(paymentTile(o, o.paiements[i].toMap(), i));
    }
    layoutOf(w)->addWidget(card.card);
    layoutOf(w)->addStretch(1);
    return w;
}

// Shows one payment or refund with its buttons. The view gets the right to correct and the current
// time, and answers with t.corrections whether this entry may be changed. Each button captures the
// entry and index by copy, so it passes on the payment its tile shows, together with the order as
// it is at the click.
QWidget* CommandeDetailSheet::paymentTile(const Commande& o, const docdb::Map& entry, qsizetype index) {
    const CommandeDetailView::PaymentTile t =
        CommandeDetailView::paymentTile(entry, state_->devise(), state_->page().payments().mayCorrect(), state_->page().now());
    auto* tile = new QWidget;
    tile->setObjectName(QStringLiteral("paymentTile"));
    auto* v = new QVBoxLayout(tile);
    v->setContentsMargins(0, 6, 0, 6);
    v->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* icon = new QLabel;
    icon->setObjectName(t.refund ? QStringLiteral("refundIcon") : QStringLiteral("paymentIcon"));
    icon->setPixmap(Icons::icon(t.refund ? QStringLiteral("replay") : QStringLiteral("payments"),
                                t.refund ? Theme::orange : Theme::successGreen, 22)
                        .pixmap(22, 22));
    icon->setAlignment(Qt::AlignTop);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(1);
    QLabel* method = plain(t.method, Theme::tokens().type.body, 700, Theme::Tone::ink);
    method->setObjectName(QStringLiteral("paymentMethod"));
    method->setWordWrap(false);
    lines->addWidget(method);
    QLabel* when = plain(t.when, Theme::tokens().type.small, 500, Theme::Tone::slate);
    when->setObjectName(QStringLiteral("paymentDate"));
    lines->addWidget(when);
    if (t.cheque) {
        QLabel* cheque = plain(*t.cheque, Theme::tokens().type.small, 500, Theme::Tone::slate);
        cheque->setObjectName(QStringLiteral("paymentCheque"));
        // Cuts a long cheque text at about two lines, so that it does not stretch the tile. With a
        // line spacing of 16 pixels the limit is 34. The font is measured after plain() has
        // applied the size and weight.
        cheque->setMaximumHeight(cheque->fontMetrics().lineSpacing() * 2 + 2);
        lines->addWidget(cheque);
    }
    row->addLayout(lines, 1);
    // A negative amount is orange, like the refund icon, though the icon follows t.refund and the
    // amount follows t.negative.
    QLabel* amount = plain(t.amount, Theme::tokens().type.body, 800, t.negative ? Theme::Tone::orange : Theme::Tone::success);
    amount->setObjectName(QStringLiteral("paymentAmount"));
    amount->setWordWrap(false);
    amount->setAlignment(Qt::AlignRight | Qt::AlignTop);
    row->addWidget(amount, 0, Qt::AlignTop);
    v->addLayout(row);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    buttons->addStretch(1);
    // Makes one icon button and adds it to the row, so the order of the calls is the order on
    // screen. It captures by reference and so may only be used inside this method. The button is
    // returned for the caller to connect.
    const auto button = [&](const char* name, const char* glyph, const QColor& color, const char* tip) {
        auto* b = new QToolButton;
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(Icons::icon(QString::fromLatin1(glyph), color, 20));
        b->setIconSize(QSize(20, 20));
        b->setToolTip(T(tip));
        b->setCursor(Qt::PointingHandCursor);
        b->setAutoRaise(true);
        buttons->addWidget(b);
        return b;
    };
    QToolButton* print = button("paymentPrint", "print", Theme::slate, "print_payment_receipt");
    connect(print, &QToolButton::clicked, this, [this, entry, index] {
        if (actions_.printPayment) actions_.printPayment(state_->order(), entry, index);
    });
    // Printing is offered for each payment, but editing and deleting only where the view allows
    // corrections.
    if (t.corrections) {
        QToolButton* edit = button("paymentEdit", "edit", Theme::orange, "edit_payment");
        connect(edit, &QToolButton::clicked, this, [this, entry, index] {
            if (actions_.editPayment) actions_.editPayment(state_->order(), entry, index);
        });
        QToolButton* del = button("paymentDelete", "delete", Theme::errorRed, "delete_payment");
        connect(del, &QToolButton::clicked, this, [this, entry, index] {
            if (actions_.deletePayment) actions_.deletePayment(state_->order(), entry, index);
        });
    }
    v->addLayout(buttons);
    (void)o;
    return tile;
}

// Shows the additional information and, when the view gives one, the card for delivery status and
// reminder.
QWidget* CommandeDetailSheet::detailsStep(const Commande& o) {
    QWidget* w = column();
    Cards::SectionCard card = Cards::sectionCard(T("additional_information"), QStringLiteral("info"), Theme::brand);
    card.card->setObjectName(QStringLiteral("additionalCard"));
    for (const auto& r : CommandeDetailView::detailsRows(o)) {
        // In this one row the value is a translation key as well as the label; the other rows show
        // their value as it is stored.
        const QString value = r.labelKey == QStringLiteral("filter_by_storefront") ? T(r.value) : r.value;
        card.body->addWidget(Cards::infoRow(T(r.labelKey), value, r.tone));
    }
    layoutOf(w)->addWidget(card.card);
    // The badge and the reminder are independent: the card can hold either or both. The icon's
    // colour follows the delivered flag even when the badge itself is not shown.
    if (const auto status = CommandeDetailView::statusCard(o, state_->followsDelivery())) {
        Cards::SectionCard sc = Cards::sectionCard(T("status_and_reminder"), QStringLiteral("local_shipping"),
                                                   status->delivered ? Theme::brand : Theme::orange);
        sc.card->setObjectName(QStringLiteral("statusCard"));
        if (status->deliveryBadge) {
            auto* row = new QHBoxLayout;
            row->addWidget(plain(T("delivery_status_label"), Theme::tokens().type.body, 500, Theme::Tone::slate), 1);
            row->addWidget(Cards::badge(T(status->delivered ? "delivered_uppercase" : "not_delivered_uppercase"),
                                        status->delivered ? Theme::Tone::brand : Theme::Tone::orange));
            sc.body->addLayout(row);
        }
        if (status->reminder) sc.body->addWidget(Cards::infoRow(T("reminder_date"), *status->reminder));
        layoutOf(w)->addWidget(sc.card);
    }
    layoutOf(w)->addStretch(1);
    return w;
}

// The state decides what the footer holds. The note, the credit button, the return button and the
// edit row are tested one by one, so they can appear together, stacked in that order.
QWidget* CommandeDetailSheet::buildFooter(const Commande& o) {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("commandeSheetFooter"));
    auto* v = new QVBoxLayout(w);
    const CommandeDetailView::Footer f = state_->footer();
    // An empty footer drops its margins above and below and so takes no height, but it is still a
    // widget in the layout, which redraw needs in order to find its place.
    v->setContentsMargins(16, f.isEmpty() ? 0 : 10, 16, f.isEmpty() ? 0 : 14);
    v->setSpacing(8);
    if (f.noteKey) {
        QLabel* note = plain(T(*f.noteKey), Theme::tokens().type.small, 600, Theme::Tone::slate);
        note->setObjectName(QStringLiteral("footerNote"));
        note->setWordWrap(true);
        v->addWidget(note);
    }
    if (f.creditKey) {
        QPushButton* credit = wideButton(T(*f.creditKey), "footerCredit", "solid", Theme::Tone::error);
        v->addWidget(credit);
        // The sheet stays open while the credit is paid; edit and delete below work the same way,
        // and only the return button closes it.
        connect(credit, &QPushButton::clicked, this, [this] {
            if (actions_.payCredit) actions_.payCredit(state_->order());
        });
    }
    if (f.retourDef) {
        QPushButton* ret = wideButton(T("retour_def_button"), "footerRetourDef", "outlined", Theme::Tone::orange);
        v->addWidget(ret);
        connect(ret, &QPushButton::clicked, this, [this] {
            // Both the callback and the order are copied before close(), so that nothing after it
            // reads a member of the sheet.
            auto record = actions_.retourDefectueux;
            const Commande order = state_->order();
            BottomSheet::close();
            if (record) record(order);
        });
    }
    if (f.editDelete) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        QPushButton* edit = wideButton(T("edit"), "footerEdit", "outlined", Theme::Tone::brand);
        row->addWidget(edit, 1);
        auto* del = new QPushButton(Icons::icon(QStringLiteral("delete"), Theme::errorRed, 20), QString());
        del->setObjectName(QStringLiteral("footerDelete"));
        del->setCursor(Qt::PointingHandCursor);
        // As high as the wide buttons beside it. The button has only an icon, so the tooltip is
        // what names it.
        del->setMinimumSize(48, 44);
        del->setToolTip(T("delete"));
        Theme::setLook(del, "outlined");
        Theme::setTone(del, Theme::Tone::error);
        row->addWidget(del);
        v->addLayout(row);
        connect(edit, &QPushButton::clicked, this, [this] {
            if (actions_.edit) actions_.edit(state_->order());
        });
        connect(del, &QPushButton::clicked, this, [this] {
            if (actions_.moveToTrash) actions_.moveToTrash(state_->order());
        });
    }
    (void)o;
    return w;
}

// Waits for the dialog and gives true only if the confirm button was pressed; cancelling or
// closing it in another way leaves false. The strings are taken by value so that they live in the
// coroutine and not with the caller. After the wait only locals are read, nothing of the sheet.
QCoro::Task<bool> CommandeDetailSheet::confirmLinePaid(QString product, QString amount) {
    auto confirmed = std::make_shared<bool>(false);
    // The confirm callback has to close a dialog that does not exist yet when the callback is
    // written, so both share this holder, which is filled when confirm() returns. The QPointer
    // inside turns null if the dialog is deleted first.
    auto box = std::make_shared<QPointer<MessageBoxDialog>>();
    MessageBox::ConfirmOptions o;
    o.onCancelText = T("cancel");
    o.onConfirmText = T("confirm");
    o.onConfirmColor = Theme::brand;
    QString text = T("confirm_line_paid_message");
    text.replace(QStringLiteral("@product"), product).replace(QStringLiteral("@amount"), amount);
    *box = MessageBox::confirm(
        text,
        [confirmed, box] {
            *confirmed = true;
            // The answer is already stored at this point. Closing lets the waiting coroutine go on
            // and read it, so the two steps must not be swapped.
            if (*box) (*box)->close();
        },
        T("confirm_line_paid_title"), o, this);
    // Without a dialog there is nothing to wait for, and the answer stays false.
    if (QPointer<MessageBoxDialog> dialog = *box) {
        // The task is kept in a named local, so it lives until the wait is over.
        auto closing = dialog->result();
        co_await closing;
    }
    co_return *confirmed;
}

// Passes the dialog's answer on unchanged, including an empty one, so the caller has to handle the
// case of no quantity. As above, product is held by value and the task in a local for as long as
// the dialog is open.
QCoro::Task<std::optional<qint64>> CommandeDetailSheet::askQuantity(std::optional<qint64> current, qint64 quantity,
                                                                    QString product) {
    auto asking = QuantitePayeeDialog::ask(current, quantity, product, this);
    co_return co_await asking;
}
