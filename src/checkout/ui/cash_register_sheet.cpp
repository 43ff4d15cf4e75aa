/*
 * Shows the form that opens or closes a till session and reports whether it succeeded. The
 * constructor builds the fixed header and leaves the part below to buildBody(), which fills it by
 * mode and can run again when the session changes. CashRegisterSheetState holds the session, the
 * figures and the busy flag; its signals drive the rebuilds and the loading look. submit()
 * validates the form, runs the state's task in the background and closes the sheet with true on
 * success. WindowCashRegisterPresenter opens the sheet and awaits that result.
 */
#include "checkout/ui/cash_register_sheet.h"

#include "ui/checkout_ui_theme.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/money_field.h"
#include "foundation/offline_safe.h"
#include "ui/chip.h"
#include "ui/heading_kit.h"
#include "ui/flow_layout.h"
#include "ui/form_state.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/primary_button.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

using Mode = CashRegisterFlow::Mode;

namespace {

// The green band at the top of the sheet, its top corners rounded like the panel's.
class HeaderBand : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The shape reaches 24 below the widget, so its lower round corners fall outside and the
        // clip cuts them off. In a band 70 high the path is 94 high and its bottom curves start at
        // 70, leaving a straight lower edge.
        path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 24), 24, 24);
        QPainterPath clip;
        clip.addRect(rect());
        p.fillPath(path.intersected(clip), CheckoutUiTheme::headerGradient(rect()));
    }
};

QLabel* summaryValue(const QString& text, const QColor& color, int size, int weight, QWidget* parent) {
    auto* v = HeadingKit::label(text, {Theme::font(size, weight), color, 0}, parent);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return v;
}
}  // namespace

CashRegisterSheet::CashRegisterSheet(CashDevice device, Boutique shop, Mode mode, ToastCenter& toasts, QWidget* host)
    : CheckoutSheet(host, 0.88, 520), state_(new CashRegisterSheetState(std::move(device), std::move(shop), mode, this)),
      toasts_(toasts),
      form_(new FormState(this)) {
    auto* l = panelLayout();
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto* band = new HeaderBand(panel());
    band->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* hl = new QHBoxLayout(band);
    hl->setContentsMargins(20, 18, 12, 18);
    hl->setSpacing(12);
    hl->addWidget(Icons::label(mode == Mode::Open ? QStringLiteral("point_of_sale") : QStringLiteral("lock"), Qt::white, 28, band),
                  0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = HeadingKit::label(QString(), CheckoutUiTheme::title(18, Qt::white), band);
    subtitle_ = HeadingKit::label(QString(), CheckoutUiTheme::subtitle(13, Theme::alpha(Qt::white, 0.85)), band);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    hl->addLayout(texts, 1);
    closeButton_ = new QToolButton(band);
    closeButton_->setObjectName(QStringLiteral("cashSheetClose"));
    closeButton_->setProperty("look", QStringLiteral("icon"));
    closeButton_->setIcon(Icons::icon(QStringLiteral("close"), Qt::white, 24));
    closeButton_->setIconSize(QSize(24, 24));
    closeButton_->setFixedSize(40, 40);
    // The state is abandoned before the sheet closes, so a task still under way can end as
    // Abandoned and submit() shows no message for it.
    connect(closeButton_, &QToolButton::clicked, this, [this] {
        state_->abandon();
        close(false);
    });
    hl->addWidget(closeButton_, 0, Qt::AlignTop);
    l->addWidget(band);

    // The close button is locked while a submission runs. primary_ is null in the closing form
    // without a session, hence the test.
    connect(state_, &CashRegisterSheetState::busyChanged, this, [this](bool busy) {
        closeButton_->setEnabled(!busy);
        if (primary_) primary_->setLoading(busy);
    });
    // Listened to only when closing. A rebuild is needed when a session first appears, as amount_
    // is still null then, and when it disappears, as the form must give way to the notice. In
    // opening mode a rebuild would throw away the typed amount.
    if (mode == Mode::Close) connect(state_, &CashRegisterSheetState::sessionChanged, this, [this] {
        // A sale during the count moves the balance: the figures follow, the typed count stays.
        if (state_->session() && amount_) {
            refreshSummary();
            return;
        }
        buildBody();
        layoutContent();
    });
    // Catches a closing that did not go through the button above. The weak pointer covers a state
    // already destroyed by the time the callback runs.
    onClosed([alive = QPointer<CashRegisterSheetState>(state_)](const QVariant&) {
        if (alive) alive->abandon();
    });
    buildBody();
}

CashRegisterSheet::~CashRegisterSheet() = default;

void CashRegisterSheet::setHeader(const QString& title, const QString& subtitle) {
    title_->setText(title);
    subtitle_->setText(subtitle);
}

void CashRegisterSheet::buildBody() {
    if (body_) {
        body_->hide();  // at once: the deletion waits for the event loop
        body_->deleteLater();
    }
    // These point into the body that is about to be deleted, and the closing form without a
    // session sets none of them again. Cleared, they make submit(), refreshSummary() and
    // refreshVariance() return early instead of touching dead widgets.
    amount_ = nullptr;
    variance_ = nullptr;
    initial_ = total_ = expected_ = nullptr;
    varianceRow_ = nullptr;
    primary_ = nullptr;
    chips_.clear();
    body_ = new QWidget(panel());
    auto* l = new QVBoxLayout(body_);
    l->setContentsMargins(20, 16, 20, 20);
    l->setSpacing(12);
    if (state_->mode() == Mode::Open) buildOpen(l);
    else buildClose(l);
    panelLayout()->addWidget(body_);
}

void CashRegisterSheet::buildOpen(QVBoxLayout* l) {
    const Boutique& shop = state_->shop();
    setHeader(::tr(QStringLiteral("cash_open_title")), shop.nom);
    auto* hint = HeadingKit::label(::tr(QStringLiteral("cash_open_hint")), CheckoutUiTheme::subtitle(14), body_);
    hint->setWordWrap(true);
    l->addWidget(hint);
    MakeForm::TextFieldOptions fo;
    fo.money = true;
    fo.currencyCode = shop.devise;
    fo.initialValue = QStringLiteral("0");
    fo.padding = QMargins(0, 0, 0, 0);
    // Rejects a blank field, spaces included, but lets 0 through: a day may start with an empty
    // till.
    fo.validator = [](const QString& t) { return t.trimmed().isEmpty() ? ::tr(QStringLiteral("required")) : QString(); };
    QWidget* field = MakeForm::textField(*form_, ::tr(QStringLiteral("cash_initial_amount")), QStringLiteral("montant"), fo);
    // The input is found by its object name, the same string under which submit() reads the value
    // from the form. Change one and the others must follow.
    amount_ = field->findChild<QLineEdit*>(QStringLiteral("montant"));
    l->addWidget(field);
    auto* chips = new QWidget(body_);
    auto* cl = new FlowLayout(chips, 8, 8);
    const int decimals = MoneyField::decimalsOf(shop.devise);
    for (qint64 amount : CashRegisterSheetState::quickAmounts()) {
        auto* chip = new Chip(state_->moneyText(amount), false, chips);
        chip->setProperty("amount", amount);
        // A chip replaces the typed amount and does not add to it. The amount is in stored units,
        // so it is turned into field text with the decimals of the shop's currency.
        connect(chip, &Chip::clicked, this, [this, amount, decimals] {
            if (amount_) amount_->setText(MoneyField::textOfStored(amount, decimals));
        });
        cl->addWidget(chip);
        chips_ << chip;
    }
    l->addWidget(chips);
    primary_ = PrimaryButton::make(::tr(QStringLiteral("cash_open_action")), [this] { submit(); }, true, false, body_);
    primary_->setObjectName(QStringLiteral("cashSheetPrimary"));
    l->addWidget(primary_);
}

void CashRegisterSheet::buildClose(QVBoxLayout* l) {
    const Boutique& shop = state_->shop();
    // Without a session there is nothing to count: the notice is shown, and amount_ and primary_
    // stay null, which makes submit() do nothing.
    if (!state_->session()) {
        setHeader(::tr(QStringLiteral("cash_close_title")), shop.nom);
        auto* none = HeadingKit::label(::tr(QStringLiteral("cash_no_open_session")), CheckoutUiTheme::subtitle(14, Theme::grey), body_);
        none->setObjectName(QStringLiteral("cashNoSession"));
        none->setAlignment(Qt::AlignCenter);
        none->setWordWrap(true);
        l->addSpacing(12);
        l->addWidget(none);
        l->addSpacing(12);
        return;
    }
    setHeader(::tr(QStringLiteral("cash_close_title")), ::tr(QStringLiteral("cash_session_status_open")));
    // The translation key also serves as the value label's object name, so renaming a key changes
    // the name by which the label can be found.
    auto row = [&](const QString& key, QLabel* value) {
        auto* r = new QHBoxLayout;
        r->addWidget(HeadingKit::label(::tr(key), CheckoutUiTheme::subtitle(14), body_), 1);
        value->setObjectName(key);
        r->addWidget(value);
        l->addLayout(r);
    };
    initial_ = summaryValue(QString(), Theme::darkText, 15, 600, body_);
    total_ = summaryValue(QString(), Theme::brand, 15, 700, body_);
    expected_ = summaryValue(QString(), Theme::darkText, 19, 800, body_);
    row(QStringLiteral("cash_initial_amount"), initial_);
    row(QStringLiteral("cash_transactions_total"), total_);
    row(QStringLiteral("cash_expected_balance"), expected_);

    MakeForm::TextFieldOptions fo;
    fo.money = true;
    fo.currencyCode = shop.devise;
    fo.initialValue = QString::number(state_->expectedBalance());
    fo.padding = QMargins(0, 4, 0, 0);
    fo.validator = [](const QString& t) { return t.trimmed().isEmpty() ? ::tr(QStringLiteral("required")) : QString(); };
    // Typing changes only the difference, so the three figures above are left alone. A change
    // reported before varianceRow_ exists is ignored by refreshVariance().
    fo.onChanged = [this](const QString&) { refreshVariance(); };
    QWidget* field = MakeForm::textField(*form_, ::tr(QStringLiteral("cash_physical_count")), QStringLiteral("montant"), fo);
    amount_ = field->findChild<QLineEdit*>(QStringLiteral("montant"));
    l->addWidget(field);

    varianceRow_ = new QWidget(body_);
    auto* vr = new QHBoxLayout(varianceRow_);
    vr->setContentsMargins(0, 0, 0, 0);
    vr->setSpacing(6);
    l->addWidget(varianceRow_);
    // Must follow the creation of the labels, the field and the row: it fills the first, then
    // reads the count and fills the row.
    refreshSummary();

    auto* warning = HeadingKit::label(::tr(QStringLiteral("cash_close_warning")), {Theme::font(12, 500), Theme::deepOrange, 0}, body_);
    warning->setWordWrap(true);
    l->addWidget(warning);
    primary_ = PrimaryButton::make(::tr(QStringLiteral("close_cash")), [this] { submit(); }, true, false, body_);
    primary_->setObjectName(QStringLiteral("cashSheetPrimary"));
    // Kept while busy too: the kit's loading look would turn it green.
    primary_->setExtraStyle(QStringLiteral("background:%1;").arg(Theme::css(Theme::deepOrange)));
    l->addWidget(primary_);
}

// Runs once while the form is built and again when the session changes under an open form. The
// typed count is not touched, but the variance is worked out afresh: a count of 50 000 that
// matched stops matching once the expected balance moves to 52 000.
void CashRegisterSheet::refreshSummary() {
    if (!state_->session() || !expected_) return;
    const qint64 total = state_->transactionsTotal();
    initial_->setText(state_->moneyText(state_->session()->initialAmount));
    total_->setText(state_->moneyText(total));
    // Zero keeps the brand tone; only a total below zero takes the error tone.
    Theme::setTone(total_, total < 0 ? Theme::Tone::error : Theme::Tone::brand);
    expected_->setText(state_->moneyText(state_->expectedBalance()));
    refreshVariance();
}

void CashRegisterSheet::refreshVariance() {
    if (!varianceRow_) return;
    // Deleted at once, not later, so old and new labels never stand side by side in the row.
    // Direct child widgets alone are taken; the layout is no widget and survives. variance_
    // pointed at one of them and is cleared with them.
    qDeleteAll(varianceRow_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    variance_ = nullptr;
    // Text that cannot be read as money, a blank field included, is compared as a count of 0.
    const qint64 counted = amount_ ? MoneyField::parse(amount_->text(), state_->shop().devise).value_or(0) : 0;
    const auto v = state_->variance(counted);
    varianceRow_->setVisible(v.has_value());
    if (!v) return;
    const QColor color = v->over ? Theme::brand : Theme::errorRed;
    // The cast holds because buildClose() gives this row a QHBoxLayout.
    auto* lay = static_cast<QHBoxLayout*>(varianceRow_->layout());
    lay->addWidget(Icons::label(v->over ? QStringLiteral("trending_up") : QStringLiteral("trending_down"), color, 20, varianceRow_));
    variance_ = HeadingKit::label(::trParams(QStringLiteral("cash_variance"), {{QStringLiteral("amount"), state_->moneyText(v->amount)}}),
                                {Theme::font(14, 700), color, 0}, varianceRow_);
    variance_->setObjectName(QStringLiteral("cashVariance"));
    lay->addWidget(variance_, 1);
}

// Ignored while a submission is running, so a double tap cannot open or close the session twice.
// The value is read after validation has passed.
void CashRegisterSheet::submit() {
    if (!amount_ || state_->busy()) return;
    if (!form_->validate()) return;
    const QVariant value = form_->valueOf(QStringLiteral("montant"));
    const bool opening = state_->mode() == Mode::Open;
    QPointer<CashRegisterSheet> self(this);
    // Captures nothing: what the coroutine needs is passed as parameters and kept in its frame,
    // since the lambda itself is gone once submit() returns. The sheet is held weakly and tested
    // after the wait; the raw state pointer is used only before the first suspension.
    auto run = [](QPointer<CashRegisterSheet> self, CashRegisterSheetState* state, QVariant value, bool opening) -> QCoro::Task<void> {
        // One task per branch: g++ 12 frees a task chosen by a conditional inside co_await twice.
        CashRegisterSheetState::Outcome outcome;
        if (opening) {
            auto task = state->submitOpen(value);
            outcome = co_await std::move(task);
        } else {
            auto task = state->submitClose(value);
            outcome = co_await std::move(task);
        }
        if (!self || outcome == CashRegisterSheetState::Outcome::Abandoned) co_return;
        // After a failure the sheet stays open with the typed amount, so the cashier can try
        // again.
        if (outcome == CashRegisterSheetState::Outcome::Failed) {
            MakeForm::errorMessage(self->toasts_, ::tr(opening ? QStringLiteral("cash_open_error") : QStringLiteral("cash_close_error")),
                                   ::tr(QStringLiteral("error")));
            co_return;
        }
        self->close(true);
        MakeForm::successMessage(self->toasts_, ::tr(opening ? QStringLiteral("cash_open_success") : QStringLiteral("cash_close_success")),
                                 ::tr(QStringLiteral("cash_register")));
    };
    runInBackground(run(self, state_, value, opening), logBackgroundFailure(QStringLiteral("cash register sheet")));
}

// Waits until the sheet is closed. A result without a value counts as false, so only a closing
// with true reports success to the flow.
QCoro::Task<bool> WindowCashRegisterPresenter::showSheet(Boutique shop, Mode mode, bool dismissible) {
    auto* sheet = new CashRegisterSheet(device_, std::move(shop), mode, toasts_);
    sheet->setDismissible(dismissible);
    sheet->open();
    const QVariant v = co_await sheet->result();
    co_return v.isValid() && v.toBool();
}
