// The checkout page's actions that open something: the discount keypad, the coupon, voucher
// and recipient sheets, the invoice-date and pickup-date pickers, the customer's choice.
#include "checkout/ui/paiement_page.h"

#include "checkout/paiement_page_state.h"
#include "checkout/paiement_page_view.h"
#include "checkout/ui/checkout_questions.h"
#include "foundation/key_pad_state.h"
#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "orders/ui/order_dialogs.h"
#include "orders/ui/user_search_field.h"
#include "sale/ui/apply_coupon_sheet.h"
#include "ui/bottom_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "ui/form_state.h"
#include "ui/key_pad_sheet.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/modal_overlay.h"
#include "ui/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Searches the field's descendants, since MakeForm::textField hands back a wrapping widget and not
// the edit itself. The result is null for a null field or one with no QLineEdit inside.
QLineEdit* editOf(QWidget* field) { return field ? field->findChild<QLineEdit*>() : nullptr; }

}  // namespace

// Opens the money keypad in the shop's currency and returns at once. The amount reaches the state
// through onPress, not through a return value, so the keypad can refuse an amount and let the user
// try again.
void PaiementPage::makeDiscount() {
    KeyPadState::Options o;
    o.title = T("discount");
    o.money = true;
    o.currencyCode = state_->devise();
    // The keypad can outlast the page, so the callback holds a guarded pointer that becomes null
    // when the page is destroyed, rather than a raw this.
    QPointer<PaiementPage> self(this);
    // The keypad stays open on a refused amount; an accepted one closes it.
    o.onPress = [self](qint64 amount) {
        if (!self) return;
        if (self->state_->applyManualDiscount(amount)) ModalOverlay::closeTop(QVariant(), self);
    };
    // The coroutine lambda captures nothing and takes its data as parameters. Parameters are kept
    // in the coroutine frame, whereas captures would die with the temporary lambda at the end of
    // this statement, while the keypad is still open.
    runInBackground(
        [](KeyPadState::Options options, QPointer<PaiementPage> host) -> QCoro::Task<void> {
            QCoro::Task<qint64> pad = KeyPad::dorvikKeyPad(std::move(options), host.data());
            // The returned amount is dropped on purpose: onPress has already applied it by the
            // time the keypad closes.
            co_await pad;
        }(std::move(o), self),
        logBackgroundFailure(QStringLiteral("discount keypad")));
}

// Refuses an empty cart before opening the sheet, then waits until the sheet is done. The chosen
// coupon comes back through onApplied while the sheet is open, so nothing is left to do after the
// wait.
QCoro::Task<void> PaiementPage::applyCoupon() {
    if (state_->panier().isEmpty()) {
        MakeForm::errorMessage(toasts_, T("empty_cart_message"), T("empty_cart"));
        co_return;
    }
    QPointer<PaiementPage> self(this);
    ApplyCouponSheet::OnApplied onApplied = [self](const SocialPromotion& promotion, qint64 discount) {
        if (self) self->state_->applyCoupon(promotion.id, promotion.code, discount);
    };
    // The subtotal is read once, when the sheet opens, and the discount handed to onApplied comes
    // from the sheet. No member is used after the co_await, so no check of self is needed there.
    QCoro::Task<void> sheet =
        showApplyCouponSheet(context_.cash.db, context_.cash.guard, context_.clock, toasts_, state_->args().boutique.id, state_->devise(),
                             state_->couponSubtotal(), std::move(onApplied), this);
    co_await sheet;
}

// Builds the voucher sheet with up to two parts: spending the client's existing balance as a
// discount, and allocating a new voucher as a percentage of the total. Both hand the raw text to
// the state, which accepts or refuses it; the sheet closes only on acceptance.
void PaiementPage::handleBonAchat() {
    // Must come before the balance is read: without a client there is neither a voucher to spend
    // nor anyone to allocate one to.
    if (!state_->client()) {
        MakeForm::errorMessage(toasts_, T("client_required_for_voucher"), T("client_required"));
        return;
    }
    const qint64 balance = state_->voucherBalance();
    auto* sheet = new BottomSheet(this, 0.85, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("voucherSheet"));
    sheet->setMaxPanelWidth(560);
    auto* body = new QWidget;
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(20, 4, 20, 8);
    l->setSpacing(8);
    auto* form = new FormState(body);
    // The button handlers check both pointers because the sheet and the page can each go away
    // independently of the other.
    QPointer<BottomSheet> guard(sheet);
    QPointer<PaiementPage> self(this);

    QLineEdit* amountEdit = nullptr;
    // With a balance of 0 this part is left out and only the allocation part appears. amountEdit
    // then stays null, which is harmless because the one handler that reads it is connected inside
    // this branch.
    if (balance >= 1) {
        l->addWidget(CheckoutUiTheme::sheetSectionTitle(T("available_voucher")));
        auto* available = new QLabel(Money::moneyFormat(docdb::Value(balance), state_->devise()));
        available->setObjectName(QStringLiteral("voucherBalance"));
        available->setFont(Theme::font(22, 900));
        Theme::setTone(available, Theme::Tone::brand);
        l->addWidget(available);
        MakeForm::TextFieldOptions a;
        a.initialValue = state_->voucherAmountPrefill();
        a.keyboardType = Qt::ImhFormattedNumbersOnly;
        QWidget* field = MakeForm::textField(*form, T("amount_to_use"), QStringLiteral("amount_to_use"), a);
        field->setObjectName(QStringLiteral("voucherAmount"));
        amountEdit = editOf(field);
        l->addWidget(field);
        auto* use = new QPushButton(T("use_as_discount"));
        use->setObjectName(QStringLiteral("voucherUse"));
        use->setMinimumHeight(46);
        Theme::setLook(use, "solid rounder inline heavy");
        Theme::setTone(use, Theme::Tone::brand);
        connect(use, &QPushButton::clicked, sheet, [self, guard, amountEdit] {
            if (!self || !guard) return;
            // A refused amount leaves the sheet open with the typed text intact, so it can be
            // corrected.
            if (self->state_->useVoucher(amountEdit->text())) guard->close();
        });
        l->addWidget(use);
    }
    l->addWidget(CheckoutUiTheme::sheetSectionTitle(T("allocate_voucher")));
    MakeForm::TextFieldOptions p;
    p.keyboardType = Qt::ImhFormattedNumbersOnly;
    p.initialValue = QString();
    QWidget* percentField = MakeForm::textField(*form, T("percentage_of_total"), QStringLiteral("percentage_of_total"), p);
    percentField->setObjectName(QStringLiteral("voucherPercent"));
    QLineEdit* percentEdit = editOf(percentField);
    percentEdit->setPlaceholderText(QStringLiteral("%"));
    l->addWidget(percentField);
    auto* allocation = new QLabel;
    allocation->setObjectName(QStringLiteral("voucherAllocation"));
    QFont bold = allocation->font();
    bold.setWeight(QFont::Bold);
    allocation->setFont(bold);
    Theme::setTone(allocation, Theme::Tone::slateDark);
    l->addWidget(allocation);
    auto* allocate = new QPushButton(T("allocate_voucher_action"));
    allocate->setObjectName(QStringLiteral("voucherAllocate"));
    allocate->setMinimumHeight(46);
    Theme::setLook(allocate, "secondary");
    Theme::setTone(allocate, Theme::Tone::brand);
    l->addWidget(allocate);
    // Recomputes the preview from the typed text. A percent of zero or below hides the label and
    // disables the button. The label rounds to one decimal but the amount uses the unrounded
    // percent: 33.333 is shown as 33.3, while voucherAllocationFor receives 33.333.
    auto refresh = [self, percentEdit, allocation, allocate] {
        if (!self) return;
        const double percent = PaiementPageState::voucherPercent(percentEdit->text());
        allocation->setVisible(percent > 0);
        allocation->setText(trParams(QStringLiteral("voucher_amount_percentage"), {{QStringLiteral("percent"), QString::number(percent, 'f', 1)}}) +
                            QStringLiteral(" ") +
                            Money::moneyFormat(docdb::Value(self->state_->voucherAllocationFor(percent)), self->state_->devise()));
        allocate->setEnabled(percent > 0);
    };
    // Using the button as context ends the connection when the button is destroyed, so the raw
    // widget pointers held by refresh are not used after the sheet's content is gone.
    connect(percentEdit, &QLineEdit::textChanged, allocate, refresh);
    // textChanged fires only on a change, so this first call sets the label and button for the
    // field's starting text.
    refresh();
    connect(allocate, &QPushButton::clicked, sheet, [self, guard, percentEdit] {
        if (!self || !guard) return;
        // The text is read again at the click and passed on as typed; the percent computed for the
        // preview is not reused.
        if (self->state_->allocateVoucher(percentEdit->text())) guard->close();
    });

    auto* header = CheckoutUiTheme::sheetHeader(QStringLiteral("local_offer"), T("gift_voucher"));
    sheet->panelLayout()->addWidget(header);
    sheet->panelLayout()->addWidget(body);
    auto* close = new QPushButton(T("close"));
    close->setObjectName(QStringLiteral("voucherClose"));
    close->setMinimumHeight(44);
    Theme::setLook(close, "still rounder inline");
    connect(close, &QPushButton::clicked, sheet, [guard] {
        if (guard) guard->close();
    });
    l->addSpacing(6);
    // Added to the body's own layout, so it lands below the allocate button even though the body
    // is already in the panel.
    l->addWidget(close);
    sheet->open();
}

// Asks for a day, starting from the invoice date already chosen or else today, with 1 January 2024
// and today as the bounds.
QCoro::Task<void> PaiementPage::changeInvoiceDate() {
    QPointer<PaiementPage> self(this);
    const QDate today = context_.clock.now().date();
    QCoro::Task<std::optional<QDate>> pick =
        CheckoutDialogs::pickDay(self.data(), state_->dateCommande() ? state_->dateCommande()->date() : today, QDate(2024, 1, 1), today,
                                 T("choose_invoice_date"));
    // The page may be destroyed while the picker is open, so self is tested before any member is
    // touched again.
    const std::optional<QDate> day = co_await pick;
    if (!self) co_return;
    // Cancelling leaves no invoice date: the save dates the order now.
    state_->setDateCommande(day ? std::optional<QDateTime>(QDateTime(*day, context_.clock.now().time())) : std::nullopt);
}

// Unlike the invoice date, cancelling here keeps the pickup date that was set before.
QCoro::Task<void> PaiementPage::pickPickupDate() {
    QPointer<PaiementPage> self(this);
    QCoro::Task<std::optional<QDateTime>> pick = OrderDialogs::pickDateRecuperationPrevue(self.data(), context_.clock.now().date());
    const std::optional<QDateTime> when = co_await pick;
    if (!self || !when) co_return;
    state_->setDateRecuperationPrevue(when);
}

// The customer is taken by value so that it lives in the coroutine frame and is still valid after
// the confirmation dialog. PaiementPageView::pick decides from the shop and the customer whether
// to choose at once, choose and then open the recipient sheet, or ask first.
QCoro::Task<void> PaiementPage::onClientPicked(std::optional<Customer> customer) {
    if (!customer) {
        state_->chooseClient(std::nullopt);
        co_return;
    }
    QPointer<PaiementPage> self(this);
    switch (PaiementPageView::pick(state_->args().boutique, *customer)) {
    case PaiementPageView::Pick::choose: state_->chooseClient(customer); break;
    case PaiementPageView::Pick::chooseThenRecipientSheet:
        state_->chooseClient(customer);
        showRecipientSheet(*customer);
        break;
    case PaiementPageView::Pick::confirmRecipient: {
        // Recipient details that are absent show as empty text in the question.
        const QString message = trParams(QStringLiteral("recipient_confirmation"),
                                         {{QStringLiteral("name"), customer->nomDestinataire.value_or(QString())},
                                          {QStringLiteral("phone"), customer->telephoneDestinataire.value_or(QString())},
                                          {QStringLiteral("address"), customer->adresse.value_or(QString())}});
        QCoro::Task<bool> ask = CheckoutDialogs::ask(self.data(), T("confirm_recipient"), message, T("confirm"), T("edit"));
        const bool confirmed = co_await ask;
        if (!self) co_return;
        // "edit" chooses nobody until the recipient sheet is saved.
        if (confirmed) state_->chooseClient(customer);
        else showRecipientSheet(*customer);
        break;
    }
    }
}

// Opens a form prefilled with the customer's recipient details and returns without waiting. The
// save handler keeps its own copy of the customer, because the reference may be gone by the time
// the button is pressed.
void PaiementPage::showRecipientSheet(const Customer& customer) {
    auto* sheet = new BottomSheet(this, 0.75, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("recipientSheet"));
    sheet->setMaxPanelWidth(560);
    auto* body = new QWidget;
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(16, 4, 16, 4);
    auto* form = new FormState(body);
    // The name given here is also the key under which form->value() returns the text, so it must
    // match the keys read in the save handler. Capturing by reference is fine because this helper
    // runs only during this call.
    auto field = [&](const char* label, const char* name, const QString& value, bool required) {
        MakeForm::TextFieldOptions o;
        o.initialValue = value;
        // Trimming makes a phone number of spaces alone count as missing, so validate() fails and
        // nothing is saved.
        if (required) o.validator = [](const QString& t) { return t.trimmed().isEmpty() ? T("required") : QString(); };
        QWidget* w = MakeForm::textField(*form, T(label), QString::fromLatin1(name), o);
        w->setObjectName(QStringLiteral("recipient_") + QString::fromLatin1(name));
        l->addWidget(w);
    };
    field("recipient_name", "nom_destinataire", customer.nomDestinataire.value_or(QString()), false);
    field("phone_number_required", "telephone_destinataire", customer.telephoneDestinataire.value_or(QString()), true);
    field("address_optional", "adresse", customer.adresse.value_or(QString()), false);
    QPointer<BottomSheet> guard(sheet);
    QPointer<PaiementPage> self(this);
    auto save = [guard, self, form, customer] {
        if (!guard || !self || !form->validate()) return;
        // The values are copied before the update starts, so edits made while it runs do not alter
        // what is written.
        const QVariantMap v = form->value();
        // Every way out must turn the wait indicator off again: the coroutine does so after the
        // update, and the failure handler does so if an exception escapes.
        MakeForm::waitWidget(true);
        runInBackground(
            [](QPointer<BottomSheet> g, QPointer<PaiementPage> page, FormState* f, Customer c, QVariantMap values) -> QCoro::Task<void> {
                QCoro::Task<bool> update = page->state_->updateRecipient(
                    page->context_.writer.db(), c, values.value(QStringLiteral("nom_destinataire")).toString(), values.value(QStringLiteral("telephone_destinataire")).toString(),
                    values.value(QStringLiteral("adresse")).toString());
                const bool done = co_await update;
                MakeForm::waitWidget(false);
                // The form lives inside the sheet, so this check also covers f. If the sheet was
                // closed during the update, its outcome is not reported.
                if (!g) co_return;
                // A failed update resets the form and leaves the sheet open for another attempt.
                if (!done) {
                    f->reset();
                    co_return;
                }
                g->close(true);
                MakeForm::successMessage(page->toasts_, T("recipient_updated_success"), T("operation_successful"));
            }(guard, self, form, customer, v),
            [](std::exception_ptr) { MakeForm::waitWidget(false); });
    };
    sheet->panelLayout()->addWidget(CheckoutUiTheme::sheetHeader(QStringLiteral("local_shipping"), T("update_recipient")));
    sheet->panelLayout()->addWidget(body);
    sheet->panelLayout()->addWidget(CheckoutUiTheme::sheetActions(T("cancel"), [guard] { if (guard) guard->close(); }, save, T("save")));
    sheet->open();
}
