/*
 * Takes one payment in a sheet with a keypad, method tiles, an optional cheque number and a pay
 * button. PaymentModalState holds the values: the widgets send it keys, typed text and the chosen
 * method, and its changed signal leads to refresh(), which draws the sheet from it again. The
 * widgets are built once, in the constructor, and afterwards only shown, hidden or restyled. pay()
 * works in the background and closes the sheet on success. showPaymentModal() wraps all this in a
 * coroutine that ends with the sheet's result.
 */
#include "checkout/ui/payment_modal.h"

#include "ui/checkout_ui_theme.h"
#include "checkout/ui/payment_method_pictures.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "ui/heading_kit.h"
#include "ui/dorvik_numpad.h"
#include "ui/fit_scroll.h"
#include "ui/form_state.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/theme.h"
#include "orders/paiement_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>


// args is moved into state_, so the body reads it back through state_->args(). The state and the
// form are children of the modal and go with it; flow and toasts are references and must outlive
// it.
PaymentModal::PaymentModal(CashRegisterFlow& flow, ToastCenter& toasts, PaymentModalState::Args args, Look look, QWidget* host)
    : CheckoutSheet(host, 0.92, 450), state_(new PaymentModalState(flow, std::move(args), this)), toasts_(toasts), look_(std::move(look)),
      form_(new FormState(this)) {
    setDismissible(true);
    const bool phone = mobile();
    const bool input = state_->args().showAmountInput;
    const QColor accent = look_.accent;

    auto* l = panelLayout();
    l->setContentsMargins(20, 0, 20, 18);
    l->setSpacing(10);
    l->addWidget(HeadingKit::sheetHandle(panel()));

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    // The icon is a character of the icon font rather than a picture, so the style sheet's text
    // colour tints it with the accent.
    auto* square = new QLabel(Icons::glyph(look_.icon), panel());
    QFont f(Theme::iconFamily());
    f.setPixelSize(24);
    square->setFont(f);
    square->setAlignment(Qt::AlignCenter);
    square->setFixedSize(44, 44);
    // The caller's accent colours the modal (its kind of payment): computed, so sheets of their own.
    square->setStyleSheet(Theme::sheet(QStringLiteral("background:%1;color:%2;border-radius:@r.large;"))
                              .arg(Theme::css(Theme::alpha(accent, 0.12)), Theme::css(accent)));
    header->addWidget(square, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = HeadingKit::label(look_.title, CheckoutUiTheme::title(20), panel());
    title->setWordWrap(true);
    texts->addWidget(title);
    auto* sub = HeadingKit::label(look_.subtitle, CheckoutUiTheme::subtitle(13, Theme::grey), panel());
    sub->setWordWrap(true);
    texts->addWidget(sub);
    header->addLayout(texts, 1);
    l->addLayout(header);

    // Between the header and the buttons the content scrolls when the window is too short.
    auto* scroll = new FitScroll(120, panel());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("payBody"));
    Theme::setLook(body, "surface");
    // From here l means the scrolled body, and outer keeps the panel's own layout until l is set
    // back. Widgets made with panel() as parent are moved into the body when they are added to l.
    auto* outer = l;
    l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);

    auto* box = new QWidget(panel());
    // The name is also the selector of the style sheet that follows. It keeps the tint to this box
    // and off the labels inside; a new name must be changed in both places.
    box->setObjectName(QStringLiteral("payAmountBox"));
    // Tinted with the caller's accent.
    box->setStyleSheet(Theme::sheet(QStringLiteral("#payAmountBox{background:%1;border-radius:@r.large;}")).arg(Theme::css(Theme::alpha(accent, 0.07))));
    auto* bl = new QVBoxLayout(box);
    bl->setContentsMargins(16, 10, 16, 10);
    bl->setSpacing(2);
    bl->addWidget(HeadingKit::label(::tr(QStringLiteral("amount_to_pay")), CheckoutUiTheme::subtitle(13), box));
    preview_ = HeadingKit::label(QString(), {Theme::font(28, 800), accent, 0}, box);
    preview_->setObjectName(QStringLiteral("payPreview"));
    bl->addWidget(preview_);
    l->addWidget(box);

    // A phone gets the keypad without the text field, so direct_ is not set there. That is why the
    // keypad's callback tests it.
    if (input && !phone) {
        MakeForm::TextFieldOptions fo;
        fo.money = true;
        fo.currencyCode = state_->args().currency;
        fo.padding = QMargins(0, 0, 0, 0);
        fo.onChanged = [this](const QString& t) { state_->setDirectText(t); };
        QWidget* field = MakeForm::textField(*form_, ::tr(QStringLiteral("payment_modal_type_here")), QStringLiteral("number"), fo);
        // The field is found by the name passed to textField(), so the two strings have to match.
        direct_ = field->findChild<QLineEdit*>(QStringLiteral("number"));
        direct_->setText(state_->keypadText());
        l->addWidget(field);
    }
    if (input) {
        DorvikNumpad::Style ns;
        ns.keyWidth = ns.keyHeight = phone ? 70 : 60;
        ns.spacing = 8;
        ns.radius = 12;
        ns.decimal = state_->decimalsAllowed();
        ns.borderColor = Theme::alpha(accent, 0.3);
        ns.labelFont = Theme::font(22, 700);
        numpad_ = new DorvikNumpad(ns, [this](const QString& key) {
            // The key goes to the state first, which decides what the text becomes; the field then
            // copies the result. Equal texts are skipped, which avoids a needless trip back
            // through onChanged.
            state_->pressKey(key);
            if (direct_ && direct_->text() != state_->keypadText()) direct_->setText(state_->keypadText());
        }, panel());
        l->addWidget(numpad_, 0, Qt::AlignHCenter);
    }

    l->addWidget(HeadingKit::label(::tr(QStringLiteral("payment_modal_method")), CheckoutUiTheme::title(15), panel()));
    auto* methods = new QHBoxLayout;
    methods->setSpacing(8);
    // Five tiles of 70 in a row; a phone narrower than that gets smaller tiles, never a hidden one.
    const QWidget* window = parentWidget();
    // Takes off the two 20 px side margins, four gaps of 8 and the scroll bar. The full 450 leaves
    // 366, or 73 a tile, held to 70. A 360 px phone leaves 276, or 55 a tile. The lower bound is
    // 48.
    const int room = (phone && window ? window->width() : 450) - 40 - 4 * 8 - 12;  // less a scroll bar
    tileSide_ = qBound(48, room / 5, 70);
    for (const auto& m : PaymentModalState::methods()) {
        auto* tile = new QPushButton(panel());
        tile->setObjectName(QStringLiteral("method_") + m.text);
        tile->setFixedSize(tileSide_, tileSide_);
        tile->setCursor(Qt::PointingHandCursor);
        tile->setToolTip(PaiementLabels::methodLabel(m.text));
        // The logo keeps its share of the tile in whole pixels: 50 in a tile of 70, 39 in one of
        // 55.
        const int logo = tileSide_ * 50 / 70;
        tile->setIcon(QIcon(PaymentMethodPictures::picture(m.asset, logo)));
        tile->setIconSize(QSize(logo, logo));
        connect(tile, &QPushButton::clicked, this, [this, text = m.text] { state_->selectMethod(text); });
        methods->addWidget(tile);
        tiles_.insert(m.text, tile);
    }
    methods->addStretch(1);
    l->addLayout(methods);

    MakeForm::TextFieldOptions co;
    co.padding = QMargins(0, 0, 0, 0);
    co.onChanged = [this](const QString& t) { state_->setChequeNumber(t); };
    // Built whatever the method, then shown or hidden by refresh(), so choosing another method
    // never has to create or delete it.
    chequeBox_ = MakeForm::textField(*form_, ::tr(QStringLiteral("check_number_optional")), QStringLiteral("noCheque"), co);
    cheque_ = chequeBox_->findChild<QLineEdit*>(QStringLiteral("noCheque"));
    cheque_->setPlaceholderText(::tr(QStringLiteral("check_number_optional")));
    l->addWidget(chequeBox_);

    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    // Back to the panel's layout: the buttons stay outside the scrolled part and remain in view on
    // a short window.
    l = outer;

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto* quit = new QPushButton(::tr(QStringLiteral("quit")), panel());
    quit->setObjectName(QStringLiteral("payQuit"));
    quit->setMinimumHeight(48);
    // Outlined in the caller's accent.
    quit->setStyleSheet(Theme::sheet(QStringLiteral("QPushButton{background:@surface;color:%1;border:@sp.hair solid %1;border-radius:@r.large;font-weight:@w.bold;}"))
                            .arg(Theme::css(accent)));
    connect(quit, &QPushButton::clicked, this, [this] { close(); });
    // The caption is left empty here, as is the preview's text above; the refresh() at the end
    // fills both.
    pay_ = new QPushButton(Icons::icon(QStringLiteral("check"), Theme::onBrand, 20), QString(), panel());
    pay_->setObjectName(QStringLiteral("payButton"));
    pay_->setMinimumHeight(48);
    // Filled with the caller's accent, paler while it cannot be pressed.
    pay_->setStyleSheet(Theme::sheet(QStringLiteral("QPushButton{background:%1;color:@onBrand;border:none;border-radius:@r.large;font-weight:@w.heavy;}"
                                                    "QPushButton:disabled{background:%2;}"))
                            .arg(Theme::css(accent), Theme::css(Theme::alpha(accent, 0.5))));
    connect(pay_, &QPushButton::clicked, this, &PaymentModal::pay);
    buttons->addWidget(quit, 1);
    buttons->addWidget(pay_, 2);
    l->addLayout(buttons);

    // Connected last, because refresh() uses the preview, the pay button and the cheque field
    // without testing them. Changes made to the state while the sheet is being built are picked up
    // by the direct call below.
    connect(state_, &PaymentModalState::changed, this, &PaymentModal::refresh);
    // Blocks a second press while a payment is running and frees the button when it ends without
    // closing the sheet.
    connect(state_, &PaymentModalState::payingChanged, this, [this](bool paying) { pay_->setEnabled(!paying); });
    refresh();
}

// Brings the widgets in line with the state. It leaves the typed amount field alone, which follows
// the keypad in the callback above.
void PaymentModal::refresh() {
    preview_->setText(state_->preview());
    pay_->setText(state_->payLabel());
    const bool cheque = state_->chequeShown();
    // A number typed for a cheque must not stay behind once another method hides the field. The
    // test for an empty text also stops the round if clear() leads back here through
    // setChequeNumber().
    if (!cheque && !cheque_->text().isEmpty()) cheque_->clear();
    chequeBox_->setVisible(cheque);
    const QColor accent = look_.accent;
    for (auto it = tiles_.begin(); it != tiles_.end(); ++it) {
        const bool on = state_->method() == it.key();
        // The sheet's width and height leave out the border, so it is taken off twice: in a tile
        // of 70 the chosen one gets 66 plus two borders of 2, the others 68 plus two of 1. The
        // outer size stays 70 and the row does not shift.
        const int border = on ? 2 : 1;
        // The chosen tile takes the caller's accent: computed, so a sheet of its own.
        it.value()->setStyleSheet(Theme::sheet(QStringLiteral("QPushButton{background:%1;border:%2px solid %3;border-radius:@r.large;padding:0;"
                                                              "min-width:%4px;max-width:%4px;min-height:%4px;max-height:%4px;}"))
                                      .arg(Theme::css(on ? Theme::alpha(accent, 0.12) : Theme::surface))
                                      .arg(border)
                                      .arg(Theme::css(on ? accent : Theme::alpha(Theme::border, 0.9)))
                                      .arg(tileSide_ - 2 * border));
    }
    // Showing or hiding the cheque field changes the height needed, so the sheet is laid out
    // again.
    layoutContent();
}

void PaymentModal::pay() {
    QPointer<PaymentModal> self(this);
    // The lambda captures nothing and takes all it needs as parameters. The coroutine keeps its
    // parameters while it waits, whereas captures would vanish with the lambda object when pay()
    // returns.
    auto run = [](QPointer<PaymentModal> self, PaymentModalState* state, ToastCenter& toasts) -> QCoro::Task<void> {
        auto paying = state->pay();
        const PaymentModalState::Outcome out = co_await paying;
        // The sheet may have been deleted during the wait, and its state with it, so neither is
        // touched past this point unless self is still set.
        if (!self) co_return;
        if (out.paid) {
            self->close();
            co_return;
        }
        if (out.error) MakeForm::waitWidget(false);
        // An unpaid outcome leaves the sheet open for another try. With an empty title nothing is
        // shown.
        if (!out.title.isEmpty()) MakeForm::errorMessage(toasts, out.message, out.title);
    };
    runInBackground(run(self, state_, toasts_), logBackgroundFailure(QStringLiteral("payment modal")));
}

namespace PaymentModalUi {
// Strings and the colour are taken by value so that they survive in the coroutine; flow and toasts
// must live until it ends. The sheet's own result is dropped, so news of the payment reaches the
// caller through onPay.
QCoro::Task<void> showPaymentModal(CashRegisterFlow& flow, ToastCenter& toasts, QString shopId, QString currency, QString icon, qint64 amount,
                                   PaymentModalState::Callback onPay, QColor accent, bool exactAmount, QString subtitle,
                                   QString title, bool showAmountInput, QWidget* host) {
    PaymentModalState::Args a;
    a.shopId = shopId;
    a.currency = currency;
    a.amount = amount;
    a.onPay = std::move(onPay);
    a.exactAmount = exactAmount;
    a.showAmountInput = showAmountInput;
    // The look is filled by position: icon, accent, title, subtitle. The parameters name the
    // subtitle before the title, and as both are strings a swap would compile unnoticed.
    auto* modal = new PaymentModal(flow, toasts, std::move(a), {icon, accent, title, subtitle}, host);
    modal->open();
    co_await modal->result();
}
}  // namespace PaymentModalUi
