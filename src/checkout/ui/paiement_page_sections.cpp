// The checkout page's cards: customer, switches, summary, amount, payments, cart, and the
// cargo and pressing cards with the total banner.
#include "checkout/ui/paiement_page.h"

#include "checkout/paiement_page_state.h"
#include "checkout/paiement_page_view.h"
#include "checkout/ui/cart_lines_model.h"
#include "checkout/ui/payment_method_pictures.h"
#include "checkout/ui/wrapping_label.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "orders/paiement_keys.h"
#include "orders/ui/user_search_field.h"
#include "sale/payment_helpers.h"
#include "sale/pos_payment_methods.h"
#include "session/session_user_source.h"
#include "session/utilisateur.h"
#include "ui/checkout_ui_theme.h"
#include "ui/field_box.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"
#include "orders/paiement_labels.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>

namespace {

// Every label on these cards comes through here. The object name is set only when one is given,
// and callers whose text has to stay on one line, such as names and amounts, switch word wrap off
// afterwards.
QLabel* text(const QString& t, int size, int weight, const QColor& color, const QString& name = {}) {
    auto* l = new WrappingLabel(t);
    l->setFont(Theme::font(size, weight));
    Theme::setTextColor(l, color);
    if (!name.isEmpty()) l->setObjectName(name);
    return l;
}

// The card comes back with a QVBoxLayout already installed. paymentsBlock() and cartBlock() cast
// card->layout() back to that type with static_cast, so another kind of layout here would break
// them without a compile error.
Card* plainCard(const QString& name) {
    Card* c = CheckoutUiTheme::card();
    c->setObjectName(name);
    auto* l = new QVBoxLayout(c);
    l->setContentsMargins(16, 14, 16, 14);
    l->setSpacing(10);
    return c;
}

// The tooltip argument is a translation key, not finished text: it goes through T() here. The icon
// is drawn at 20 px inside a fixed 34 px square, so the buttons keep one size whatever the icon.
QPushButton* iconButton(const QString& icon, const QString& tooltipKey, const QColor& color, const QString& name) {
    auto* b = new QPushButton;
    b->setObjectName(name);
    b->setIcon(Icons::icon(icon, color, 20));
    b->setToolTip(T(tooltipKey));
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(34, 34);
    Theme::setLook(b, "bare");
    return b;
}

QFrame* divider() {
    auto* line = new QFrame;
    line->setFixedHeight(1);
    Theme::setLook(line, "divider");
    return line;
}

// A minimum width rather than a fixed one: a single digit gets a 28 px disc, while a count such as
// 1250 can still widen it.
QLabel* countBadge(int count, const QString& name) {
    auto* b = new QLabel(QString::number(count));
    b->setObjectName(name);
    b->setAlignment(Qt::AlignCenter);
    b->setMinimumWidth(28);
    Theme::setLook(b, "countDisc");
    return b;
}

}  // namespace

// Has two forms. Without a client the card holds the search field picker_; with one it holds a
// banner with the initial, the name, the phone and a remove button. Which one is drawn is decided
// once, while building, so a change of client needs a new card.
QWidget* PaiementPage::customerCard() {
    const Boutique& shop = state_->args().boutique;
    Card* card = plainCard(QStringLiteral("customerCard"));
    auto* l = card->layout();
    l->addWidget(CheckoutUiTheme::sectionHeader(QStringLiteral("person"), T(PaiementPageView::customerCardTitleKey(shop))));
    const std::optional<Customer>& c = state_->client();
    if (!c) {
        l->addWidget(picker_);
        // picker_ belongs to the page and is moved into each new card. Qt hides a widget when its
        // parent changes, so it has to be shown again; the same goes for amountField_, cartList_
        // and the cargo fields below.
        picker_->show();
        return card;
    }
    auto* banner = new QWidget;
    banner->setObjectName(QStringLiteral("customerBanner"));
    // Has Qt paint the styled background on this plain QWidget, which has no painting code of its
    // own.
    banner->setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(banner, "brandWell");
    auto* h = new QHBoxLayout(banner);
    h->setContentsMargins(12, 10, 8, 10);
    h->setSpacing(12);
    auto* badge = new QLabel(PaiementPageView::customerInitial(c->nom));
    badge->setObjectName(QStringLiteral("customerInitial"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(40, 40);
    Theme::setLook(badge, "avatar");
    h->addWidget(badge);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(1);
    lines->addWidget(text(T("client_selected"), 11, 600, Theme::brand));
    QLabel* name = text(c->nom, 15, 800, Theme::darkText, QStringLiteral("customerName"));
    name->setWordWrap(false);
    lines->addWidget(name);
    // A missing phone and an empty one end the same way: no second line, rather than a blank one.
    const QString phone = c->telephone.value_or(QString());
    if (!phone.isEmpty()) lines->addWidget(text(phone, 12, 500, Theme::slate));
    h->addLayout(lines, 1);
    QPushButton* remove = iconButton(QStringLiteral("close"), QStringLiteral("remove"), Theme::slate, QStringLiteral("customerRemove"));
    // The search field is not part of the banner but keeps its text. It is emptied before the
    // state drops the client, so whatever reacts to that change finds a blank field and not the
    // previous search.
    connect(remove, &QPushButton::clicked, this, [this] {
        picker_->setText(QString());
        state_->chooseClient(std::nullopt);
    });
    h->addWidget(remove);
    l->addWidget(banner);
    return card;
}

// Builds one row per summary line and records its labels in summaryRows_ in the same order, which
// is what lets syncSummary() update them later by index. The recorded pointers refer to widgets
// inside this card, so they are good only as long as the card is.
QWidget* PaiementPage::summaryCard() {
    Card* card = plainCard(QStringLiteral("summaryCard"));
    auto* l = card->layout();
    l->setSpacing(8);
    using K = PaiementPageView::SummaryLine::Kind;
    // Drops the pointers of the previous card before new ones are added; leftovers would shift
    // every index.
    summaryRows_.clear();
    for (const PaiementPageView::SummaryLine& line : PaiementPageView::summaryLines(*state_)) {
        auto* row = new QWidget;
        // The entry is added before the switch, so each line has one, even the invoice date, which
        // leaves the loop body early. The reference is used within this turn only, since the next
        // emplace_back() may move the entries.
        SummaryRow& drawn = summaryRows_.emplace_back();
        drawn.row = row;
        row->setObjectName(QStringLiteral("summaryLine"));
        // The kind and text are also kept as properties on the row. syncSummary() renews the text
        // property together with the label, so the two have to be changed as a pair.
        row->setProperty("kind", int(line.kind));
        row->setProperty("text", line.text);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        switch (line.kind) {
        // This line places its own row because a divider must follow it. The continue then goes to
        // the next summary line and skips the shared addWidget() after the switch, which would add
        // the row a second time.
        case K::invoiceDate: {
            h->addWidget(drawn.text = text(line.text, 13, 700, Theme::orange), 1);
            QPushButton* clear = iconButton(QStringLiteral("clear"), QStringLiteral("clear"), Theme::orange, QStringLiteral("invoiceDateClear"));
            connect(clear, &QPushButton::clicked, this, [this] { state_->setDateCommande(std::nullopt); });
            h->addWidget(clear);
            l->addWidget(row);
            l->addWidget(divider());
            continue;
        }
        case K::totalHt: h->addWidget(drawn.text = text(line.text, 14, 600, Theme::darkText), 1); break;
        case K::wholesale:
            h->addWidget(Icons::label(QStringLiteral("local_offer"), Theme::brand, 18));
            h->addWidget(drawn.text = text(line.text, 13, 600, Theme::brand), 1);
            break;
        case K::discount: {
            h->addWidget(drawn.text = text(line.text, 14, 700, Theme::errorRed), 1);
            // A discount that is not removable shows its text alone; the button would clear the
            // coupon.
            if (line.removable) {
                QPushButton* remove = iconButton(QStringLiteral("close"), QStringLiteral("coupon_remove"), Theme::errorRed, QStringLiteral("couponRemove"));
                connect(remove, &QPushButton::clicked, this, [this] { state_->clearCoupon(); });
                h->addWidget(remove);
            }
            break;
        }
        case K::vat: h->addWidget(drawn.text = text(line.text, 14, 600, Theme::slateDark), 1); break;
        // The divider goes into the card now and the row only after the switch, so the rule ends
        // up above the total. This is the one kind that fills drawn.amount, with larger digits on
        // a wide page (26 against 22).
        case K::finalAmount: {
            l->addWidget(divider());
            h->addWidget(drawn.text = text(line.text, 16, 800, Theme::darkText), 1);
            QLabel* amount = text(line.amount, wide_ ? 26 : 22, 900, Theme::brand, QStringLiteral("finalAmount"));
            amount->setWordWrap(false);
            h->addWidget(drawn.amount = amount);
            break;
        }
        }
        l->addWidget(row);
    }
    return card;
}

// The rows keep their places while the kinds of line stay; only changed texts are set.
void PaiementPage::syncSummary() {
    const auto lines = PaiementPageView::summaryLines(*state_);
    // Rows and lines are paired by index alone. With a different count, say four rows drawn and
    // five lines now, the pairing no longer holds, so nothing is touched and the card has to be
    // built again by summaryCard().
    if (lines.size() != summaryRows_.size()) return;
    for (size_t i = 0; i < lines.size(); ++i) {
        SummaryRow& drawn = summaryRows_[i];
        // Setting only what differs spares the other labels a new layout. The null tests matter
        // for the amount, which most rows do not have.
        if (drawn.text && drawn.text->text() != lines[i].text) {
            drawn.text->setText(lines[i].text);
            drawn.row->setProperty("text", lines[i].text);
        }
        if (drawn.amount && drawn.amount->text() != lines[i].amount) drawn.amount->setText(lines[i].amount);
    }
}

// Puts the amount field and the buttons allowed by PaiementPageView::actions() into one block,
// side by side on a wide page and stacked on a narrow one. The buttons are made first, without a
// layout, because their sizes and container depend on that choice.
QWidget* PaiementPage::amountBlock() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("amountBlock"));
    const auto actions = PaiementPageView::actions(*state_, context_.session.user());
    QList<QPushButton*> buttons;
    for (const PaiementPageView::Action& a : actions) {
        std::function<void()> tap;
        // The action's key picks the handler. Anything other than "pay" and "discount" falls
        // through to the coupon, so a new kind of action needs its own branch here or it will
        // apply the coupon.
        if (a.key == QStringLiteral("pay")) tap = [this] { pay(); };
        else if (a.key == QStringLiteral("discount")) tap = [this] { makeDiscount(); };
        else tap = [this] { runInBackground(applyCoupon(), logBackgroundFailure(QStringLiteral("coupon"))); };
        auto* b = new QPushButton(T(a.key).toUpper());
        // The untranslated key makes the name, for example checkoutAction_pay, so it stays the
        // same in every language while the caption changes.
        b->setObjectName(QStringLiteral("checkoutAction_") + a.key);
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(48);
        b->setEnabled(a.enabled);
        Theme::setLook(b, a.primary ? "solid rounder inline heavy snug greysOut" : "secondary snug");
        Theme::setTone(b, Theme::Tone::brand);
        connect(b, &QPushButton::clicked, this, tap);
        buttons << b;
    }
    if (wide_) {
        // The field and the row of buttons share the width equally, as high as the field.
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        h->addWidget(amountField_, 1);
        amountField_->show();
        if (!buttons.isEmpty()) {
            auto* row = new QHBoxLayout;
            row->setSpacing(8);
            for (QPushButton* b : buttons) {
                // Replaces the 48 px minimum set above. The fixed vertical policy keeps the
                // buttons from stretching, and equal stretch factors give them equal widths.
                b->setMinimumHeight(52);
                b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
                row->addWidget(b, 1);
            }
            h->addLayout(row, 1);
            // When the field is taller than the buttons, they line up with its lower edge instead
            // of floating in the middle.
            h->setAlignment(row, Qt::AlignBottom);
        }
    } else {
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(8);
        v->addWidget(amountField_);
        amountField_->show();
        if (!buttons.isEmpty()) {
            // The flow layout needs a widget of its own to sit in the column; there the buttons
            // can break onto a further line when the width runs out.
            auto* flowBox = new QWidget;
            auto* flow = new FlowLayout(flowBox, 8, 8);
            flow->setAlignment(Qt::AlignRight);
            for (QPushButton* b : buttons) flow->addWidget(b);
            v->addWidget(flowBox);
        }
    }
    return box;
}

// Draws one tile per payment already entered, or a dashed placeholder when there are none. A
// payment is known here only by its position in the list.
QWidget* PaiementPage::paymentsBlock() {
    auto* box = new QWidget;
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 4, 0, 0);
    l->setSpacing(8);
    l->addWidget(CheckoutUiTheme::sectionHeader(QStringLiteral("receipt"), T("payments_made")));
    const docdb::Array& lines = state_->paiements();
    if (lines.empty()) {
        auto* none = text(T("amount_to_pay"), 14, 600, Theme::slate, QStringLiteral("paymentsPlaceholder"));
        none->setAlignment(Qt::AlignCenter);
        Theme::setLook(none, "dashedBox");
        l->addWidget(none);
        return box;
    }
    for (qsizetype i = 0; i < qsizetype(lines.size()); ++i) {
        const docdb::Map entry = lines[size_t(i)].toMap();
        const QString methode = entry.value(PaiementKeys::methode).toString();
        Card* tile = plainCard(QStringLiteral("paymentTile"));
        auto* h = new QHBoxLayout;
        static_cast<QVBoxLayout*>(tile->layout())->addLayout(h);
        auto* pic = new QLabel;
        // The picture is looked up by method name for the current shop, with the cash drawing
        // standing in when the lookup has no answer. If the drawing itself is missing the pixmap
        // is null, and the fixed 40 by 40 label still holds the place, so the texts stay aligned.
        const QString image = PosPaymentMethods::imageForPaymentMethodName(methode, state_->currentBoutique())
                                  .value_or(QStringLiteral("assets/images/cash.jpg"));
        pic->setPixmap(PaymentMethodPictures::picture(image, 40));
        pic->setFixedSize(40, 40);
        h->addWidget(pic);
        auto* v = new QVBoxLayout;
        v->setSpacing(2);
        v->addWidget(text(PaiementLabels::methodLabel(methode), 14, 700, Theme::darkText));
        QString amount = Money::moneyFormat(entry.value(PaiementKeys::montant), state_->devise());
        // A payment with a cheque subtitle gets it after the amount, separated by a dot; the
        // others show the amount alone.
        if (const auto cheque = PaymentHelpers::paiementChequeSubtitle(entry)) amount += QStringLiteral(" · ") + *cheque;
        v->addWidget(text(amount, 13, 600, Theme::brand));
        h->addLayout(v, 1);
        QPushButton* remove = iconButton(QStringLiteral("delete"), QStringLiteral("delete"), Theme::errorRed, QStringLiteral("paymentRemove"));
        // The index is captured as it stands now, so the block must be rebuilt after any change to
        // the list. With three payments, removing the first moves the third to index 1, and an old
        // tile holding 1 would then remove that one.
        connect(remove, &QPushButton::clicked, this, [this, i] { state_->removePaiement(i); });
        h->addWidget(remove);
        l->addWidget(tile);
    }
    return box;
}

// The same count feeds the badge and decides between the empty notice and the list, so the two
// cannot disagree.
QWidget* PaiementPage::cartBlock() {
    Card* card = plainCard(QStringLiteral("cartCard"));
    auto* l = static_cast<QVBoxLayout*>(card->layout());
    const int count = int(state_->panier().size());
    l->addWidget(CheckoutUiTheme::sectionHeader(QStringLiteral("shopping_cart"), T("order_summary"), countBadge(count, QStringLiteral("cartBadge"))));
    if (count == 0) {
        auto* empty = new QWidget;
        empty->setObjectName(QStringLiteral("emptyCart"));
        auto* v = new QVBoxLayout(empty);
        // Equal stretches above and below centre the notice in whatever height the card gets.
        v->addStretch(1);
        QLabel* icon = Icons::label(QStringLiteral("remove_shopping_cart"), Theme::greyLight, 48);
        icon->setAlignment(Qt::AlignCenter);
        v->addWidget(icon);
        QLabel* t = text(T("empty_cart"), 14, 600, Theme::slate);
        t->setAlignment(Qt::AlignCenter);
        v->addWidget(t);
        v->addStretch(1);
        l->addWidget(empty, 1);
        return card;
    }
    // Room for the lines in the cart, up to four: two lines reserve two rows with their gaps, ten
    // lines reserve four and the rest is reached by scrolling. The stretch factor lets the list
    // grow beyond that minimum.
    cartList_->setMinimumHeight(qMin(count, 4) * (CartLineDelegate::kHeight + CartLineDelegate::kGap));
    l->addWidget(cartList_, 1);
    cartList_->show();
    return card;
}

// Returns null when the page has no origin field, so the caller must test the result. That one
// test also covers trackingField_, which means the two fields have to be created together.
QWidget* PaiementPage::cargoCard() {
    if (!originField_) return nullptr;
    Card* card = plainCard(QStringLiteral("cargoCard"));
    card->layout()->addWidget(CheckoutUiTheme::sectionHeader(QStringLiteral("local_shipping"), T("cargo_section_expedition")));
    card->layout()->addWidget(originField_);
    card->layout()->addWidget(trackingField_);
    originField_->show();
    trackingField_->show();
    return card;
}

// Returns null for any shop that is not of the pressing kind. The button's caption is read from
// the state once, here, so a newly picked date appears only when the caption is set again or the
// card rebuilt.
QWidget* PaiementPage::pressingCard() {
    if (PaiementPageView::special(state_->args().boutique) != PaiementPageView::Special::pressing) return nullptr;
    Card* card = plainCard(QStringLiteral("pressingCard"));
    card->layout()->addWidget(CheckoutUiTheme::sectionHeader(QStringLiteral("local_laundry_service"), T("pressing_pickup_date")));
    auto* b = new QPushButton(PaiementPageView::pickupButtonText(*state_));
    b->setObjectName(QStringLiteral("pickupButton"));
    b->setIcon(Icons::icon(QStringLiteral("calendar"), Theme::brand, 20));
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(46);
    Theme::setLook(b, "framed thick rounder inline");
    Theme::setTone(b, Theme::Tone::brand);
    connect(b, &QPushButton::clicked, this, [this] { runInBackground(pickPickupDate()); });
    card->layout()->addWidget(b);
    return card;
}

// Whether there is a banner, and what it says, is decided by PaiementPageView::banner(); without
// one the result is null and the caller has nothing to place.
QWidget* PaiementPage::totalBanner() {
    const auto banner = PaiementPageView::banner(*state_);
    if (!banner) return nullptr;
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("totalBanner"));
    w->setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(w, "brandBanner");
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(18, 14, 18, 14);
    auto* v = new QVBoxLayout;
    v->addWidget(text(T("final_amount"), 12, 600, Theme::onBrand));
    QLabel* amount = text(banner->amount, 24, 900, Theme::onBrand, QStringLiteral("bannerAmount"));
    amount->setWordWrap(false);
    v->addWidget(amount);
    h->addLayout(v, 1);
    // Tests whether a count is present, not its value: a count of 0 still draws a badge reading 0.
    if (banner->lines) {
        auto* b = new QLabel(QString::number(*banner->lines));
        b->setObjectName(QStringLiteral("bannerBadge"));
        b->setAlignment(Qt::AlignCenter);
        Theme::setLook(b, "glassPill");
        h->addWidget(b);
    }
    return w;
}
