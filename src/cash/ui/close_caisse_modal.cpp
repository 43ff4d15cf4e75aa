/*
 * Builds the form that closes one cash session and keeps it in step with CloseCaisseModalState,
 * which holds the session, the typed amount and the closing itself. Typed text goes to the state;
 * the state's changed signal runs refresh(), which copies the closing amount and the working flag
 * back to the label and the button. submit() starts the close in the background and reports a
 * failure by toast, while success shows nothing here, as the onClosed callback belongs to the
 * state.
 */
#include "cash/ui/close_caisse_modal.h"

#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/offline_safe.h"
#include "session/utilisateur_keys.h"
#include "ui/checkout_ui_theme.h"
#include "ui/form_state.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/primary_button.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

void row(QVBoxLayout* l, const QString& label, QLabel* value, QWidget* parent) {
    auto* r = new QHBoxLayout;
    r->addWidget(HeadingKit::label(label, CheckoutUiTheme::subtitle(14), parent), 1);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    r->addWidget(value);
    l->addLayout(r);
}

QLabel* value(const QString& text, QWidget* parent, int size = 14, int weight = 700) {
    auto* v = HeadingKit::label(text, {Theme::font(size, weight), Theme::darkText, 0}, parent);
    v->setTextFormat(Qt::PlainText);
    return v;
}

// Gives back two things: the card as the result, for the outer layout, and through inner the new
// layout that takes its rows. Whatever inner pointed to before is overwritten.
QWidget* cardWith(QVBoxLayout*& inner, QWidget* parent) {
    Card* c = CheckoutUiTheme::card(CheckoutUiTheme::cardBorder(), parent);
    inner = new QVBoxLayout(c);
    inner->setContentsMargins(16, 14, 16, 14);
    inner->setSpacing(8);
    return c;
}
}  // namespace

CloseCaisseModal::CloseCaisseModal(Caisse session, Boutique shop, std::function<void()> onClosed, CashDevice device,
                                   ToastCenter& toasts, QWidget* parent)
    : QWidget(parent), state_(new CloseCaisseModalState(std::move(session), std::move(shop), std::move(onClosed),
                                                         std::move(device), this)),
      toasts_(toasts),
      form_(new FormState(this)) {
    // The constructor's session parameter has been moved into the state by now, so its fields are
    // read from the state's copy.
    const Caisse& s = state_->session();
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(16, 4, 16, 16);
    l->setSpacing(12);

    QVBoxLayout* info = nullptr;
    l->addWidget(cardWith(info, this));
    info->addWidget(CheckoutUiTheme::sheetSectionTitle(T("cash_close_title"), this));
    // The stored text stands in when the date can't be formatted, so an unreadable opening time
    // doesn't stop the form from being built.
    QString opened = s.openedAt;
    try {
        opened = Dates::dateFormat(s.openedAt);
    } catch (const std::exception&) {
    }
    row(info, T("opening_time"), value(opened, this), this);
    row(info, T("cashier"), value(s.utilisateur.value(UtilisateurKeys::nom).toString(), this), this);
    row(info, T("cash_initial_amount"), value(state_->moneyText(s.initialAmount), this), this);
    row(info, T("transactions_count"), value(QString::number(s.transactionCount()), this), this);

    QVBoxLayout* summary = nullptr;
    l->addWidget(cardWith(summary, this));
    row(summary, T("cash_initial_amount"), value(state_->moneyText(s.initialAmount), this), this);
    row(summary, T("cash_transactions_total"), value(state_->moneyText(state_->transactionsTotal()), this), this);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    Theme::setLook(rule, "rule");
    summary->addWidget(rule);
    // Created empty: refresh() at the end of the constructor writes the first amount.
    counted_ = value(QString(), this, 18, 800);
    counted_->setObjectName(QStringLiteral("closeCounted"));
    row(summary, T("cash_physical_count"), counted_, this);

    MakeForm::TextFieldOptions fo;
    fo.money = true;
    fo.currencyCode = state_->shop().devise;
    fo.padding = QMargins(0, 0, 0, 0);
    fo.onChanged = [this](const QString& t) { state_->setText(t); };
    QWidget* field = MakeForm::textField(*form_, T("cash_physical_count"), QStringLiteral("montant_fermeture"), fo);
    // The line edit is looked up by the name given to textField() above. The two strings must stay
    // equal, since amount_ is used straight away.
    amount_ = field->findChild<QLineEdit*>(QStringLiteral("montant_fermeture"));
    amount_->setText(state_->initialText());
    amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    l->addWidget(field);

    button_ = PrimaryButton::make(T("close_cash"), [this] { submit(); }, true, false, this);
    button_->setObjectName(QStringLiteral("closeCaisseButton"));
    button_->setIcon(Icons::icon(QStringLiteral("lock"), Qt::white, 20));
    l->addWidget(button_);

    auto* warning = HeadingKit::label(T("cash_close_warning"), {Theme::font(13, 600), Theme::deepOrange, 0}, this);
    warning->setWordWrap(true);
    warning->setObjectName(QStringLiteral("closeWarning"));
    warning->setContentsMargins(12, 10, 12, 10);
    Theme::setLook(warning, "notice");
    Theme::setTone(warning, Theme::Tone::deepOrange);
    l->addWidget(warning);

    connect(state_, &CloseCaisseModalState::changed, this, &CloseCaisseModal::refresh);
    // Prefilling the field came before the connection to changed, so the first amount and button
    // state are drawn by this direct call.
    refresh();
}

void CloseCaisseModal::refresh() {
    // Without a closing amount the label shows the text for 0 and doesn't stay blank.
    counted_->setText(state_->moneyText(state_->closingAmount().value_or(0)));
    button_->setLoading(state_->working());
    if (!state_->working()) button_->setText(T("close_cash"));
}

void CloseCaisseModal::submit() {
    QPointer<CloseCaisseModal> self(this);
    // The lambda captures nothing and takes its data as parameters: they are kept in the
    // coroutine's frame, while the lambda object itself is gone once submit() returns. After the
    // await only the outcome and the toasts are used, not the state, so the form may be destroyed
    // meanwhile; the toast center must outlive the close.
    auto run = [](QPointer<CloseCaisseModal> self, CloseCaisseModalState* state, ToastCenter& toasts) -> QCoro::Task<void> {
        auto closing = state->close();
        const CloseCaisseModalState::Outcome out = co_await closing;
        if (!out.closed && !out.message.isEmpty()) MakeForm::errorMessage(toasts, out.message, out.title);
        Q_UNUSED(self);
    };
    runInBackground(run(self, state_, toasts_), logBackgroundFailure(QStringLiteral("close cash session")));
}
