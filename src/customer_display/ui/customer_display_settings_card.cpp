/*
 * Builds the customer display's settings card and keeps its widgets in step with
 * CustomerDisplaySettingsCardState. Edits and button taps go to the state object; its changed
 * signal runs sync(), which sets the widgets from the state's values, and its toast signal becomes
 * a success or error message. The pairing code and its buttons are built only when there is a
 * shop, so sync() has to cope without them. Work on the code runs as background tasks whose
 * failures are logged.
 */
#include "customer_display/ui/customer_display_settings_card.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/settings_card_kit.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* line(const QString& key, int size, int weight, Theme::Tone tone, QWidget* parent) {
    return SettingsCardKit::line(T(key), size, weight, tone, parent);
}

// Drops the bool so that the task can be run as a Task<void>. An exception still passes through
// the co_await to whoever runs it.
QCoro::Task<void> settle(QCoro::Task<bool> running) { co_await running; }

}  // namespace

// The state object is a child of the card and is destroyed with it. toasts is kept by reference
// and has to outlive the card.
CustomerDisplaySettingsCard::CustomerDisplaySettingsCard(platform::DorvikSharedStorage storage,
                                                         std::shared_ptr<CustomerDisplaySessionService> pairing,
                                                         std::optional<Boutique> shop, ToastCenter& toasts, QWidget* parent)
    : QWidget(parent), state_(new CustomerDisplaySettingsCardState(std::move(storage), std::move(pairing), std::move(shop), this)),
      toasts_(toasts) {
    setObjectName(QStringLiteral("customerDisplaySettings"));
    const Theme::Tokens& tk = Theme::tokens();
    QVBoxLayout* l = SettingsCardKit::frame(this);
    l->addWidget(line(QStringLiteral("customer_display_panel_title"), tk.type.large, 800, Theme::Tone::ink, this));

    l->addWidget(line(QStringLiteral("customer_display_welcome_label"), tk.type.caption, 700, Theme::Tone::slate, this));
    welcome_ = new QLineEdit(this);
    welcome_->setObjectName(QStringLiteral("customerDisplayWelcome"));
    welcome_->setPlaceholderText(T(QStringLiteral("customer_display_welcome_hint")));
    Theme::setLook(welcome_, "boxed");
    l->addWidget(welcome_);
    // editingFinished comes on Enter or when the field loses focus, so the text is not passed on
    // at each keystroke.
    connect(welcome_, &QLineEdit::editingFinished, this, [this] { state_->setWelcome(welcome_->text()); });

    prices_ = SettingsCardKit::addSwitch(l, this, QStringLiteral("customerDisplayPrices"), T(QStringLiteral("customer_display_show_prices")));
    autoOpen_ = SettingsCardKit::addSwitch(l, this, QStringLiteral("customerDisplayAutoOpen"), T(QStringLiteral("customer_display_auto_open")),
                                           T(QStringLiteral("customer_display_auto_open_help")));
    // A switch shows what was written: the click is undone and the stored value sets it.
    connect(prices_, &QCheckBox::clicked, this, [this](bool on) { state_->setShowPrices(on); });
    // clicked is emitted for the user's action but not by setChecked(), so sync() can set the
    // switches without sending the values back to the state.
    connect(autoOpen_, &QCheckBox::clicked, this, [this](bool on) { state_->setAutoOpen(on); });

    if (state_->hasShop()) {
        auto* rule = new QFrame(this);
        rule->setFrameShape(QFrame::HLine);
        Theme::setLook(rule, "rule");
        l->addWidget(rule);
        l->addWidget(line(QStringLiteral("customer_display_pairing_code"), tk.type.body, 700, Theme::Tone::ink, this));
        l->addWidget(line(QStringLiteral("customer_display_pairing_code_help"), tk.type.caption, 500, Theme::Tone::slate, this));
        code_ = new QLabel(this);
        code_->setObjectName(QStringLiteral("customerDisplayCode"));
        // Keeps Qt from guessing at rich text, so the code is shown character for character.
        code_->setTextFormat(Qt::PlainText);
        code_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        Theme::setLook(code_, "pickedBox");
        code_->setFont(Theme::font(tk.type.headline, 800));
        code_->setAlignment(Qt::AlignCenter);
        l->addWidget(code_);
        auto* actions = new QHBoxLayout();
        actions->setSpacing(tk.spacing.m);
        // Captures the constructor's locals by reference, so it may only be called in here. Each
        // button also joins codeActions_, through which sync() enables and disables it.
        const auto action = [&](const QString& name, const QString& icon, const QString& key, std::function<void()> onTap) {
            auto* b = new QPushButton(Icons::icon(icon, Theme::brand, 18), T(key), this);
            b->setObjectName(name);
            b->setCursor(Qt::PointingHandCursor);
            Theme::setLook(b, "text");
            Theme::setTone(b, Theme::Tone::brand);
            connect(b, &QPushButton::clicked, this, std::move(onTap));
            actions->addWidget(b);
            codeActions_ << b;
        };
        action(QStringLiteral("customerDisplayCopy"), QStringLiteral("content_copy"), QStringLiteral("customer_display_copy_code"),
               [this] { copyCode(); });
        action(QStringLiteral("customerDisplayDisconnect"), QStringLiteral("link_off"),
               QStringLiteral("customer_display_disconnect_remote"), [this] { askDisconnect(); });
        action(QStringLiteral("customerDisplayNewCode"), QStringLiteral("refresh"), QStringLiteral("customer_display_new_code"),
               [this] { renewCode(); });
        actions->addStretch(1);
        l->addLayout(actions);
    }

    connect(state_, &CustomerDisplaySettingsCardState::changed, this, &CustomerDisplaySettingsCard::sync);
    connect(state_, &CustomerDisplaySettingsCardState::toast, this, [this](bool success, const QString& key) {
        if (success) MakeForm::successMessage(toasts_, T(key), T(QStringLiteral("customer_display_panel_title")));
        else MakeForm::errorMessage(toasts_, T(key), T(QStringLiteral("error")));
    });
    // Fills the widgets at once from what the state already holds. The refresh starts after the
    // signals are connected, so a change or toast it raises reaches the card.
    sync();
    runInBackground(state_->refreshCode(), logBackgroundFailure(QStringLiteral("customer display code")));
}

void CustomerDisplaySettingsCard::sync() {
    // A change that arrives while the user is typing must not overwrite the unfinished text, so
    // the field is left alone as long as it has the focus.
    if (!welcome_->hasFocus()) welcome_->setText(state_->welcome());
    prices_->setChecked(state_->showPrices());
    autoOpen_->setChecked(state_->autoOpen());
    if (code_) code_->setText(state_->code().value_or(QStringLiteral("— — —")));
    // Copy and disconnect need a code to act on; a new one can be asked for without. Idle with no
    // code, only the new code button is enabled; while busy, none of the three is.
    for (QPushButton* b : codeActions_)
        b->setEnabled(!state_->busy() && (state_->code().has_value() || b->objectName() == QLatin1String("customerDisplayNewCode")));
}

void CustomerDisplaySettingsCard::copyCode() {
    if (!state_->code()) return;
    QGuiApplication::clipboard()->setText(*state_->code());
    MakeForm::successMessage(toasts_, T(QStringLiteral("customer_display_code_copied")), T(QStringLiteral("customer_display_panel_title")));
}

// Nothing is disconnected until the user agrees: the task starts only in the confirm callback.
void CustomerDisplaySettingsCard::askDisconnect() {
    MessageBox::confirm(
        T(QStringLiteral("customer_display_disconnect_remote_confirm")),
        [this] {
            // Closes whichever overlay is topmost, so it has to run while the question is still
            // the one on top, before the task starts.
            ModalOverlay::closeTop();
            runInBackground(settle(state_->disconnectRemote()), logBackgroundFailure(QStringLiteral("customer display disconnect")));
        },
        T(QStringLiteral("customer_display_disconnect_remote")), {}, this);
}

// Unlike disconnecting, this starts at once without a question.
void CustomerDisplaySettingsCard::renewCode() {
    runInBackground(settle(state_->newCode()), logBackgroundFailure(QStringLiteral("customer display new code")));
}
