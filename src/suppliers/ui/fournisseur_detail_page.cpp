/*
 * Shows one supplier's balance, figures, contacts and document tabs, and starts the payments,
 * deliveries, receipts and deletions asked for there. A state object owned by the page holds the
 * data and carries out the changes; its changed signal leads to update(), which redraws what
 * depends on it. The page's width chooses a compact or a wide layout: build() makes the widgets
 * with empty holders, then update() fills them. The delivery form, currency chooser and receipt
 * handling come in as ports that may be empty, so each is tested before it is called. After a
 * saved form the state is told to refresh, and the page follows from there.
 */
#include "suppliers/ui/fournisseur_detail_page.h"

#include "suppliers/ui/fournisseur_solde_card.h"

#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "shell/ui/module_page_frame.h"
#include "suppliers/fournisseur_paiement_entry_keys.h"
#include "suppliers/fournisseur_paiement_screen.h"
#include "suppliers/trace_fournisseur_keys.h"
#include "suppliers/ui/fournisseur_detail_tabs.h"
#include "ui/bottom_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "ui/clear_layout.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/modal_overlay.h"
#include "ui/module_page_ui.h"
#include "ui/primary_button.h"
#include "ui/route_table.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
namespace FDD = FournisseurDetailDocuments;

// Width of the wide layout's left column, which stays fixed while the tab panel takes the rest.
constexpr int kSidebar = 360;

QString fdpText(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }

// Makes a card and hands back its layout through layoutOut, which must not be null because it is
// written without a test. The padding is added to the shadow margins, so the content keeps its 16
// and 14 pixels from the card's face rather than from the widget's edge.
Card* fdpCard(QVBoxLayout** layoutOut, const QString& name) {
    auto* card = CheckoutUiTheme::card();
    card->setObjectName(name);
    auto* l = new QVBoxLayout(card);
    const QMargins m = Card::shadowMargins();
    l->setContentsMargins(m.left() + 16, m.top() + 14, m.right() + 16, m.bottom() + 14);
    l->setSpacing(Theme::tokens().spacing.s);
    *layoutOut = l;
    return card;
}

// An empty named column that update() can refill. Two things are relied on there: the layout is a
// QVBoxLayout, since it is cast to one without a check, and the object name tells which content
// belongs in it.
QWidget* fdpHolder(const QString& name) {
    auto* w = new QWidget;
    w->setObjectName(name);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(Theme::tokens().spacing.s);
    return w;
}

// A label and its amount on one line; the amount in dark orange when highlighted.
QWidget* fdpFigure(const QString& label, const QString& value, bool highlight, const QString& name) {
    auto* row = new QWidget;
    row->setObjectName(name);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 4, 0, 4);
    auto* k = HeadingKit::label(label, CheckoutUiTheme::subtitle(14), row);
    k->setWordWrap(true);
    // The label takes the free width and wraps, while the amount keeps its natural width at the
    // right.
    l->addWidget(k, 1);
    l->addWidget(HeadingKit::label(value, CheckoutUiTheme::title(15, highlight ? Theme::deepOrange : Theme::darkText), row), 0, Qt::AlignRight);
    return row;
}

QWidget* fdpContact(const QString& icon, const QString& text, const QString& name) {
    auto* row = new QWidget;
    row->setObjectName(name);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 2, 0, 2);
    l->addWidget(Icons::label(icon, Theme::brand, 18, row));
    auto* t = HeadingKit::label(text, CheckoutUiTheme::subtitle(14, Theme::darkText), row);
    t->setWordWrap(true);
    l->addWidget(t, 1);
    return row;
}

}  // namespace

// Sets up the frame, the bar buttons and the connections, but not the body: the layout depends on
// the width, so the first resize event builds it. The state is a child of the page and is deleted
// with it.
FournisseurDetailPage::FournisseurDetailPage(SupplierSources sources, ToastCenter& toasts, FournisseurDetailPorts ports, FournisseurDetailArgs args,
                                             Navigator& nav, QWidget* parent)
    : QWidget(parent), state_(new FournisseurDetailState(sources, args.boutique, args.fournisseur, this)), toasts_(toasts),
      ports_(std::move(ports)), nav_(nav) {
    setObjectName(QStringLiteral("FournisseurDetailPage"));
    content_ = new QWidget;
    auto* cl = new QVBoxLayout(content_);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(0);
    ModulePageSetup setup;
    setup.title = state_->fournisseur().nom;
    setup.shop = state_->boutique();
    frame_ = new ModulePageFrame(nav, setup, content_, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);

    deviseButton_ = new QPushButton(Icons::icon(QStringLiteral("currency_exchange"), Theme::onBrand, 18), state_->deviseAffichage());
    deviseButton_->setObjectName(QStringLiteral("deviseAffichage"));
    deviseButton_->setToolTip(fdpText("display_currency"));
    deviseButton_->setFlat(true);
    deviseButton_->setCursor(Qt::PointingHandCursor);
    Theme::setLook(deviseButton_, "barText");
    // Without a chooser the button stays as a plain display of the current currency.
    deviseButton_->setEnabled(bool(ports_.choisirDevise));
    connect(deviseButton_, &QPushButton::clicked, this, [this] { chooseDevise(); });
    frame_->addBarWidget(deviseButton_);
    // The right to modify is read once here for the bar buttons; the form methods test it again
    // when they are called.
    if (state_->peutModifier()) {
        const bool withForm = bool(ports_.livraisonForm);
        for (const char* key : {"new_supplier_delivery", "supplier_payment"}) {
            const bool livraison = QByteArray(key) == "new_supplier_delivery";
            // A delivery button is left out when no delivery form was supplied; the payment button
            // needs no port, as its form is opened through the navigator.
            if (livraison && !withForm) continue;
            auto* b = new QPushButton(fdpText(key));
            b->setObjectName(livraison ? QStringLiteral("barNewDelivery") : QStringLiteral("barPayment"));
            Theme::setLook(b, livraison ? "primary" : "secondary");
            connect(b, &QPushButton::clicked, this, [this, livraison] { livraison ? showLivraisonForm() : showPaiementForm(); });
            frame_->addBarWidget(b);
            // Shown by the wide layout only; visible before it, they would widen a phone's window.
            b->setVisible(false);
            // Kept so that build() can show these buttons in the wide layout and hide them in the
            // compact one.
            barButtons_ << b;
        }
    }
    // The floating button lies over the content and belongs to no layout, so the content's own
    // resizes have to be watched to keep it in place.
    content_->installEventFilter(this);
    connect(state_, &FournisseurDetailState::changed, this, &FournisseurDetailPage::update);
    connect(state_, &FournisseurDetailState::waiting, this, [](bool shown) { MakeForm::waitWidget(shown); });
    connect(state_, &FournisseurDetailState::toast, this, [this](bool success, const QString& message) {
        if (success) MakeForm::successMessage(toasts_, message, fdpText("success"));
        else MakeForm::errorMessage(toasts_, message, fdpText("error"));
    });
    // Started last, once the signals are connected, so nothing the state reports while loading is
    // missed.
    runInBackground(state_->start(), logBackgroundFailure(QStringLiteral("supplier detail")));
}

FournisseurDetailPage::~FournisseurDetailPage() = default;

// Rebuilds only on the first resize or when the width class changes; a resize within the same
// class keeps the widgets and just passes on the new measures.
void FournisseurDetailPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool compact = isMobile(ScreenMetrics{QSizeF(event->size()), 1.0});
    if (!built_ || compact != compact_) {
        // Has to be set before build(), which chooses the layout from it, as does summaryTab().
        compact_ = compact;
        build();
    }
    // The tabs follow the whole window's width once it is visible; before that the page's own
    // width is the best measure there is.
    if (tabs_) tabs_->setWindowWidth(window() && window()->isVisible() ? window()->width() : width());
    if (fab_) ModulePageUi::placeFab(fab_);
}

bool FournisseurDetailPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ && event->type() == QEvent::Resize && fab_) ModulePageUi::placeFab(fab_);
    // The event is only observed and still goes on to the content.
    return QWidget::eventFilter(watched, event);
}

// Replaces the whole body for the current width class. Widgets made here start without balances,
// so the closing update() is part of the job: without it a layout change would leave the holders
// empty until the state next changed.
void FournisseurDetailPage::build() {
    // Remembered before the old tabs go, so that turning a device or widening a window keeps the
    // user on the same tab.
    const int tab = tabs_ ? tabs_->currentIndex() : 0;
    built_ = true;
    // These point into the body about to be removed; the layout builders below register the new
    // holders.
    refills_.clear();
    for (QWidget** w : {&body_, reinterpret_cast<QWidget**>(&fab_)}) {
        if (!*w) continue;
        (*w)->hide();
        (*w)->deleteLater();
        *w = nullptr;
    }
    // The old tabs sit inside the old body and go with it, so the pointer is dropped here and set
    // again by the layout builder.
    tabs_ = nullptr;
    body_ = compact_ ? buildCompact() : buildWide();
    content_->layout()->addWidget(body_);
    for (QPushButton* b : barButtons_) b->setVisible(!compact_);
    frame_->setTitleLook(compact_ ? "appBarTitle" : "appBarTitleMedium");
    tabs_->setCurrentIndex(tab);
    update();
}

// One column: the balance on top, the tabs filling the rest, and a floating button for the
// actions. The bottom margin is 0 so the tabs run down to the edge.
QWidget* FournisseurDetailPage::buildCompact() {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("compactLayout"));
    auto* l = new QVBoxLayout(w);
    const int pad = Theme::tokens().spacing.m;
    l->setContentsMargins(pad, pad, pad, 0);
    l->setSpacing(Theme::tokens().spacing.s);
    QWidget* balance = fdpHolder(QStringLiteral("soldeCompact"));
    // Registering the holder is what gets it filled; a holder left out of refills_ would stay
    // empty.
    refills_ << balance;
    l->addWidget(balance);
    // The tabs carry out nothing themselves: each action comes back to the page, which owns the
    // dialogs, ports and forms. Capturing the page is fine for its lifetime because the tabs are
    // widgets inside it.
    FournisseurDetailTabs::Actions actions;
    actions.pay = [this](const FDD::DocumentLivraison& d) { showPaiementForm(d); };
    actions.addReceipt = [this](const LivraisonFournisseur& l) { uploadRecu(l); };
    actions.deleteLivraison = [this](const LivraisonFournisseur& l) { confirmDeleteLivraison(l); };
    actions.deletePaiement = [this](const docdb::Map& e) { confirmDeletePaiement(e); };
    actions.viewRecu = [this](const QString& nom, const QString& url) { viewDocument(nom, url); };
    actions.deleteRecu = [this](const FDD::RecuItem& item) { confirmDeleteRecu(item); };
    tabs_ = new FournisseurDetailTabs(*state_, false, summaryTab(), actions);
    l->addWidget(tabs_, 1);
    if (state_->peutModifier()) {
        fab_ = ModulePageUi::fab(fdpText("action"), [this] { showActionMenu(); }, QStringLiteral("tune"));
        fab_->setObjectName(QStringLiteral("actionsButton"));
        // Parented to the content rather than to the body's layout, so it can float above the
        // tabs; this is also why build() has to remove it separately from the body.
        fab_->setParent(content_);
        fab_->show();
        fab_->raise();
        ModulePageUi::placeFab(fab_);
    }
    return w;
}

// Two columns: a scrolling sidebar with identity, balance, figures and quick actions, and a card
// holding the tabs. The tabs get the same actions as in the compact layout, so a new action has to
// be added in both.
QWidget* FournisseurDetailPage::buildWide() {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("wideLayout"));
    auto* l = new QHBoxLayout(w);
    const int pad = Theme::tokens().spacing.l;
    l->setContentsMargins(pad, pad, pad, pad);
    l->setSpacing(Theme::tokens().spacing.xxl);
    auto* side = new QScrollArea;
    side->setObjectName(QStringLiteral("sidebar"));
    side->setFixedWidth(kSidebar);
    side->setFrameShape(QFrame::NoFrame);
    side->setWidgetResizable(true);
    side->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::setLook(side, "clear");
    auto* column = new QWidget;
    auto* cl = new QVBoxLayout(column);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(Theme::tokens().spacing.s);
    cl->addWidget(headerCard());
    QWidget* balance = fdpHolder(QStringLiteral("soldeDesktop"));
    QWidget* stats = fdpHolder(QStringLiteral("statsGrid"));
    // Both holders are filled by update(), which tells them apart by object name.
    refills_ << balance << stats;
    cl->addWidget(balance);
    cl->addWidget(stats);
    if (state_->peutModifier()) cl->addWidget(quickActions());
    cl->addStretch(1);
    side->setWidget(column);
    l->addWidget(side);

    QVBoxLayout* pl = nullptr;
    Card* panel = fdpCard(&pl, QStringLiteral("mainPanel"));
    // Drops the padding fdpCard() added and keeps only the shadow margins, so the tabs reach the
    // edges of the card.
    pl->setContentsMargins(Card::shadowMargins());
    FournisseurDetailTabs::Actions actions;
    actions.pay = [this](const FDD::DocumentLivraison& d) { showPaiementForm(d); };
    actions.addReceipt = [this](const LivraisonFournisseur& l) { uploadRecu(l); };
    actions.deleteLivraison = [this](const LivraisonFournisseur& l) { confirmDeleteLivraison(l); };
    actions.deletePaiement = [this](const docdb::Map& e) { confirmDeletePaiement(e); };
    actions.viewRecu = [this](const QString& nom, const QString& url) { viewDocument(nom, url); };
    actions.deleteRecu = [this](const FDD::RecuItem& item) { confirmDeleteRecu(item); };
    tabs_ = new FournisseurDetailTabs(*state_, true, summaryTab(), actions);
    pl->addWidget(tabs_, 1);
    l->addWidget(panel, 1);
    return w;
}

// Reads the supplier once while the layout is built. update() does not refill this card, so a
// changed name or contact would show only after the next build.
QWidget* FournisseurDetailPage::headerCard() {
    QVBoxLayout* l = nullptr;
    Card* card = fdpCard(&l, QStringLiteral("headerCard"));
    auto* badge = new QLabel(card);
    badge->setObjectName(QStringLiteral("supplierBadge"));
    badge->setFixedSize(64, 64);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(Icons::icon(QStringLiteral("local_shipping"), Theme::onBrand, 32).pixmap(32, 32));
    badge->setAutoFillBackground(true);
    QPalette pal = badge->palette();
    pal.setColor(QPalette::Window, Theme::brand);
    badge->setPalette(pal);
    // The filled square label is cut to a circle by its mask. The 32 pixel icon, centred in 64,
    // keeps 16 pixels on each side.
    badge->setMask(QRegion(0, 0, 64, 64, QRegion::Ellipse));
    l->addWidget(badge, 0, Qt::AlignHCenter);
    auto* name = HeadingKit::label(state_->fournisseur().nom, CheckoutUiTheme::title(18), card);
    name->setObjectName(QStringLiteral("supplierName"));
    name->setAlignment(Qt::AlignCenter);
    name->setWordWrap(true);
    l->addWidget(name);
    const Fournisseur& f = state_->fournisseur();
    // Tests whether a contact is present, not whether it has text, so the rule appears for an
    // empty contact too, in step with the rows below it.
    if (f.telephone || f.email || f.adresse) {
        auto* rule = new QWidget(card);
        rule->setFixedHeight(1);
        rule->setAutoFillBackground(true);
        QPalette rp = rule->palette();
        rp.setColor(QPalette::Window, Theme::divider);
        rule->setPalette(rp);
        l->addWidget(rule);
    }
    // A contact given empty still has its row: the record says it is there.
    if (f.telephone) l->addWidget(fdpContact(QStringLiteral("phone"), *f.telephone, QStringLiteral("contactPhone")));
    if (f.email) l->addWidget(fdpContact(QStringLiteral("email"), *f.email, QStringLiteral("contactEmail")));
    if (f.adresse) l->addWidget(fdpContact(QStringLiteral("place"), *f.adresse, QStringLiteral("contactAddress")));
    return card;
}

QWidget* FournisseurDetailPage::quickActions() {
    QVBoxLayout* l = nullptr;
    Card* card = fdpCard(&l, QStringLiteral("quickActions"));
    l->addWidget(HeadingKit::label(fdpText("action"), CheckoutUiTheme::title(15), card));
    // Follows the same condition as the bar button, so no layout offers a delivery form that
    // cannot open.
    if (ports_.livraisonForm) {
        auto* delivery = PrimaryButton::make(fdpText("new_supplier_delivery"), [this] { showLivraisonForm(); });
        delivery->setObjectName(QStringLiteral("actionNewDelivery"));
        l->addWidget(delivery);
    }
    auto* pay = new QPushButton(fdpText("supplier_payment"));
    pay->setObjectName(QStringLiteral("actionPayment"));
    Theme::setLook(pay, "secondary");
    connect(pay, &QPushButton::clicked, this, [this] { showPaiementForm(); });
    l->addWidget(pay);
    return card;
}

// Builds the first tab's content for the current layout, reading compact_. A wide window gets only
// a hint, as the sidebar already shows the details; a compact one gets the contacts and a holder
// for the figures.
QWidget* FournisseurDetailPage::summaryTab() {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("summaryTab"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::setLook(scroll, "clear");
    QWidget* rows = fdpHolder(QStringLiteral("summaryRows"));
    rows->layout()->setContentsMargins(12, 12, 12, 12);
    if (!compact_) {
        // The sidebar carries the details on a wide window.
        auto* hint = HeadingKit::label(fdpText("supplier_profile_sidebar_hint"), CheckoutUiTheme::subtitle(14), rows);
        hint->setObjectName(QStringLiteral("summaryHint"));
        hint->setAlignment(Qt::AlignCenter);
        hint->setWordWrap(true);
        rows->layout()->addWidget(hint);
        scroll->setWidget(rows);
        return scroll;
    }
    const Fournisseur& f = state_->fournisseur();
    if (f.telephone) rows->layout()->addWidget(fdpFigure(fdpText("phone"), *f.telephone, false, QStringLiteral("summaryPhone")));
    if (f.email) rows->layout()->addWidget(fdpFigure(fdpText("email"), *f.email, false, QStringLiteral("summaryEmail")));
    if (f.adresse) rows->layout()->addWidget(fdpFigure(fdpText("address"), *f.adresse, false, QStringLiteral("summaryAddress")));
    QWidget* figures = fdpHolder(QStringLiteral("summaryFigures"));
    // Registered in the compact layout alone; in the wide one the figures go to the sidebar's
    // holder.
    refills_ << figures;
    rows->layout()->addWidget(figures);
    static_cast<QVBoxLayout*>(rows->layout())->addStretch(1);
    scroll->setWidget(rows);
    return scroll;
}

// Refreshes everything that depends on the state: currency, balance cards, figures and tabs. It
// hides QWidget::update(), so calling it on this class refills the page instead of scheduling a
// repaint. The state may signal before the first resize has built anything, hence the early
// return.
void FournisseurDetailPage::update() {
    if (!built_) return;
    deviseButton_->setText(state_->deviseAffichage());
    const std::optional<FournisseurSolde>& solde = state_->solde();
    const qint64 du = solde ? solde->montantDu : 0;
    // An unknown balance counts as 0 and so as paid, as does a negative one. With 2500 owed and
    // the right to modify, the pay button shows; with 0, or before the balance is loaded, it stays
    // hidden.
    const bool paid = du < 1;
    const bool mayPay = !paid && state_->peutModifier();
    for (const QPointer<QWidget>& holder : refills_) {
        // The holders are guarded pointers, so one deleted meanwhile is skipped.
        if (!holder) continue;
        // Emptied first, or each change would stack another card under the last.
        clearLayout(holder->layout());
        auto* l = static_cast<QVBoxLayout*>(holder->layout());
        const QString name = holder->objectName();
        if (name == QLatin1String("soldeCompact") || name == QLatin1String("soldeDesktop")) {
            // The directory's balance card, with the pay button for those who may pay.
            auto* card = new FournisseurSoldeCard(name == QLatin1String("soldeDesktop"), [this] { showPaiementForm(); });
            card->setObjectName(QStringLiteral("soldeCard"));
            card->setSolde(solde, state_->money(du));
            card->payButton()->setVisible(mayPay);
            l->addWidget(card);
        } else if (name == QLatin1String("statsGrid") || name == QLatin1String("summaryFigures")) {
            // The holder has been cleared already, so it stays empty until there is a balance to
            // show, rather than showing zeros.
            if (!solde) continue;
            QWidget* box = holder;
            if (name == QLatin1String("statsGrid")) {
                QVBoxLayout* gl = nullptr;
                Card* card = fdpCard(&gl, QStringLiteral("statsCard"));
                gl->addWidget(HeadingKit::label(fdpText("summary"), CheckoutUiTheme::title(15), card));
                l->addWidget(card);
                // From here the figures go into the card's layout; in the compact summary they go
                // straight into the holder.
                l = gl;
                box = card;
            }
            Q_UNUSED(box);
            l->addWidget(fdpFigure(fdpText("total_purchases"), state_->money(solde->totalAchats), false, QStringLiteral("figureAchats")));
            l->addWidget(fdpFigure(fdpText("total_paid_supplier"), state_->money(solde->totalPaye), false, QStringLiteral("figurePaye")));
            l->addWidget(fdpFigure(fdpText("supplier_amount_owed"), state_->money(solde->montantDu), solde->montantDu > 0, QStringLiteral("figureDu")));
        }
    }
    if (tabs_) tabs_->refresh();
}

void FournisseurDetailPage::showLivraisonForm() {
    if (!ports_.livraisonForm || !state_->peutModifier()) return;
    // The coroutine lambda captures nothing and takes all it needs as parameters. Parameters are
    // kept in the coroutine's own frame, whereas captures would die with the temporary lambda at
    // the first suspension.
    runInBackground([](QPointer<FournisseurDetailPage> self, QCoro::Task<std::optional<QString>> asking) -> QCoro::Task<void> {
        const std::optional<QString> created = co_await asking;
        // The page may have been closed while the form was open, so the guarded pointer is tested
        // before the state is touched. No returned value means nothing was created, and no refresh
        // is needed.
        if (!self || !created) co_return;
        auto refreshing = self->state_->refreshAfterDataChange(true, true);
        co_await refreshing;
    }(QPointer<FournisseurDetailPage>(this), ports_.livraisonForm(window(), state_->boutique(), state_->fournisseur())));
}

// Opens the payment form for the supplier as a whole, or for one document when given. A document
// with 1500 left to pay passes its id, type and number, and 1500 as montantMax; without one those
// four stay unset.
void FournisseurDetailPage::showPaiementForm(std::optional<FDD::DocumentLivraison> document) {
    if (!state_->peutModifier()) return;
    FournisseurPaiementScreen::Args args{state_->boutique(), state_->fournisseur(), std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    if (document) {
        args.documentId = document->id();
        // A document holds either a delivery or, failing that, an order, and the stored type name
        // follows from that test.
        args.documentType = document->livraison ? TraceFournisseurKeys::typeLivraison : TraceFournisseurKeys::typeBonCommande;
        args.documentNumero = document->numero();
        args.montantMax = document->montantRestant();
    }
    runInBackground([](QPointer<FournisseurDetailPage> self, QCoro::Task<std::optional<bool>> asking) -> QCoro::Task<void> {
        const std::optional<bool> saved = co_await asking;
        // Both no answer and an answer of false leave the data as it is; only true leads to a
        // refresh.
        if (!self || !saved || !*saved) co_return;
        auto refreshing = self->state_->refreshAfterDataChange(true, true);
        co_await refreshing;
    }(QPointer<FournisseurDetailPage>(this), nav_.open<FournisseurPaiementScreen>(args)));
}

// Opens the compact layout's sheet of actions and returns it, or null when the user may not
// modify.
BottomSheet* FournisseurDetailPage::showActionMenu() {
    if (!state_->peutModifier()) return nullptr;
    auto* sheet = new BottomSheet(this, 0.5, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("actionsSheet"));
    QVBoxLayout* l = sheet->panelLayout();
    l->addWidget(HeadingKit::sheetHandle());
    // The tap handlers outlive this call, and the sheet may be gone by the time one runs, so they
    // hold a guarded pointer to it.
    QPointer<BottomSheet> self(sheet);
    struct Entry {
        const char* title;
        const char* subtitle;
        const char* icon;
        bool livraison;
    };
    for (const Entry& e : {Entry{"new_supplier_delivery", "register_delivery_without_po", "local_shipping", true},
                           Entry{"supplier_payment", "record_supplier_payment", "payments", false}}) {
        if (e.livraison && !ports_.livraisonForm) continue;
        QVBoxLayout* el = nullptr;
        Card* entry = fdpCard(&el, e.livraison ? QStringLiteral("entryNewDelivery") : QStringLiteral("entryPayment"));
        entry->setTappable(true);
        auto* row = new QHBoxLayout;
        row->addWidget(Icons::label(QString::fromLatin1(e.icon), Theme::brand, 26, entry));
        auto* texts = new QVBoxLayout;
        texts->addWidget(HeadingKit::label(fdpText(e.title), CheckoutUiTheme::title(15), entry));
        auto* sub = HeadingKit::label(fdpText(e.subtitle), CheckoutUiTheme::subtitle(13), entry);
        sub->setWordWrap(true);
        texts->addWidget(sub);
        row->addLayout(texts, 1);
        el->addLayout(row);
        // Copied out because the entries exist only during the loop, while the handler runs later.
        const bool livraison = e.livraison;
        connect(entry, &Card::tapped, this, [this, self, livraison] {
            // The sheet goes first; the form then opens over the page.
            if (self) self->close();
            livraison ? showLivraisonForm() : showPaiementForm();
        });
        auto* wrap = new QWidget;
        auto* wl = new QVBoxLayout(wrap);
        wl->setContentsMargins(12, 0, 12, 0);
        wl->addWidget(entry);
        l->addWidget(wrap);
    }
    l->addSpacing(12);
    sheet->open();
    return sheet;
}

void FournisseurDetailPage::chooseDevise() {
    if (!ports_.choisirDevise) return;
    runInBackground([](QPointer<FournisseurDetailPage> self, QCoro::Task<std::optional<QString>> asking) -> QCoro::Task<void> {
        const std::optional<QString> code = co_await asking;
        // A chooser closed without a choice gives no code, and the display currency stays
        // unchanged.
        if (self && code) self->state_->setDeviseAffichage(*code);
    }(QPointer<FournisseurDetailPage>(this), ports_.choisirDevise(window(), state_->boutique(), state_->deviseAffichage())));
}

// Asks first and deletes only on confirmation. The delivery is copied into the handler, since the
// caller's reference need not last until the user answers.
void FournisseurDetailPage::confirmDeleteLivraison(const LivraisonFournisseur& livraison) {
    MessageBox::confirm(
        fdpText("confirm_delete_delivery").replace(QStringLiteral("{numero}"), livraison.numero),
        [this, livraison] {
            ModalOverlay::closeTop(QVariant(), window());
            // The small wrapper awaits the deletion and drops its bool, turning it into the kind
            // of task that is run in the background.
            runInBackground([](QCoro::Task<bool> t) -> QCoro::Task<void> { co_await t; }(state_->supprimerLivraison(livraison)));
        },
        fdpText("delete_delivery"), {}, window());
}

// Takes the stored entry itself, not an id, and hands a copy of it to the state once confirmed;
// the amount is read from it only to word the question.
void FournisseurDetailPage::confirmDeletePaiement(const docdb::Map& entry) {
    const QString amount = state_->money(records::wholeNumber(entry.value(FournisseurPaiementEntryKeys::montant)));
    MessageBox::confirm(
        fdpText("confirm_delete_supplier_payment").replace(QStringLiteral("{amount}"), amount),
        [this, entry] {
            ModalOverlay::closeTop(QVariant(), window());
            runInBackground([](QCoro::Task<bool> t) -> QCoro::Task<void> { co_await t; }(state_->supprimerPaiement(entry)));
        },
        fdpText("delete_payment"), {}, window());
}

void FournisseurDetailPage::confirmDeleteRecu(const FDD::RecuItem& item) {
    MessageBox::confirm(
        fdpText("confirm_delete_receipt").replace(QStringLiteral("{name}"), item.nom),
        [this, item] {
            // The dialog is closed before the deletion starts, so anything the state shows while
            // working is not stacked on top of it.
            ModalOverlay::closeTop(QVariant(), window());
            runInBackground([](QCoro::Task<bool> t) -> QCoro::Task<void> { co_await t; }(state_->supprimerRecu(item)));
        },
        fdpText("delete_receipt"), {}, window());
}

void FournisseurDetailPage::uploadRecu(const LivraisonFournisseur& livraison) {
    if (!ports_.envoyerRecus) return;
    // The uploader may run after the page or its window has gone, so it holds a guarded window
    // pointer and its own copy of the port, and never touches the page.
    QPointer<QWidget> host(window());
    auto envoyer = ports_.envoyerRecus;
    FournisseurDetailState::RecuUploader uploader = [host, envoyer](QString boutiqueId, QString livraisonId, std::function<void()> picked) {
        return envoyer(host, std::move(boutiqueId), std::move(livraisonId), std::move(picked));
    };
    runInBackground(state_->ajouterRecus(livraison, uploader), logBackgroundFailure(QStringLiteral("supplier receipts")));
}

void FournisseurDetailPage::viewDocument(const QString& nom, const QString& url) {
    // Without a viewer port a tap on a receipt does nothing.
    if (!ports_.voirRecu) return;
    runInBackground(ports_.voirRecu(window(), nom, url), logBackgroundFailure(QStringLiteral("supplier receipt view")));
}

// Registers how the page is made from its route arguments. Sources and ports are copied into the
// factory, but the toast centre is held by reference and must outlive the registration. Each page
// is returned without a parent, so the caller has to take it over.
void registerFournisseurDetailPage(SupplierSources sources, ToastCenter& toasts, FournisseurDetailPorts ports) {
    RoutePages<FournisseurDetailArgs>::add([sources, &toasts, ports](const FournisseurDetailArgs& args, Navigator& nav) -> QWidget* {
        return new FournisseurDetailPage(sources, toasts, ports, args, nav);
    });
}
