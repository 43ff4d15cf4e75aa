/*
 * Builds the form that records a supplier payment on one purchase order, and registers it as the
 * page of the payment screen. The constructor creates each part once, empty or hidden where it
 * depends on the order; refresh then fills and shows them from the state and runs again at every
 * change. What the user enters goes to the state's form, and save sends it from there in the
 * background. The saved and close callbacks come from the registration, which links them to the
 * navigator.
 */
#include "purchase_orders/ui/bon_commande_paiement_form.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "purchase_orders/bon_commande_paiement_state.h"
#include "suppliers/ui/paiement_form_frame.h"
#include "suppliers/ui/paiement_saisie_fields.h"
#include "ui/checkout_ui_theme.h"
#include "ui/clear_layout.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The label has no parent yet; the layout it is added to gives it one. Wrapping is on by default,
// so a caller that needs a single line has to turn it off.
QLabel* bcpfText(const QString& text, int size, int weight, Theme::Tone tone) {
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    Theme::setText(l, size, weight, tone);
    return l;
}

// A card of the form: white, or tinted with the info colour for the new payment.
Card* bcpfCard(const QString& name, bool tinted = false) {
    // The tint is a copy of the theme colour at 6 percent opacity, so the theme's own colour stays
    // as it is.
    Card* c = CheckoutUiTheme::card();
    c->setObjectName(name);
    if (tinted) {
        QColor fill = Theme::info;
        fill.setAlphaF(0.06);
        c->setFill(fill);
    }
    return c;
}

}  // namespace

BonCommandePaiementForm::BonCommandePaiementForm(SupplierSources sources, InternetProbe& probe, ToastCenter& toasts,
                                                 BonCommandePaiementScreen::Args args, bool mobile, std::function<void()> onSaved,
                                                 std::function<void()> onClose, QWidget* parent)
    : QWidget(parent),
      state_(new BonCommandePaiementState(sources, probe, std::move(args), this)),
      toasts_(toasts),
      onSaved_(std::move(onSaved)),
      onClose_(std::move(onClose)) {
    setObjectName(QStringLiteral("bonCommandePaiementForm"));
    const auto& sp = Theme::tokens().spacing;
    const auto& type = Theme::tokens().type;
    PaiementFormFrame frame(this, mobile);
    // Comes before the widgets because the order's label and the supplier's name are read once,
    // just below, and are not refreshed later. The change signal is not connected yet; the refresh
    // at the end of the constructor picks up whatever this call altered.
    state_->open();

    QWidget* header = HeadingKit::sheetHeader(QStringLiteral("payments"), state_->bonLabel(), T("po_supplier_payment"),
                                              [this] { onClose_(); });
    header->setObjectName(QStringLiteral("paymentHeader"));
    frame.column->addWidget(header);
    QVBoxLayout* body = frame.scrollBody();

    Card* summary = bcpfCard(QStringLiteral("paymentSummary"));
    auto* sv = new QVBoxLayout(summary);
    sv->setContentsMargins(Card::shadowMargins() + QMargins(sp.xxl, sp.l, sp.xxl, sp.l));
    sv->setSpacing(sp.m);
    // Captures by reference and is used inside the constructor alone, so it must not be stored in
    // a callback.
    auto row = [&](const QString& label, QLabel* value) {
        auto* h = new QHBoxLayout;
        h->addWidget(bcpfText(label, type.body, 500, Theme::Tone::slate), 1);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        h->addWidget(value);
        sv->addLayout(h);
    };
    row(T("po_supplier"), bcpfText(state_->fournisseurNom(), type.body, 700, Theme::Tone::ink));
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    sv->addWidget(divider);
    // The three amounts start empty and are kept as members because refresh writes them. The
    // supplier's label above needs no member, since it does not change.
    total_ = bcpfText({}, type.body, 600, Theme::Tone::ink);
    total_->setObjectName(QStringLiteral("orderTotal"));
    paid_ = bcpfText({}, type.body, 600, Theme::Tone::success);
    paid_->setObjectName(QStringLiteral("orderPaid"));
    rest_ = bcpfText({}, type.large, 700, Theme::Tone::orange);
    rest_->setObjectName(QStringLiteral("orderRemaining"));
    row(T("po_order_total"), total_);
    row(T("po_already_paid"), paid_);
    row(T("remaining_to_pay"), rest_);
    body->addWidget(summary);

    // Heading and rows share one container, so hiding it for an order without payments removes the
    // heading too. Rows sit in a layout of their own, which lets fillHistory clear them and keep
    // the heading.
    history_ = new QWidget;
    history_->setObjectName(QStringLiteral("paymentHistory"));
    auto* hv = new QVBoxLayout(history_);
    hv->setContentsMargins(0, 0, 0, 0);
    hv->setSpacing(sp.s);
    hv->addWidget(CheckoutUiTheme::sheetSectionTitle(T("payment_history")));
    historyRows_ = new QVBoxLayout;
    historyRows_->setSpacing(sp.s);
    hv->addLayout(historyRows_);
    body->addWidget(history_);

    banner_ = PaiementFormFrame::fullyPaidBanner(T("po_payment_complete"), T("po_fully_paid"));
    body->addWidget(banner_);

    // Made before fields_, which takes this box in its constructor and places it among its own
    // inputs.
    methodes_ = new QComboBox;
    methodes_->setObjectName(QStringLiteral("methodChoice"));
    methodes_->setPlaceholderText(T("po_choose_method"));
    // The stored name is the item's data, its text in the screen's language.
    for (const QString& m : BonCommandePaiementState::methodes()) methodes_->addItem(BonCommandePaiementState::methodeLabel(m), m);
    methodes_->setCurrentIndex(-1);
    // activated reports the user's choice alone. refresh moves the box with setCurrentIndex, which
    // does not come back here as a new choice.
    connect(methodes_, &QComboBox::activated, this, [this](int i) { state_->choisirMethode(methodes_->itemData(i).toString()); });

    entry_ = new QWidget;
    entry_->setObjectName(QStringLiteral("newPayment"));
    auto* ev = new QVBoxLayout(entry_);
    ev->setContentsMargins(0, 0, 0, 0);
    ev->setSpacing(sp.s);
    ev->addWidget(CheckoutUiTheme::sheetSectionTitle(T("po_new_payment")));
    Card* entryCard = bcpfCard(QStringLiteral("newPaymentCard"), true);
    auto* cv = new QVBoxLayout(entryCard);
    cv->setContentsMargins(Card::shadowMargins() + QMargins(sp.l, sp.l, sp.l, sp.l));
    // The labels are matched by position, so their order must stay that of the constructor's
    // parameter. The fields work directly on the state's form, which is why save has nothing to
    // collect from them.
    fields_ = new PaiementSaisieFields(state_->form(),
                                       {T("po_amount_required"), T("po_payment_amount"), T("po_pay_balance"),
                                        T("po_method_required"), T("po_reference_optional"),
                                        T("po_note_optional")},
                                       mobile, methodes_);
    cv->addWidget(fields_);
    ev->addWidget(entryCard);
    body->addWidget(entry_);
    body->addStretch(1);

    // Two bars are placed at the bottom, outside the scrolling part, and refresh shows exactly
    // one: cancel and save while a payment can be entered, otherwise a single close button.
    entryActions_ = CheckoutUiTheme::sheetActions(T("cancel"), [this] { onClose_(); }, [this] { save(); },
                                                  T("po_save_payment"), {.compact = mobile});
    closeBar_ = PaiementFormFrame::closeBar(T("close"), [this] { onClose_(); }, mobile);
    frame.column->addWidget(entryActions_);
    frame.column->addWidget(closeBar_);

    connect(state_, &BonCommandePaiementState::changed, this, &BonCommandePaiementForm::refresh);
    connect(state_, &BonCommandePaiementState::waiting, this, [](bool shown) { MakeForm::waitWidget(shown); });
    // Gives the empty widgets their first contents and decides which parts are visible. It has to
    // come last, as it touches nearly every member set above.
    refresh();
}

// A form destroyed during a save can no longer receive the signal that ends the waiting display,
// so it is taken down here. state_ can still be asked because a widget's children are deleted
// after this body has run.
BonCommandePaiementForm::~BonCommandePaiementForm() {
    if (state_->saving()) MakeForm::waitWidget(false);
}

// Throws away the old rows and builds one card per payment. With no payment the whole section is
// hidden.
void BonCommandePaiementForm::fillHistory() {
    const auto& sp = Theme::tokens().spacing;
    const auto& type = Theme::tokens().type;
    clearLayout(historyRows_);
    const std::vector<BonCommandePaiementState::LigneHistorique> lines = state_->historique();
    history_->setVisible(!lines.empty());
    for (const BonCommandePaiementState::LigneHistorique& line : lines) {
        Card* card = bcpfCard(QStringLiteral("historyEntry"));
        auto* h = new QHBoxLayout(card);
        h->setContentsMargins(Card::shadowMargins() + QMargins(sp.l, sp.base, sp.l, sp.base));
        h->setSpacing(sp.l);
        h->addWidget(Icons::label(QStringLiteral("check_circle"), Theme::successGreen, 24), 0, Qt::AlignTop);
        auto* v = new QVBoxLayout;
        v->setSpacing(sp.xxs);
        auto* top = new QHBoxLayout;
        top->addWidget(bcpfText(line.montant, type.body, 700, Theme::Tone::ink));
        QLabel* methode = bcpfText(BonCommandePaiementState::methodeLabel(line.methode), type.caption, 600, Theme::Tone::info);
        // The method shares its line with the amount and a stretch, where a wrapping label could
        // be squeezed into several lines.
        methode->setWordWrap(false);
        top->addWidget(methode);
        top->addStretch(1);
        v->addLayout(top);
        // Optional details add a line just when present, so a payment with a date and nothing else
        // gets one line under its amount.
        for (const std::optional<QString>& extra : {line.payeEn, line.date})
            if (extra) v->addWidget(bcpfText(*extra, type.caption, 500, Theme::Tone::slate));
        if (line.reference) v->addWidget(bcpfText(T("po_reference_short") + QStringLiteral(": ") + *line.reference, type.caption, 500, Theme::Tone::slate));
        if (line.note) v->addWidget(bcpfText(*line.note, type.caption, 500, Theme::Tone::muted));
        h->addLayout(v, 1);
        historyRows_->addWidget(card);
    }
}

// Brings the widgets in line with the state and can be repeated freely.
void BonCommandePaiementForm::refresh() {
    total_->setText(state_->totalText());
    paid_->setText(state_->dejaPayeText());
    rest_->setText(state_->resteText());
    // Sets the look of the amount, not its words: green once the order is fully paid, orange while
    // something remains.
    Theme::setText(rest_, Theme::tokens().type.large, 700, state_->fullyPaid() ? Theme::Tone::success : Theme::Tone::orange);
    // The history follows the order alone: rebuilt when a fresh read brought other entries.
    if (!historyFilled_ || state_->order().paiements != historyOf_) {
        historyOf_ = state_->order().paiements;
        historyFilled_ = true;
        fillHistory();
    }
    const bool entry = state_->showsEntry();
    banner_->setVisible(state_->fullyPaid());
    // Without the entry part there is nothing to save: closing is all that is left.
    closeBar_->setVisible(!entry);
    entry_->setVisible(entry);
    entryActions_->setVisible(entry);
    const std::optional<QString>& m = state_->form().methode();
    // findData gives -1 for a name that is not in the box, the same as for no method, and both
    // show the placeholder. The search is by stored name, so it works in any language.
    const int at = m ? methodes_->findData(*m) : -1;
    if (methodes_->currentIndex() != at) methodes_->setCurrentIndex(at);
}

// The lambda captures nothing and takes the form as a parameter, because the parameter lives in
// the coroutine's frame while the lambda ends with this method. The form may be closed while the
// save is under way; the QPointer is then null and neither message nor callback follows.
void BonCommandePaiementForm::save() {
    auto run = [](QPointer<BonCommandePaiementForm> self) -> QCoro::Task<void> {
        QCoro::Task<PaiementFormIssue> saving = self->state_->save();
        const PaiementFormIssue issue = co_await saving;
        if (!self) co_return;
        PaiementFormFrame::show(issue, self->toasts_, self->window(), self->onSaved_, self->onClose_);
    };
    runInBackground(run(QPointer<BonCommandePaiementForm>(this)), logBackgroundFailure(QStringLiteral("bon_commande_paiement.save")));
}

// The factory copies sources but keeps references to the probe and the toasts, so both must
// outlive the registration.
void registerBonCommandePaiementScreen(SupplierSources sources, InternetProbe& probe, ToastCenter& toasts) {
    ScreenPages<BonCommandePaiementScreen>::add(
        [sources, &probe, &toasts](const BonCommandePaiementScreen::Args& args, Navigator& nav,
                                   ScreenPages<BonCommandePaiementScreen>::Answer answer) -> QWidget* {
            // The layout is chosen when the form opens and stays for its lifetime. A successful
            // save answers true, which makes the order list reload, whereas closing just goes
            // back. answer is copied because the callback runs long after the factory has
            // returned.
            return new BonCommandePaiementForm(sources, probe, toasts, args, PaiementFormFrame::mobileLayout(),
                                               [answer] { answer(true); }, [&nav] { nav.back(); });
        });
}
