/*
 * Builds a numeric keypad inside a checkout sheet and hands the number to a waiting coroutine. The
 * key grid and the direct field both write into KeyPadState, whose textChanged signal runs
 * refresh() for the preview and the save button. The header buttons and the action row lead to
 * validate() and cancel(), which ask the state whether the sheet should close. The amount travels
 * in a shared pointer that dorvikKeyPad() takes before opening the sheet and reads once the wait
 * is over.
 */
#include "ui/key_pad_sheet.h"

#include "ui/checkout_ui_theme.h"
#include "foundation/app_translations.h"
#include "ui/dorvik_numpad.h"
#include "ui/form_state.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QToolButton* iconButton(const QString& icon, const QColor& color, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setProperty("look", QStringLiteral("icon"));
    b->setIcon(Icons::icon(icon, color, 24));
    b->setIconSize(QSize(24, 24));
    b->setFixedSize(40, 40);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}
}  // namespace

KeyPadSheet::KeyPadSheet(KeyPadState::Options options, QWidget* host)
    : CheckoutSheet(host, 0.9, 450), state_(new KeyPadState(std::move(options), this)), form_(new FormState(this)) {
    setDismissible(true);
    // The constructor argument has been moved into the state, so the options are read back from
    // there.
    const KeyPadState::Options& o = state_->options();
    const bool phone = mobile();
    const QWidget* window = parentWidget();
    // Without a parent window this stays false, and the larger 75 pixel keys are used outside a
    // phone.
    const bool landscape = window && window->width() > window->height();

    auto* l = panelLayout();
    l->setContentsMargins(20, 14, 20, 18);
    l->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(Icons::label(QStringLiteral("calculate"), Theme::brand, 24, panel()));
    // The leading :: picks the application's translation function; a plain tr would find QObject's
    // own inside this class.
    auto* title = HeadingKit::label(o.title.isEmpty() ? ::tr(QStringLiteral("numeric_input")) : o.title, CheckoutUiTheme::title(18), panel());
    header->addWidget(title, 1);
    auto* close = iconButton(QStringLiteral("close"), Theme::closeGrey, panel());
    close->setToolTip(::tr(QStringLiteral("cancel")));
    connect(close, &QToolButton::clicked, this, &KeyPadSheet::cancel);
    save_ = iconButton(QStringLiteral("save"), Theme::brand, panel());
    connect(save_, &QToolButton::clicked, this, &KeyPadSheet::validate);
    header->addWidget(close);
    header->addWidget(save_);
    l->addLayout(header);

    auto* box = new QWidget(panel());
    box->setObjectName(QStringLiteral("amountBox"));
    Theme::setLook(box, "well");
    auto* bl = new QVBoxLayout(box);
    bl->setContentsMargins(16, 10, 16, 10);
    bl->setSpacing(2);
    // Every keypad outside money mode asks for a count: its box does not say "amount".
    auto* boxLabel = HeadingKit::label(::tr(o.money ? QStringLiteral("amount") : QStringLiteral("quantity")),
                                       CheckoutUiTheme::subtitle(13), box);
    boxLabel->setObjectName(QStringLiteral("keypadBoxLabel"));
    bl->addWidget(boxLabel);
    preview_ = HeadingKit::label(QString(), {Theme::font(30, 800), Theme::brand, 0}, box);
    preview_->setObjectName(QStringLiteral("keypadPreview"));
    bl->addWidget(preview_);
    l->addWidget(box);

    if (!phone) {
        MakeForm::TextFieldOptions fo;
        fo.money = o.money;
        fo.currencyCode = o.currencyCode;
        fo.padding = QMargins(0, 0, 0, 0);
        fo.onChanged = [this](const QString& t) { state_->setDirectText(t); };
        QWidget* field = MakeForm::textField(*form_, ::tr(QStringLiteral("enter_directly")), QStringLiteral("number"), fo);
        // Stays null on a phone, where no field is built, so code using direct_ has to check it
        // first.
        direct_ = field->findChild<QLineEdit*>(QStringLiteral("number"));
        l->addWidget(field);
    }

    DorvikNumpad::Style ns;
    ns.keyWidth = ns.keyHeight = phone ? 90 : (landscape ? 60 : 75);
    ns.spacing = (!phone && landscape) ? 8 : 12;
    ns.radius = 12;
    ns.decimal = state_->decimalsAllowed();
    ns.background = Theme::paleField;
    numpad_ = new DorvikNumpad(ns, [this](const QString& key) {
        state_->pressKey(key);
        // Mirrors the key press into the direct field. An equal field is left alone, because
        // setText() would move its cursor to the end and drop the selection.
        if (direct_ && direct_->text() != state_->text()) direct_->setText(state_->text());
    }, panel());
    l->addWidget(numpad_, 0, Qt::AlignHCenter);

    // The kit's action row, with the keypad's icons on its two buttons.
    QWidget* actions = CheckoutUiTheme::sheetActions(
        ::tr(QStringLiteral("cancel")), [this] { cancel(); }, [this] { validate(); }, ::tr(QStringLiteral("validate_button")),
        {.compact = phone});
    actions->layout()->setContentsMargins(0, 4, 0, 0);
    // The buttons are found by the names they carry from sheetActions(), so the lookup has to come
    // before they get the keypad's own names.
    auto* cancelBtn = actions->findChild<QPushButton*>(QStringLiteral("sheetActionsCancel"));
    auto* validateBtn = actions->findChild<QPushButton*>(QStringLiteral("sheetActionsConfirm"));
    cancelBtn->setObjectName(QStringLiteral("keypadCancel"));
    cancelBtn->setIcon(Icons::icon(QStringLiteral("close"), Theme::darkText, 20));
    validateBtn->setObjectName(QStringLiteral("keypadValidate"));
    validateBtn->setIcon(Icons::icon(QStringLiteral("check"), Theme::onBrand, 20));
    l->addWidget(actions);

    connect(state_, &KeyPadState::textChanged, this, &KeyPadSheet::refresh);
    // The signal was connected only now, so this first call fills the preview and sets the save
    // button. It needs preview_ and save_ to exist already.
    refresh();
}

void KeyPadSheet::refresh() {
    preview_->setText(state_->preview());
    // The text decides, not its value: a state text of "0" still enables saving.
    const bool any = !state_->text().isEmpty();
    save_->setEnabled(any);
    save_->setToolTip(::tr(any ? QStringLiteral("validate_and_save") : QStringLiteral("enter_amount")));
}

void KeyPadSheet::validate() {
    // The result is stored even when the state wants the sheet kept open, so a later cancel still
    // returns the last validated amount: 500 validated, then cancel(), gives 500.
    const auto next = state_->validate();
    *result_ = state_->result();
    if (next == KeyPadState::Next::Close) close(QVariant(*result_));
}

// Leaves result_ as it is, so the caller gets 0 only if no earlier validation stored something
// else.
void KeyPadSheet::cancel() {
    if (state_->cancel() == KeyPadState::Next::Close) close();
}

namespace KeyPad {
QCoro::Task<qint64> dorvikKeyPad(KeyPadState::Options options, QWidget* host) {
    auto* sheet = new KeyPadSheet(std::move(options), host);
    // Taken while the sheet still exists; after the wait it may be gone, and only this pointer is
    // read.
    const std::shared_ptr<qint64> result = sheet->lastResult();
    sheet->open();
    co_await sheet->result();
    co_return *result;
}
}  // namespace KeyPad
