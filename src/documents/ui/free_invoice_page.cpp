/*
 * Builds the editor page for a free invoice and keeps its widgets in step with a state object that
 * holds the data. Input goes from a widget to the state, and the state's change signal brings back
 * a refresh that writes every value to the widgets again. The sections are built once and moved
 * between a two-column and a one-column arrangement as the width changes. Saving runs in the
 * background and uses the page itself for its confirmations and its wait display.
 */
#include "documents/ui/free_invoice_page.h"

#include "cash/cash_guard.h"

#include "catalogue/produit_image_loader.h"
#include "documents/ui/free_invoice_sheets.h"
#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "foundation/percent_text.h"
#include "orders/ui/order_dialogs.h"
#include "orders/ui/user_search_field.h"
#include "ui/clear_layout.h"
#include "ui/checkout_ui_theme.h"
#include "ui/date_fields.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Plain text format is set because many of these labels show what users typed: a product named
// "<b>A</b>" appears as written instead of being rendered. The label has no parent until a layout
// takes it.
QLabel* text(const QString& t, int size, int weight, Theme::Tone tone, const QString& name = {}) {
    auto* l = new QLabel(t);
    l->setTextFormat(Qt::PlainText);
    Theme::setText(l, size, weight, tone);
    if (!name.isEmpty()) l->setObjectName(name);
    return l;
}

// No signal is connected here, so a caller can fill the field first and connect afterwards without
// its own text being reported as an edit.
QLineEdit* field(const QString& name, const QString& placeholder) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setPlaceholderText(placeholder);
    Theme::setLook(e, "formField");
    return e;
}

QPushButton* button(const QString& label, const QString& name, bool filled) {
    auto* b = new QPushButton(label);
    b->setObjectName(name);
    b->setMinimumHeight(44);
    b->setCursor(Qt::PointingHandCursor);
    Theme::setLook(b, filled ? "solid rounder" : "still rounder light");
    Theme::setTone(b, filled ? Theme::Tone::brand : Theme::Tone::slate);
    return b;
}

QPushButton* chip(const QString& label, const QString& name, const QString& icon) {
    auto* b = new QPushButton(Icons::icon(icon, Theme::brand, 18), label);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    Theme::setLook(b, "pale roundest chipPad subText");
    Theme::setTone(b, Theme::Tone::brand);
    return b;
}

// The layout for the section's content is handed back through the reference, already holding the
// header, so callers only append. The card's shadow margins are added to the padding because the
// shadow is drawn inside the widget's own area.
Card* section(const QString& icon, const QString& title, QVBoxLayout*& body) {
    auto* card = new Card;
    auto* l = new QVBoxLayout(card);
    l->setContentsMargins(Card::shadowMargins() + QMargins(14, 12, 14, 14));
    l->setSpacing(10);
    l->addWidget(CheckoutUiTheme::sectionHeader(icon, title));
    body = l;
    return card;
}

}  // namespace

// The state is created from the writer already stored in the page, not from the parameter, which
// has been moved from by then. The writer therefore has to be initialised before the state. The
// state is a child of the page and goes with it.
FreeInvoicePage::FreeInvoicePage(FreeInvoiceArgs args, Navigator& nav, SaleWrite writer, CashGuard& guard, ProduitImageLoader& images,
                                 ToastCenter& toasts, CountryDetector& country, QWidget* parent)
    : QWidget(parent), nav_(nav), writer_(std::move(writer)), guard_(guard), images_(images), toasts_(toasts), country_(country),
      state_(new FreeInvoiceState(std::move(args), writer_.db(), writer_.clock(), writer_.guard(), this)) {
    setObjectName(QStringLiteral("freeInvoicePage"));
    setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(this, "page");
    // The four sections and both bars are made without a parent and without a place on the page.
    // They get both from the arranging step, which is why they have to exist before it runs.
    totals_ = buildTotals();
    client_ = buildClient();
    payment_ = buildPayment();
    lines_ = buildLines();

    const bool edit = state_->editing();
    // The wide footer: both totals and the two buttons under the lines.
    wideFooter_ = new QWidget;
    wideFooter_->setObjectName(QStringLiteral("wideFooter"));
    auto* f = new QHBoxLayout(wideFooter_);
    f->setContentsMargins(8, 8, 8, 8);
    auto* sums = new QVBoxLayout;
    totalHt_ = text(QString(), Theme::tokens().type.body, 600, Theme::Tone::slate, QStringLiteral("totalHt"));
    footerTtc_ = text(QString(), Theme::tokens().type.lead, 800, Theme::Tone::ink, QStringLiteral("footerTtc"));
    sums->addWidget(totalHt_);
    sums->addWidget(footerTtc_);
    f->addLayout(sums, 1);
    QPushButton* cancelWide = button(T(QStringLiteral("cancel")), QStringLiteral("cancelWide"), false);
    QPushButton* saveWide = button(T(edit ? QStringLiteral("edit_invoice") : QStringLiteral("save_invoice")), QStringLiteral("saveWide"), true);
    f->addWidget(cancelWide);
    f->addWidget(saveWide);

    narrowBar_ = new QWidget;
    narrowBar_->setObjectName(QStringLiteral("narrowBar"));
    narrowBar_->setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(narrowBar_, "footerBar");
    auto* nb = new QHBoxLayout(narrowBar_);
    nb->setContentsMargins(12, 8, 12, 8);
    QPushButton* cancelNarrow = button(T(QStringLiteral("cancel")), QStringLiteral("cancelNarrow"), false);
    QPushButton* saveNarrow = button(T(edit ? QStringLiteral("edit") : QStringLiteral("save")), QStringLiteral("saveNarrow"), true);
    nb->addWidget(cancelNarrow, 1);
    nb->addWidget(saveNarrow, 2);

    // Each arrangement has its own pair of buttons, and both pairs run the same two actions; only
    // one pair is visible at a time.
    for (QPushButton* b : {cancelWide, cancelNarrow}) connect(b, &QPushButton::clicked, this, [this] { nav_.back(); });
    for (QPushButton* b : {saveWide, saveNarrow}) connect(b, &QPushButton::clicked, this, [this] { startSave(); });

    // The connection is made before loading starts, so what the load changes in the state reaches
    // the widgets.
    connect(state_, &FreeInvoiceState::changed, this, [this] { refresh(); });
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // The subtitle is added before the first arrangement. Later arrangements append to this root
    // layout, which keeps the subtitle on top.
    if (const auto sub = state_->pageSubtitle()) {
        QLabel* s = text(*sub, Theme::tokens().type.small, 500, Theme::Tone::slate, QStringLiteral("pageSubtitle"));
        Theme::setLook(s, "topInset");
        root->addWidget(s);
    }
    // The root layout must be set by now, since arranging fetches it from the page. The refresh
    // then shows the initial values without waiting for the load, whose failure is only logged.
    arrange();
    refresh();
    runInBackground(state_->load(), logBackgroundFailure(QStringLiteral("freeInvoice.load")));
}

FreeInvoicePage::~FreeInvoicePage() = default;

QCoro::Task<bool> FreeInvoicePage::guardSale(Boutique shop) { return guard_.guardSale(std::move(shop), false); }

// The labels start empty and are filled by each refresh. The card keeps pointers to them, so they
// are not looked up again.
QWidget* FreeInvoicePage::buildTotals() {
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("totalsCard"));
    card->setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(card, "gradientHero");
    auto* l = new QHBoxLayout(card);
    l->setContentsMargins(18, 16, 18, 16);
    auto* col = new QVBoxLayout;
    QLabel* ttc = text(QStringLiteral("Total TTC"), Theme::tokens().type.small, 600, Theme::Tone::none);
    Theme::setTextColor(ttc, Theme::alpha(Theme::onBrand, 0.85));
    col->addWidget(ttc);
    totalTtc_ = text(QString(), Theme::tokens().type.total, 800, Theme::Tone::onBrand, QStringLiteral("totalTtc"));
    paidLine_ = text(QString(), Theme::tokens().type.small, 600, Theme::Tone::none, QStringLiteral("paidLine"));
    Theme::setTextColor(paidLine_, Theme::alpha(Theme::onBrand, 0.9));
    col->addWidget(totalTtc_);
    col->addWidget(paidLine_);
    l->addLayout(col, 1);
    badge_ = new QLabel;
    badge_->setTextFormat(Qt::PlainText);
    badge_->setObjectName(QStringLiteral("linesBadge"));
    Theme::setLook(badge_, "lightCount");
    l->addWidget(badge_, 0, Qt::AlignTop);
    return card;
}

QWidget* FreeInvoicePage::buildClient() {
    QVBoxLayout* l = nullptr;
    Card* card = section(QStringLiteral("person"), T(QStringLiteral("free_invoice_section_client")), l);
    card->setObjectName(QStringLiteral("clientSection"));
    // A customer added from a cargo shop's editor has no recipient part.
    clientField_ = new UserSearchField(writer_.session(), state_->boutique(), writer_.db(), writer_.guard(), !state_->isCargo(), toasts_, country_);
    clientField_->setObjectName(QStringLiteral("clientField"));
    // The text is set before the signal is connected, so filling in the existing customer does not
    // count as choosing one.
    clientField_->setText(state_->clientText());
    connect(clientField_, &UserSearchField::clientChanged, this,
            [this](const std::optional<Customer>& c) { state_->setClient(c, clientField_->text()); });
    l->addWidget(clientField_);

    sms_switch_ = new QCheckBox(T(QStringLiteral("send_sms")));
    sms_switch_->setObjectName(QStringLiteral("smsSwitch"));
    Theme::setLook(sms_switch_, "formSwitch");
    smsHint_ = text(QString(), Theme::tokens().type.caption, 400, Theme::Tone::slate, QStringLiteral("smsHint"));
    connect(sms_switch_, &QCheckBox::toggled, this, [this](bool on) { state_->setSendSms(on); });
    l->addWidget(sms_switch_);
    l->addWidget(smsHint_);

    // The reference field is created only when the state asks for one, so the pointer must be
    // tested wherever it is used. It starts empty here and gets its text from the refresh.
    if (state_->showsReference()) {
        reference_ = field(QStringLiteral("numero_commande"), QStringLiteral("Référence (optionnel)"));
        connect(reference_, &QLineEdit::textChanged, this, [this](const QString& t) { state_->setReference(t); });
        l->addWidget(reference_);
    }
    pays_ = new QComboBox;
    pays_->setObjectName(QStringLiteral("pays_provenance"));
    Theme::setLook(pays_, "formField");
    pays_->setPlaceholderText(state_->isCargo() ? T(QStringLiteral("cargo_origin_country")) : QStringLiteral("Pays de provenance"));
    pays_->addItems(state_->paysItems());
    // A stored country that is not in the list gives -1 from the search, which leaves the box on
    // its placeholder.
    pays_->setCurrentIndex(state_->paysProvenance() ? int(pays_->findText(*state_->paysProvenance())) : -1);
    // The activated signal fires only for a choice made by the user, so index changes made in code
    // do not write back to the state.
    connect(pays_, &QComboBox::activated, this, [this](int i) { state_->setPaysProvenance(pays_->itemText(i)); });
    l->addWidget(pays_);
    if (state_->showsTrackingReference()) {
        suivi_ = field(QStringLiteral("cargo_reference_suivi"), T(QStringLiteral("cargo_tracking_ref")));
        // An existing tracking reference is filled in before connecting, so it is not sent back to
        // the state as an edit.
        suivi_->setText(state_->referenceSuivi().value_or(QString()));
        connect(suivi_, &QLineEdit::textChanged, this, [this](const QString& t) { state_->setReferenceSuivi(t); });
        l->addWidget(suivi_);
    }
    return card;
}

QWidget* FreeInvoicePage::buildPayment() {
    QVBoxLayout* l = nullptr;
    Card* card = section(QStringLiteral("payments"), T(QStringLiteral("free_invoice_section_payment")), l);
    card->setObjectName(QStringLiteral("paymentSection"));
    dateTile_ = new QPushButton;
    dateTile_->setObjectName(QStringLiteral("dateTile"));
    dateTile_->setCursor(Qt::PointingHandCursor);
    dateTile_->setMinimumHeight(52);
    Theme::setLook(dateTile_, "pale edged leftText chipPad inline light");
    connect(dateTile_, &QPushButton::clicked, this, [this] {
        // Today comes from the state's clock rather than the system's and is the last day the
        // calendar offers, so an invoice cannot be dated ahead.
        const QDate today = state_->now().date();
        auto* dialog = new CalendarDialog(state_->dateCommande().date(), false, DateBounds::first, today, this);
        QPointer<FreeInvoicePage> self(this);
        // The callback holds a guarded pointer because the pick arrives later, when the page may
        // be gone. A value that is not a date is ignored.
        dialog->onPicked([self](const QVariant& v) {
            if (!self || !v.canConvert<QDate>()) return;
            // Only the day changes and the time of day is kept: an order of the 5th at 14:35 moved
            // to the 3rd stays at 14:35.
            self->state_->setDateCommande(QDateTime(v.toDate(), self->state_->dateCommande().time()));
        });
        dialog->open();
    });
    l->addWidget(dateTile_);

    paid_ = new QCheckBox(T(QStringLiteral("payment")));
    paid_->setObjectName(QStringLiteral("paidSwitch"));
    Theme::setLook(paid_, "formSwitch");
    paidHint_ = text(QString(), Theme::tokens().type.caption, 400, Theme::Tone::slate, QStringLiteral("paidHint"));
    connect(paid_, &QCheckBox::toggled, this, [this](bool on) {
        // A toggle that matches the state changes nothing, so it stops here without clearing the
        // fields.
        if (on == state_->isPaid()) return;
        state_->setPaid(on);
        // Switching payment off empties both fields, and their text signals carry the empty values
        // to the state. Switching it back on therefore starts without the old amount or cheque
        // number.
        if (!on) {
            amount_->clear();
            cheque_->clear();
        }
    });
    l->addWidget(paid_);
    l->addWidget(paidHint_);

    paymentFields_ = new QWidget;
    auto* p = new QVBoxLayout(paymentFields_);
    p->setContentsMargins(0, 0, 0, 0);
    p->setSpacing(8);
    // The box is left without items here, because the payment methods are supplied by the refresh,
    // which can also replace them later.
    method_ = new QComboBox;
    method_->setObjectName(QStringLiteral("paymentMethod"));
    Theme::setLook(method_, "formField");
    method_->setPlaceholderText(T(QStringLiteral("payment_method")));
    connect(method_, &QComboBox::activated, this, [this](int i) { state_->setPaymentMethod(method_->itemText(i)); });
    cheque_ = field(QStringLiteral("chequeNumber"), T(QStringLiteral("check_number_optional")));
    cheque_->setText(state_->chequeNumber());
    connect(cheque_, &QLineEdit::textChanged, this, [this](const QString& t) { state_->setChequeNumber(t); });
    auto* amountRow = new QHBoxLayout;
    amountRow->setSpacing(6);
    amountRow->addWidget(text(state_->devise() + QLatin1Char(' '), Theme::tokens().type.body, 700, Theme::Tone::slate));
    amount_ = field(QStringLiteral("amountPaid"), T(QStringLiteral("amount_paid")));
    amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The amount goes in as the state's text, not as a formatted number, so what the user typed
    // comes back unchanged.
    amount_->setText(state_->montantPayeText());
    connect(amount_, &QLineEdit::textChanged, this, [this](const QString& t) { state_->setMontantPayeText(t); });
    amountRow->addWidget(amount_, 1);
    p->addWidget(method_);
    p->addWidget(cheque_);
    p->addLayout(amountRow);
    l->addWidget(paymentFields_);
    return card;
}

QWidget* FreeInvoicePage::buildLines() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("linesSection"));
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(4, 4, 4, 4);
    l->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->addWidget(text(T(QStringLiteral("free_invoice_section_lines")), Theme::tokens().type.lead, 800, Theme::Tone::ink), 1);
    QPushButton* manual = chip(T(QStringLiteral("manual_line")), QStringLiteral("manualLineChip"), QStringLiteral("edit_note"));
    connect(manual, &QPushButton::clicked, this, [this] { FreeInvoiceSheets::openManualLine(window(), *state_, toasts_); });
    head->addWidget(manual);
    // A cargo shop gets no product picker: its invoices take manual lines only, and the empty
    // placeholder follows the same rule.
    if (!state_->isCargo()) {
        QPushButton* product = chip(T(QStringLiteral("add_product")), QStringLiteral("addProductChip"), QStringLiteral("inventory_2"));
        connect(product, &QPushButton::clicked, this, [this] { FreeInvoiceSheets::openProductPicker(window(), *state_, writer_.db(), writer_.guard(), toasts_); });
        head->addWidget(product);
    }
    l->addLayout(head);
    // This inner layout holds the line cards alone, so a refresh can empty it without touching the
    // heading and its chips.
    lineList_ = new QVBoxLayout;
    lineList_->setSpacing(6);
    l->addLayout(lineList_);
    l->addStretch(1);
    return box;
}

QWidget* FreeInvoicePage::lineCard(int index, const FreeInvoiceLine& line) {
    auto* card = new Card;
    card->setObjectName(QStringLiteral("lineCard%1").arg(index));
    auto* l = new QHBoxLayout(card);
    l->setContentsMargins(Card::shadowMargins() + QMargins(10, 8, 10, 8));
    l->setSpacing(10);
    QLabel* lead = nullptr;
    if (images_.isPictureAddress(line.image)) {
        lead = new QLabel;
        Theme::setLook(lead, "lineNumber");
    } else {
        lead = new QLabel(QString::number(index + 1));
        lead->setTextFormat(Qt::PlainText);
        Theme::setLook(lead, "lineNumber");
        lead->setAlignment(Qt::AlignCenter);
    }
    lead->setFixedSize(48, 48);
    l->addWidget(lead, 0, Qt::AlignTop);
    auto* mid = new QVBoxLayout;
    mid->setSpacing(2);
    QLabel* name = text(line.nom, Theme::tokens().type.body, 700, Theme::Tone::ink);
    name->setWordWrap(true);
    // The height is capped at two lines of text plus 4 pixels: with a line spacing of 18 that
    // gives 40. A longer name is cut off there, so cards stay of similar height.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 4);
    mid->addWidget(name);
    auto* price = new QPushButton(state_->money(line.prixVente) + QStringLiteral(" × ") + QString::number(line.quantite) + QStringLiteral("  ✎"));
    price->setObjectName(QStringLiteral("editLine%1").arg(index));
    price->setCursor(Qt::PointingHandCursor);
    Theme::setLook(price, "borderless leftText subText light flush");
    Theme::setTone(price, Theme::Tone::slate);
    connect(price, &QPushButton::clicked, this, [this, index] { FreeInvoiceSheets::openLineEdit(window(), *state_, index, toasts_); });
    mid->addWidget(price);
    if (!line.commentaire.isEmpty()) {
        QLabel* c = text(line.commentaire, Theme::tokens().type.caption, 400, Theme::Tone::muted);
        c->setWordWrap(true);
        c->setMaximumHeight(c->fontMetrics().lineSpacing() * 2 + 4);
        mid->addWidget(c);
    }
    l->addLayout(mid, 1);
    auto* right = new QVBoxLayout;
    right->setSpacing(2);
    QLabel* amount = text(state_->money(line.montant()), Theme::tokens().type.body, 800, Theme::Tone::ink);
    amount->setAlignment(Qt::AlignRight);
    right->addWidget(amount);
    // A line without VAT shows no rate at all rather than a zero.
    if (line.tva > 0) {
        QLabel* vat = text(T(QStringLiteral("vat")) + QLatin1Char(' ') + Money::formatPercent(line.tva, 2),
                           Theme::tokens().type.caption, 400, Theme::Tone::slate, QStringLiteral("lineVat%1").arg(index));
        vat->setAlignment(Qt::AlignRight);
        right->addWidget(vat);
    }
    auto* remove = new QPushButton(Icons::icon(QStringLiteral("delete"), Theme::errorRed, 20), QString());
    remove->setObjectName(QStringLiteral("removeLine%1").arg(index));
    remove->setFlat(true);
    remove->setCursor(Qt::PointingHandCursor);
    connect(remove, &QPushButton::clicked, this, [this, index] { state_->removeLine(index); });
    right->addWidget(remove, 0, Qt::AlignRight);
    l->addLayout(right);
    return card;
}

// The whole list is rebuilt each time instead of being compared with the old one. This also renews
// the indexes held by the cards' buttons. With no lines, a placeholder takes the place of the
// cards and the function returns early.
void FreeInvoicePage::refreshLines() {
    clearLayout(lineList_);
    const auto& lignes = state_->lignes();
    if (lignes.isEmpty()) {
        auto* empty = new QWidget;
        empty->setObjectName(QStringLiteral("linesPlaceholder"));
        auto* l = new QVBoxLayout(empty);
        l->setContentsMargins(12, 28, 12, 28);
        l->setSpacing(6);
        l->addWidget(Icons::label(QStringLiteral("receipt_long"), Theme::greyLight, 44), 0, Qt::AlignHCenter);
        QLabel* t = text(T(QStringLiteral("free_invoice_no_lines")), Theme::tokens().type.control, 700, Theme::Tone::ink);
        t->setAlignment(Qt::AlignCenter);
        l->addWidget(t);
        QLabel* h = text(T(state_->isCargo() ? QStringLiteral("free_invoice_add_manual_lines") : QStringLiteral("free_invoice_add_lines_hint")),
                         Theme::tokens().type.small, 400, Theme::Tone::slate);
        h->setAlignment(Qt::AlignCenter);
        h->setWordWrap(true);
        l->addWidget(h);
        if (!state_->isCargo()) {
            QPushButton* add = button(T(QStringLiteral("add_product")), QStringLiteral("placeholderAddProduct"), true);
            connect(add, &QPushButton::clicked, this, [this] { FreeInvoiceSheets::openProductPicker(window(), *state_, writer_.db(), writer_.guard(), toasts_); });
            l->addWidget(add, 0, Qt::AlignHCenter);
        }
        lineList_->addWidget(empty);
        return;
    }
    for (int i = 0; i < lignes.size(); ++i) lineList_->addWidget(lineCard(i, lignes[i]));
}

// Copies the whole state to the widgets and can be run at any time, since it depends only on the
// state's current values. Switches, method box and plain text fields are written with their
// signals blocked; otherwise showing a value would send it back to the state as if the user had
// entered it.
void FreeInvoicePage::refresh() {
    const FreeInvoiceState& s = *state_;
    totalTtc_->setText(s.money(s.calculateTotalWithTVA()));
    paidLine_->setText(T(QStringLiteral("amount_paid")) + QStringLiteral(": ") + s.money(s.montantPaye()));
    // The paid line needs both the switch and an amount above zero, so a payment just switched on
    // does not show a paid sum of 0.
    paidLine_->setVisible(s.isPaid() && s.montantPaye() > 0);
    badge_->setText(QString::number(s.lignes().size()));
    badge_->setVisible(!s.lignes().isEmpty());
    totalHt_->setText(QStringLiteral("Total HT  ") + s.money(s.calculateTotal()));
    footerTtc_->setText(QStringLiteral("Total TTC  ") + s.money(s.calculateTotalWithTVA()));

    sms_switch_->setVisible(s.smsSwitchShown());
    smsHint_->setVisible(s.smsSwitchShown());
    sms_switch_->setEnabled(s.smsSwitchEnabled());
    {
        const QSignalBlocker block(sms_switch_);
        sms_switch_->setChecked(s.sendSms());
    }
    smsHint_->setText(T(s.smsSwitchEnabled() ? QStringLiteral("send_sms_to_client_hint") : QStringLiteral("send_sms_select_client_phone")));
    pays_->setVisible(s.showsOriginCountry());
    // The text is written only when it differs. Setting it on every refresh would disturb a name
    // that is being typed.
    if (clientField_->text() != s.clientText()) clientField_->setText(s.clientText());
    // The comparison matters as much as the blocked signals: setting a line edit's text moves the
    // cursor to the end, so an edit in the middle of a word would jump after each key. An unset
    // reference counts as empty text.
    if (reference_ && reference_->text() != s.reference().value_or(QString())) {
        const QSignalBlocker block(reference_);
        reference_->setText(s.reference().value_or(QString()));
    }
    if (suivi_ && suivi_->text() != s.referenceSuivi().value_or(QString())) {
        const QSignalBlocker block(suivi_);
        suivi_->setText(s.referenceSuivi().value_or(QString()));
    }
    if (!s.paysProvenance()) pays_->setCurrentIndex(-1);

    dateTile_->setText(T(QStringLiteral("order_date")) + QLatin1Char('\n') + s.dateCommande().toString(QStringLiteral("dd/MM/yyyy")));
    {
        const QSignalBlocker block(paid_);
        paid_->setChecked(s.isPaid());
    }
    paidHint_->setText(T(s.paidSubtitleKey()));
    paidHint_->setVisible(s.isPaid());
    paymentFields_->setVisible(s.isPaid());
    {
        const QSignalBlocker block(method_);
        const QStringList options = s.paymentMethodOptions();
        QStringList current;
        // The items now in the box are collected to compare them with the state's options, and the
        // box is refilled only when the two lists differ.
        for (int i = 0; i < method_->count(); ++i) current << method_->itemText(i);
        if (current != options) {
            method_->clear();
            method_->addItems(options);
        }
        // The selection is set after a possible refill, because clearing the box loses it. Without
        // a method, or with one that is no longer offered, the index is -1 and the placeholder
        // shows.
        method_->setCurrentIndex(s.paymentMethod() ? int(method_->findText(*s.paymentMethod())) : -1);
    }
    cheque_->setVisible(s.isCheque());
    if (amount_->text() != s.montantPayeText()) {
        const QSignalBlocker block(amount_);
        amount_->setText(s.montantPayeText());
    }
    refreshLines();
}

void FreeInvoicePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Most resizes stay on the same side of the limit and cost nothing here; only crossing it
    // moves the sections.
    if ((width() >= twoColumnWidth) != wide_) arrange();
}

// Moves the existing sections into new frames rather than building them again, so typed text and
// connections survive the change. The order is fixed: detach the sections, drop the old frame,
// build the new one, then show what was placed.
void FreeInvoicePage::arrange() {
    const bool wide = width() >= twoColumnWidth;
    // The width alone cannot settle the first call, since the remembered side may already match
    // it; the second flag makes sure that call still builds a frame.
    if (arranged_ && wide == wide_) return;
    wide_ = wide;
    arranged_ = true;
    auto* root = static_cast<QVBoxLayout*>(layout());
    // The sections move between the two arrangements; the old frames go once emptied.
    for (QWidget* w : {totals_, client_, payment_, lines_, wideFooter_, narrowBar_}) w->setParent(nullptr);
    // A scroll area owns its content, so deleting the old frame would delete any section still
    // inside it. Detaching them just above is what keeps them alive. The pointer is cleared at
    // once because the deletion itself comes later.
    if (wideRoot_) {
        root->removeWidget(wideRoot_);
        wideRoot_->deleteLater();
        wideRoot_ = nullptr;
    }
    if (narrowScroll_) {
        root->removeWidget(narrowScroll_);
        narrowScroll_->deleteLater();
        narrowScroll_ = nullptr;
    }
    root->removeWidget(narrowBar_);
    if (wide) {
        wideRoot_ = new QWidget;
        auto* h = new QHBoxLayout(wideRoot_);
        h->setContentsMargins(12, 12, 12, 12);
        h->setSpacing(14);
        auto* leftCol = new QWidget;
        auto* lc = new QVBoxLayout(leftCol);
        lc->setContentsMargins(0, 0, 0, 0);
        lc->setSpacing(10);
        lc->addWidget(totals_);
        lc->addWidget(client_);
        lc->addWidget(payment_);
        lc->addStretch(1);
        auto* left = new QScrollArea;
        left->setObjectName(QStringLiteral("leftColumn"));
        left->setFrameShape(QFrame::NoFrame);
        left->setWidgetResizable(true);
        // The fixed width is the 360 of the column plus 14, so 374 in all; the remaining width
        // goes to the lines.
        left->setFixedWidth(360 + 14);
        left->setWidget(leftCol);
        h->addWidget(left);
        auto* right = new QWidget;
        auto* rc = new QVBoxLayout(right);
        rc->setContentsMargins(0, 0, 0, 0);
        auto* linesScroll = new QScrollArea;
        linesScroll->setObjectName(QStringLiteral("linesScroll"));
        linesScroll->setFrameShape(QFrame::NoFrame);
        linesScroll->setWidgetResizable(true);
        // In two columns the lines scroll on their own while the footer below stays in view. In
        // one column they share a single scroll area with the other sections, and the bar sits
        // under it.
        linesScroll->setWidget(lines_);
        rc->addWidget(linesScroll, 1);
        rc->addWidget(wideFooter_);
        h->addWidget(right, 1);
        root->addWidget(wideRoot_, 1);
        // The bar of the other arrangement is hidden because it has no parent at this point and
        // would appear as a window of its own if shown.
        narrowBar_->hide();
        wideFooter_->show();
    } else {
        auto* col = new QWidget;
        auto* c = new QVBoxLayout(col);
        c->setContentsMargins(10, 10, 10, 10);
        c->setSpacing(10);
        c->addWidget(totals_);
        c->addWidget(client_);
        c->addWidget(payment_);
        c->addWidget(lines_);
        narrowScroll_ = new QScrollArea;
        narrowScroll_->setObjectName(QStringLiteral("singleColumn"));
        narrowScroll_->setFrameShape(QFrame::NoFrame);
        narrowScroll_->setWidgetResizable(true);
        narrowScroll_->setWidget(col);
        root->addWidget(narrowScroll_, 1);
        root->addWidget(narrowBar_);
        narrowBar_->show();
        wideFooter_->hide();
    }
    // Detaching a widget hides it, so the sections need an explicit show. It comes last, once each
    // has a parent again, or they would open as separate windows.
    for (QWidget* w : {totals_, client_, payment_, lines_}) w->show();
}

// Called back by the save routine, which receives the page as the one to ask. The flag only
// selects the wording for changing or recording; the answer is returned as it is.
QCoro::Task<bool> FreeInvoicePage::confirmSave(bool edit) {
    QPointer<QWidget> host(window());
    QCoro::Task<bool> ask = CheckoutUiTheme::confirmDialog(
        host, edit ? QStringLiteral("Modifier la facture") : QStringLiteral("Enregistrer la facture"),
        edit ? QStringLiteral("Êtes-vous sûr de vouloir modifier cette facture ?") : QStringLiteral("Êtes-vous sûr de vouloir enregistrer cette facture ?"),
        edit ? QStringLiteral("Modifier") : QStringLiteral("Enregistrer"), QStringLiteral("Annuler"));
    const bool yes = co_await ask;
    co_return yes;
}

QCoro::Task<bool> FreeInvoicePage::confirmClientChangedCreateNew(QString numero, bool proformat) {
    QPointer<QWidget> host(window());
    QCoro::Task<bool> ask = OrderDialogs::confirmClientChangedCreateNew(std::move(numero), proformat, host);
    const bool createNew = co_await ask;
    co_return createNew;
}

void FreeInvoicePage::setWaiting(bool on) { MakeForm::waitWidget(on); }

// The page is handed over beside the state, so the save can ask its questions and show its wait
// through the functions above. What comes back is an outcome to display; nothing is shown here.
QCoro::Task<FreeInvoiceSave::Outcome> FreeInvoicePage::save() {
    QCoro::Task<FreeInvoiceSave::Outcome> run = FreeInvoiceSave::save(*state_, *this, writer_, sms_);
    FreeInvoiceSave::Outcome o = co_await run;
    co_return o;
}

void FreeInvoicePage::startSave() {
    // A second click while a save is running is dropped, whichever of the two save buttons it
    // comes from. The flag is released once the save returns its outcome, so a refused save can be
    // tried again.
    if (saving_) return;
    saving_ = true;
    QPointer<FreeInvoicePage> self(this);
    // The page and the toasts are passed as parameters, not captured. Parameters are kept in the
    // coroutine's frame, whereas captures would belong to the lambda object, which is gone when
    // this function returns while the save still runs.
    auto run = [](QPointer<FreeInvoicePage> page, ToastCenter& toasts) -> QCoro::Task<void> {
        QCoro::Task<FreeInvoiceSave::Outcome> saving = page->save();
        const FreeInvoiceSave::Outcome o = co_await saving;
        // The page may have been closed during the save, so it is tested before each use from here
        // on. The toasts are reached by their own reference and can still show the result.
        if (page) page->saving_ = false;
        // An outcome without a title has nothing to tell and ends silently, leaving the editor
        // open.
        if (o.title.isEmpty()) co_return;
        if (o.error) {
            MakeForm::errorMessage(toasts, o.message, o.title);
            co_return;
        }
        // The editor is left before the success message appears, and only if the outcome asks for
        // it. An error returns earlier, so the page stays open with its entries.
        if (o.closeEditor && page) page->nav_.back();
        MakeForm::successMessage(toasts, o.message, o.title);
    };
    runInBackground(run(self, toasts_), logBackgroundFailure(QStringLiteral("freeInvoice.save")));
}
