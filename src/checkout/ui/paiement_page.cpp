/*
 * Runs the checkout page as a view over one state object. User input goes into the state through
 * callbacks, the state's change signal calls rebuild(), and rebuild() redraws just the parts whose
 * text key has changed. Input widgets such as the customer picker, the amount field and the cart
 * list are created once and moved between parts, so they keep their focus handling and contents. A
 * frame of placeholder slots is laid out in one or two columns and is built anew when the width
 * crosses the limit. Saving runs as a background coroutine that checks whether the page still
 * exists.
 */
#include "checkout/ui/paiement_page.h"

#include "checkout/paiement_page_state.h"
#include "checkout/paiement_page_view.h"
#include "checkout/ui/checkout_questions.h"
#include "checkout/ui/cheque_number_dialog.h"
#include "checkout/ui/cart_lines_model.h"
#include "checkout/ui/payment_method_sheet.h"
#include "docdb/json.h"
#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "orders/ui/user_search_field.h"
#include "orders/user_search_field_state.h"
#include "session/session_user_source.h"
#include "session/utilisateur.h"
#include "ui/checkout_ui_theme.h"
#include "ui/field_box.h"
#include "ui/form_state.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/offline_wifi_app_bar_button.h"
#include "ui/page_back.h"
#include "ui/settings_card_kit.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>

namespace {

// The scroll area takes ownership of the inner widget and is returned without a parent, so the
// caller has to put it in a layout.
QScrollArea* scrolling(QWidget* inner) {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::setLook(scroll, "clear");
    scroll->setWidget(inner);
    return scroll;
}

// The layout is a QVBoxLayout, and callers rely on that when they static_cast it to add stretches
// or stretch factors.
QWidget* column(int spacing = 12, QMargins margins = QMargins(0, 0, 0, 0)) {
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(margins);
    l->setSpacing(spacing);
    return w;
}

// A card of the look kit holding the given children.
Card* cardOf(QList<QWidget*> children, int spacing = 10) {
    Card* c = CheckoutUiTheme::card();
    auto* l = new QVBoxLayout(c);
    l->setContentsMargins(16, 14, 16, 14);
    l->setSpacing(spacing);
    // Null entries are skipped, so an optional child can be listed without a test at the call.
    for (QWidget* w : children)
        if (w) l->addWidget(w);
    return c;
}

// The page's one button shape.
QPushButton* actionButton(const QString& key, bool primary, bool enabled, std::function<void()> onTap) {
    auto* b = new QPushButton(T(key).toUpper());
    b->setObjectName(QStringLiteral("checkoutAction_") + key);
    b->setProperty("key", key);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(48);
    // A button without a handler stays disabled whatever the caller asked. This test must come
    // before the handler is moved into the connection below.
    b->setEnabled(enabled && onTap != nullptr);
    Theme::setLook(b, primary ? "solid rounder inline heavy greysOut" : "secondary");
    Theme::setTone(b, Theme::Tone::brand);
    if (onTap) QObject::connect(b, &QPushButton::clicked, b, [cb = std::move(onTap)] { cb(); });
    return b;
}

// Only builds the button; connecting its click is left to the caller. The key serves as object
// name suffix and as tooltip text.
QToolButton* barAction(const QString& icon, const QString& key, const QColor& color) {
    auto* b = new QToolButton;
    b->setObjectName(QStringLiteral("barAction_") + key);
    b->setIcon(Icons::icon(icon, color, 24));
    b->setIconSize(QSize(24, 24));
    b->setToolTip(T(key));
    b->setAutoRaise(true);
    Theme::setLook(b, "hoverIcon");
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(44, 44);
    return b;
}

}  // namespace

PaiementPage::PaiementPage(CheckoutPageContext context, ToastCenter& toasts, CheckoutArgs args, Navigator& nav,
                           std::function<void(const CheckoutResult&)> onSaved, QWidget* parent)
    : QWidget(parent), context_(std::move(context)), nav_(nav), toasts_(toasts), onSaved_(std::move(onSaved)) {
    setObjectName(QStringLiteral("paiementPage"));
    setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(this, "page");
    // Created before the state, which receives this pointer in its constructor.
    prompts_ = std::make_shared<CheckoutPrompts>(this);
    // Reads the shop from args, so it has to come before args is moved into the state below. From
    // there on the arguments are read through state_->args().
    questions_ = std::make_unique<WindowCheckoutQuestions>(this, args.boutique, context_.cash);
    state_ = std::make_unique<PaiementPageState>(context_.clock, context_.store, context_.cash.db, context_.cash.guard.get(),
                                                 context_.cash.session, std::move(args), prompts_, context_.mobileMoney);
    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(0, 0, 0, 0);
    root_->setSpacing(0);

    const Boutique& shop = state_->args().boutique;
    picker_ = new UserSearchField(context_.writer.session(), shop, context_.writer.db(), context_.writer.guard(), PaiementPageView::pickerAllowsCargoRecipient(shop), toasts_,
                                  context_.country, this);
    // The picker reports the choice, and a coroutine handles it in the background so that the
    // signal returns at once.
    connect(picker_, &UserSearchField::clientChanged, this, [this](const std::optional<Customer>& c) {
        runInBackground(onClientPicked(c), logBackgroundFailure(QStringLiteral("customer choice")));
    });
    form_ = new FormState(this);
    MakeForm::TextFieldOptions amount;
    amount.money = true;
    amount.currencyCode = shop.devise;
    // A proforma's amount cannot be typed over.
    amount.readOnly = state_->args().proformat;
    amount.suffixIcon = QStringLiteral("clear");
    amount.keyboardType = Qt::ImhDigitsOnly;
    amount.validator = [](const QString& t) { return t.trimmed().isEmpty() ? T("required") : QString(); };
    amount.onChanged = [this](const QString& t) { state_->setAmountText(t); };
    amountField_ = MakeForm::textField(*form_, T("total_amount_ttc"), QStringLiteral("montant"), amount);
    amountField_->setObjectName(QStringLiteral("amountField"));
    amountEdit_ = amountField_->findChild<QLineEdit*>();
    // The suffix icon clears the field.
    for (QAction* a : amountEdit_->actions())
        connect(a, &QAction::triggered, amountEdit_, [this] { amountEdit_->clear(); });
    // These two fields exist only for a cargo shop, which is why the loops over the kept widgets
    // test each pointer.
    if (PaiementPageView::special(shop) == PaiementPageView::Special::cargo) {
        MakeForm::TextFieldOptions origin;
        origin.prefixIcon = QStringLiteral("local_shipping");
        origin.onChanged = [this](const QString& t) { state_->setPaysProvenance(t); };
        originField_ = MakeForm::textField(*form_, T("cargo_origin_country"), QStringLiteral("cargo_pays_provenance"), origin);
        originField_->setObjectName(QStringLiteral("cargoOrigin"));
        MakeForm::TextFieldOptions tracking;
        tracking.prefixIcon = QStringLiteral("qr_code");
        tracking.onChanged = [this](const QString& t) { state_->setReferenceSuivi(t); };
        trackingField_ = MakeForm::textField(*form_, T("cargo_tracking_ref"), QStringLiteral("cargo_reference_suivi"), tracking);
        trackingField_->setObjectName(QStringLiteral("cargoTracking"));
    }
    vatSwitch_ = new SwitchButton(QString(), this);
    vatSwitch_->setObjectName(QStringLiteral("vatSwitch"));
    connect(vatSwitch_, &SwitchButton::toggled, this, [this](bool on) { state_->setAppliquerTva(on); });
    smsSwitch_ = new SwitchButton(T("send_sms"), this);
    smsSwitch_->setObjectName(QStringLiteral("smsSwitch"));
    // Set before the connection below, so the shop's default does not come back as a user's change
    // through setSms().
    smsSwitch_->setChecked(shop.autoSms);
    connect(smsSwitch_, &SwitchButton::toggled, this, [this](bool on) { state_->setSms(on); });
    cartModel_ = new CartLinesModel(this);
    cartList_ = new QListView(this);
    cartList_->setObjectName(QStringLiteral("cartLines"));
    cartList_->setModel(cartModel_);
    cartList_->setItemDelegate(new CartLineDelegate(cartList_));
    // The view then measures one row and uses that size for the rest, so the delegate has to give
    // rows of equal height.
    cartList_->setUniformItemSizes(true);
    cartList_->setFrameShape(QFrame::NoFrame);
    cartList_->setSelectionMode(QAbstractItemView::NoSelection);
    cartList_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    cartList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::setLook(cartList_, "clear");
    fab_ = new QPushButton(this);
    fab_->setObjectName(QStringLiteral("checkoutFab"));
    fab_->setIcon(Icons::icon(QStringLiteral("save"), Theme::onBrand, 26));
    fab_->setIconSize(QSize(26, 26));
    fab_->setFixedSize(60, 60);
    fab_->setCursor(Qt::PointingHandCursor);
    Theme::setLook(fab_, "solid disc greysOut");
    Theme::setTone(fab_, Theme::Tone::brand);
    connect(fab_, &QPushButton::clicked, this, [this] { save(); });
    // The kept widgets are children of the page but in no layout yet; left visible they would be
    // drawn over the page's corner until a part takes them in.
    for (QWidget* w : std::initializer_list<QWidget*>{picker_, amountField_, originField_, trackingField_, vatSwitch_, smsSwitch_, cartList_})
        if (w) w->hide();

    connect(state_.get(), &PaiementPageState::changed, this, &PaiementPage::rebuild);
    connect(state_.get(), &PaiementPageState::notice, this, [this](bool error, const QString& message, const QString& title) {
        if (error) MakeForm::errorMessage(toasts_, T(message), T(title));
        else MakeForm::successMessage(toasts_, T(message), T(title));
    });
    connect(state_.get(), &PaiementPageState::busy, this, [](bool on) { MakeForm::waitWidget(on); });
    // Must be set before the first rebuild, since buildFrame() chooses its columns from it.
    wide_ = twoColumns(size());
    rebuild();
    // Loading starts after the first drawing, so the page is already laid out while the data is on
    // its way.
    runInBackground(state_->loadData(), logBackgroundFailure(QStringLiteral("checkout load")));
}

// A save coroutine may still be suspended; it holds a copy of this shared flag and reads it before
// touching the page again.
PaiementPage::~PaiementPage() { *alive_ = false; }

bool PaiementPage::twoColumns(QSize size) {
    // The amount's row and the cart's side column each need their width: a tablet held upright
    // (768 px) takes the one column with its button.
    constexpr int kTwoColumnsFrom = 900;
    return isTabletScreen(QSizeF(size)) && size.width() >= kTwoColumnsFrom;
}

void PaiementPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool wide = twoColumns(event->size());
    // Only crossing the limit changes the frame. Other resizes are left to the layouts, while the
    // floating button, which is in no layout, is placed again on each one.
    if (wide != wide_) {
        wide_ = wide;
        rebuild();
    }
    placeFab();
}

// The button belongs to the one-column layout and sits 20 px from the corner: on a page of 400 by
// 800 the 60 px button goes to (320, 720). Raising it keeps it above content added to the page
// later.
void PaiementPage::placeFab() {
    fab_->setVisible(!wide_);
    fab_->move(width() - fab_->width() - 20, height() - fab_->height() - 20);
    fab_->raise();
}

// Takes the kept widgets back under the page. A Qt parent deletes its children, so without this
// they would be destroyed along with the frame they sit in.
void PaiementPage::stash() {
    for (QWidget* w : std::initializer_list<QWidget*>{picker_, amountField_, originField_, trackingField_, vatSwitch_, smsSwitch_, cartList_})
        if (w) {
            w->hide();
            w->setParent(this);
        }
}

// The kept fields inside a part about to go are taken back first, so they outlive it.
void PaiementPage::stashFrom(QWidget* part) {
    for (QWidget* w : std::initializer_list<QWidget*>{picker_, amountField_, originField_, trackingField_, vatSwitch_, smsSwitch_, cartList_})
        if (w && part->isAncestorOf(w)) {
            w->hide();
            w->setParent(this);
        }
}

// Makes the empty place that a part is later drawn into. The box stays in its layout across
// redraws, so a part keeps its position; the false flag makes rebuild() draw it the first time.
QWidget* PaiementPage::slot(Section s) {
    auto* box = new QWidget;
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    box->hide();
    slots_[size_t(s)] = Slot{box, nullptr, QString(), false};
    return box;
}

// The frame of the layout: the app bar's place, the panes and each part's place in them.
void PaiementPage::buildFrame() {
    // Has to run before the old content is scheduled for deletion, while the kept widgets may
    // still be inside it.
    stash();
    if (content_) {
        root_->removeWidget(content_);
        content_->hide();
        // Deletion is put off because the rebuild may have been set off by a widget inside this
        // content whose signal is still being handled.
        content_->deleteLater();
    }
    // Forgets the old boxes and drawn flags, so each part is drawn afresh. Sections the new layout
    // does not place, such as the cart and save parts in one column, keep a null box and are
    // skipped by rebuild().
    slots_ = {};
    frameWide_ = wide_;
    content_ = column(0);
    auto* l = static_cast<QVBoxLayout*>(content_->layout());
    l->addWidget(slot(appBarPart));
    auto* body = new QWidget;
    auto* b = new QHBoxLayout(body);
    b->setContentsMargins(wide_ ? 20 : 12, 16, wide_ ? 20 : 12, 16);
    b->setSpacing(20);

    // In one column the bottom margin lets the last lines scroll clear of the floating button,
    // which covers 60 + 20 = 80 px from the page's edge.
    auto* pane = column(14, QMargins(0, 0, 0, wide_ ? 0 : 84));
    const bool proforma = state_->args().proformat;
    Card* card = cardOf({CheckoutUiTheme::sectionHeader(QStringLiteral("payments"), T(proforma ? "proforma" : "pay"))}, 14);
    card->setObjectName(QStringLiteral("mainCard"));
    auto* cl = static_cast<QVBoxLayout*>(card->layout());
    // In one column these parts stand in the main card above the summary; in two columns the same
    // sections go to the side column instead.
    if (!wide_)
        for (Section s : {bannerPart, customerPart, cargoPart, pressingPart, switchesPart}) cl->addWidget(slot(s));
    for (Section s : {summaryPart, amountPart, paymentsPart}) cl->addWidget(slot(s));
    pane->layout()->addWidget(card);
    static_cast<QVBoxLayout*>(pane->layout())->addStretch(1);
    // Stretch 4 against the side column's 2 gives this pane about two thirds of the width when
    // both are shown.
    b->addWidget(scrolling(pane), 4);

    if (wide_) {
        auto* sidePane = column(14);
        auto* sl = static_cast<QVBoxLayout*>(sidePane->layout());
        for (Section s : {bannerPart, customerPart, cargoPart, pressingPart, switchesPart}) sl->addWidget(slot(s));
        sl->addWidget(slot(cartPart), 1);
        // The save button stays in view however long the cart is.
        auto* side = column(12);
        side->layout()->addWidget(scrolling(sidePane));
        static_cast<QVBoxLayout*>(side->layout())->setStretch(0, 1);
        side->layout()->addWidget(slot(savePart));
        b->addWidget(side, 2);
    }
    l->addWidget(body, 1);
    root_->addWidget(content_);
}

// Brings the page in line with the state: kept widgets first, then the frame if the column count
// changed, then the parts whose key differs from the last drawing. It may be called at any time; a
// nested call during a redraw returns at once.
void PaiementPage::rebuild() {
    // Syncing a kept field may report a change: the redraw under way already reads it.
    if (rebuilding_) return;
    rebuilding_ = true;
    syncPersistent();
    if (!content_ || frameWide_ != wide_) buildFrame();
    const auto user = context_.session.user();
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& sl = slots_[i];
        if (!sl.box) continue;
        QString key = partKey(Section(i), user);
        // The drawn flag is needed besides the key: the cargo part's key is always empty, the same
        // as a fresh slot's, so comparing keys alone would never draw it.
        if (sl.drawn && key == sl.key) continue;
        sl.key = std::move(key);
        redrawPart(Section(i));
    }
    // Runs after the parts, because the summary's key leaves its texts out and the lines must
    // exist before they are filled in.
    syncSummary();
    fab_->setEnabled(!state_->isSaving());
    placeFab();
    built_ = true;
    // Cleared before the signal goes out, so a listener that changes the state gets a rebuild of
    // its own and is not turned away by the guard.
    rebuilding_ = false;
    emit rebuilt();
}

void PaiementPage::redrawPart(Section s) {
    Slot& sl = slots_[size_t(s)];
    if (sl.part) {
        // The kept widgets must leave the part before it is deleted, or they would go with it.
        stashFrom(sl.part);
        sl.box->layout()->removeWidget(sl.part);
        sl.part->hide();
        sl.part->deleteLater();  // a button of the part may be the one being pressed
        sl.part = nullptr;
    }
    sl.drawn = true;
    sl.part = buildPart(s);
    if (sl.part) sl.box->layout()->addWidget(sl.part);
    // A builder that returns null hides the whole box, so the layout leaves no gap for it.
    sl.box->setVisible(sl.part != nullptr);
}

QWidget* PaiementPage::buildPart(Section s) {
    switch (s) {
    case appBarPart: return appBar();
    case bannerPart: return totalBanner();
    case customerPart: return customerCard();
    case cargoPart: return cargoCard();
    case pressingPart: return pressingCard();
    case switchesPart: return switches();
    case summaryPart: return summaryCard();
    case amountPart: return amountBlock();
    // A proforma takes no payments, so the part stays empty and its box hidden.
    case paymentsPart: return state_->args().proformat ? nullptr : paymentsBlock();
    case cartPart: return cartBlock();
    case savePart: {
        const QString key = PaiementPageView::saveButtonKey(*state_, context_.session.user());
        // The local pointer hides the method of the same name, so the call in the lambda needs
        // this->.
        QPushButton* save = actionButton(key, true, true, [this] { this->save(); });
        // Replaces the name made from the key, so the button is found under one name whichever
        // label it carries.
        save->setObjectName(QStringLiteral("checkoutSave"));
        save->setMinimumHeight(52);
        return save;
    }
    case partCount: break;
    }
    return nullptr;
}

// What each part shows, as one text: a part whose text is unchanged is left as it is.
QString PaiementPage::partKey(Section s, const std::optional<Utilisateur>& user) const {
    const PaiementPageState& st = *state_;
    // Keeps neighbouring values apart: without a separator "ab" and "c" would give the same key as
    // "a" and "bc".
    const QChar sep(0x1f);
    switch (s) {
    case appBarPart: {
        const PaiementPageView::AppBar bar = PaiementPageView::appBar(st, user);
        return QStringList{bar.titleKey, bar.subtitleKey, QString::number(bar.voucher), QString::number(bar.voucherEnabled),
                           QString::number(bar.invoiceDate)}.join(sep);
    }
    case bannerPart: {
        const auto banner = PaiementPageView::banner(st);
        if (!banner) return QStringLiteral("-");
        return banner->amount + sep + (banner->lines ? QString::number(*banner->lines) : QStringLiteral("-"));
    }
    case customerPart: {
        const std::optional<Customer>& c = st.client();
        if (!c) return QStringLiteral("-");
        return QStringList{c->id, c->nom, c->telephone.value_or(QString())}.join(sep);
    }
    // The cargo fields are kept widgets whose texts syncPersistent() updates, so the part around
    // them is drawn once per frame.
    case cargoPart: return QString();
    case pressingPart: return PaiementPageView::pickupButtonText(st);
    case switchesPart:
        return QString::number(PaiementPageView::showsVatSwitch(st)) + QString::number(PaiementPageView::showsSmsSwitch(st)) +
               PaiementPageView::vatSwitchLabel(st) + PaiementPageView::vatSwitchHint(st);
    case summaryPart: {
        // Only the kinds of line: their texts are set in place (syncSummary).
        QString key;
        // A line that appears, goes or becomes removable changes the key; a new amount on the same
        // line does not, which spares a redraw while the total is being typed.
        for (const PaiementPageView::SummaryLine& line : PaiementPageView::summaryLines(st))
            key += QString::number(int(line.kind)) + QString::number(line.removable) + sep;
        return key;
    }
    case amountPart: {
        QString key;
        for (const PaiementPageView::Action& a : PaiementPageView::actions(st, user))
            key += a.key + sep + QString::number(a.primary) + QString::number(a.enabled) + sep;
        return key;
    }
    // The payments are compared as JSON text, so a change in any written field redraws the block.
    // The shop's id and the currency are included because the same payments may be shown
    // differently under another one.
    case paymentsPart:
        return st.currentBoutique().id + sep + st.devise() + sep + QString::fromUtf8(docdb::json::write(docdb::Value(st.paiements())));
    // The number of entries is enough here: the rows live in the list model, which
    // syncPersistent() refreshes when a quantity changes.
    case cartPart: return QString::number(st.panier().size());
    case savePart: return PaiementPageView::saveButtonKey(st, user);
    case partCount: break;
    }
    return QString();
}

void PaiementPage::syncPersistent() {
    const PaiementPageState& s = *state_;
    // Written only when the texts differ: setText() moves the cursor to the end, which would
    // disturb someone typing in the middle of the amount.
    if (amountEdit_ && amountEdit_->text() != s.amountText()) amountEdit_->setText(s.amountText());
    // Copes with a missing field, since the cargo inputs are optional, and treats an absent value
    // as an empty text.
    auto syncText = [](QWidget* field, const std::optional<QString>& value) {
        QLineEdit* edit = field ? field->findChild<QLineEdit*>() : nullptr;
        if (edit && edit->text() != value.value_or(QString())) edit->setText(value.value_or(QString()));
    };
    syncText(originField_, s.paysProvenance());
    syncText(trackingField_, s.referenceSuivi());
    if (vatSwitch_->isChecked() != s.appliquerTva()) {
        // Blocks toggled() while the switch follows the state; otherwise the value just read would
        // be sent back through setAppliquerTva().
        const QSignalBlocker quiet(vatSwitch_);
        vatSwitch_->setChecked(s.appliquerTva());
    }
    // The picker shows the loaded customer's name; the page clears it with the customer.
    if (!s.client() && !picker_->text().isEmpty() && picker_->text() == s.clientNameText()) picker_->setText(QString());
    // A text of ids, quantities and currency decides whether the rows are computed again: two
    // entries, 7 twice and 8 once, in EUR give "7:2;8:1;EUR". The order of the entries counts too.
    QString signature;
    for (const Panier& p : s.panier()) signature += p.id + QLatin1Char(':') + QString::number(p.quantite) + QLatin1Char(';');
    signature += s.devise();
    if (signature != cartSignature_) {
        cartSignature_ = signature;
        std::vector<PaiementPageView::CartLine> lines;
        lines.reserve(size_t(s.panier().size()));
        for (const Panier& p : s.panier()) lines.push_back(PaiementPageView::cartLine(s, p));
        cartModel_->setLines(std::move(lines));
    }
}

QWidget* PaiementPage::appBar() {
    const auto user = context_.session.user();
    const PaiementPageView::AppBar bar = PaiementPageView::appBar(*state_, user);
    // A subtitle is what makes the bar special: it is then 72 px high with the gradient look and
    // light ink, otherwise 56 px with the plain header look.
    const bool special = !bar.subtitleKey.isEmpty();
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("checkoutAppBar"));
    w->setAttribute(Qt::WA_StyledBackground, true);
    w->setFixedHeight(special ? 72 : 56);
    Theme::setLook(w, special ? "gradientBand" : "headerBar");
    const QColor ink = special ? Theme::onBrand : Theme::darkText;
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(8, 0, 8, 0);
    l->setSpacing(4);
    QToolButton* back = barAction(QStringLiteral("arrow_back"), QStringLiteral("back"), ink);
    PageBack::mark(back);
    connect(back, &QToolButton::clicked, this, [this] { nav_.back(); });
    l->addWidget(back);
    auto* titles = column(0);
    auto* title = new QLabel(T(bar.titleKey));
    title->setObjectName(QStringLiteral("checkoutTitle"));
    title->setFont(Theme::font(special ? 18 : 17, 800));
    Theme::setTone(title, special ? Theme::Tone::onBrand : Theme::Tone::ink);
    titles->layout()->addWidget(title);
    if (special) {
        auto* sub = new QLabel(T(bar.subtitleKey));
        sub->setFont(Theme::font(12, 500));
        Theme::setTextColor(sub, Theme::alpha(Theme::onBrand, 0.85));
        titles->layout()->addWidget(sub);
    }
    l->addWidget(titles, 1);
    if (bar.voucher) {
        QToolButton* v = barAction(QStringLiteral("local_offer"), QStringLiteral("gift_voucher"), ink);
        v->setEnabled(bar.voucherEnabled);
        connect(v, &QToolButton::clicked, this, [this] { handleBonAchat(); });
        l->addWidget(v);
    }
    if (bar.invoiceDate) {
        QToolButton* d = barAction(QStringLiteral("calendar"), QStringLiteral("invoice_date"), ink);
        connect(d, &QToolButton::clicked, this, [this] { runInBackground(changeInvoiceDate()); });
        l->addWidget(d);
    }
    if (!wide_) {
        QToolButton* k = barAction(QStringLiteral("expand_more"), QStringLiteral("hide_keyboard"), ink);
        connect(k, &QToolButton::clicked, this, [this] {
            // Nothing may hold the focus, so the pointer is tested. Clearing the focus of the
            // current input lets an on-screen keyboard go away.
            if (QWidget* f = focusWidget()) f->clearFocus();
        });
        l->addWidget(k);
    }
    l->addWidget(new OfflineWifiAppBarButton(w));
    return w;
}

QWidget* PaiementPage::switches() {
    const bool vat = PaiementPageView::showsVatSwitch(*state_);
    const bool sms = PaiementPageView::showsSmsSwitch(*state_);
    // With neither switch to show, the null result makes redrawPart() hide the slot.
    if (!vat && !sms) return nullptr;
    auto* box = column(6);
    if (sms) {
        // Adding the kept switch to this layout moves it here from the page. It was hidden when it
        // was stashed, so it has to be shown explicitly.
        box->layout()->addWidget(smsSwitch_);
        smsSwitch_->show();
    }
    if (vat) {
        vatSwitch_->setProperty("label", PaiementPageView::vatSwitchLabel(*state_));
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(PaiementPageView::vatSwitchLabel(*state_));
        label->setObjectName(QStringLiteral("vatSwitchLabel"));
        label->setFont(Theme::font(14, 600));
        h->addWidget(label, 1);
        h->addWidget(vatSwitch_);
        vatSwitch_->show();
        box->layout()->addWidget(row);
        QLabel* hint = SettingsCardKit::line(PaiementPageView::vatSwitchHint(*state_), 12, 500, Theme::Tone::slate, nullptr);
        hint->setObjectName(QStringLiteral("vatSwitchHint"));
        box->layout()->addWidget(hint);
    }
    return cardOf({box});
}

void PaiementPage::save() {
    // A second press while a save is running is dropped. The floating button is also disabled
    // then, but the side column's save button is built enabled and relies on this check.
    if (state_->isSaving()) return;
    runSave();
}

// Starts the save and returns at once. The outcome is handled when the coroutine resumes: first
// its message, then the callback and the way back.
void PaiementPage::runSave() {
    const auto alive = alive_;
    // The lambda captures nothing on purpose: parameters are copied into the coroutine's frame,
    // whereas captures would live in a temporary that is gone by the time it resumes.
    auto task = [](PaiementPage* self, std::shared_ptr<bool> alive) -> QCoro::Task<void> {
        const SaleWrite writer = self->context_.writer;
        QCoro::Task<CheckoutSave::Outcome> saving = CheckoutSave::save(*self->state_, *self->questions_, writer);
        const CheckoutSave::Outcome o = co_await saving;
        // The page may have been destroyed during the wait, and self would then dangle, so the
        // flag is read before any use of it.
        if (!*alive) co_return;
        if (o.info) MessageBox::info(T(o.message), T(o.title), {}, self);
        else if (!o.message.isEmpty()) {
            if (o.error) MakeForm::errorMessage(self->toasts_, T(o.message), T(o.title));
            else MakeForm::successMessage(self->toasts_, T(o.message), T(o.title));
        }
        // A finished sale is reported to the owner, if it gave a callback, before the page is
        // left. A saved draft just goes back, and an outcome with neither leaves the page open.
        if (o.result) {
            if (self->onSaved_) self->onSaved_(*o.result);
            self->nav_.back();
        } else if (o.draftSaved) {
            self->nav_.back();
        }
    }(this, alive);
    runInBackground(std::move(task), logBackgroundFailure(QStringLiteral("checkout save")));
}

void PaiementPage::pay() {
    // The method sheet opens only when the form's fields pass their validators; a blank amount,
    // for one, stops here.
    if (!form_->validate()) return;
    PaymentMethodSheetUi::showPaymentMethodBottomSheet(*state_, this);
}
