/*
 * Builds the card that sets a new password and drives it from a ResetPasswordState given the phone
 * number and token. Typed text goes to the state through the setters, and three signals come back:
 * obscuredChanged changes how both edits look, cleared resets the form, and passwordChanged opens
 * a message box whose callback leads to sign-in. submit() starts the state's reset coroutine only
 * when the form validates.
 */
#include "session/ui/reset_password_page.h"

#include "foundation/offline_safe.h"
#include "session/reset_password_state.h"
#include "session/ui/auth_page_util.h"
#include "ui/form_state.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

ResetPasswordPage::ResetPasswordPage(const AuthPageSources& sources, QString phoneNumber, QString verificationToken, Navigator& navigator, QWidget* parent)
    : QWidget(parent),
      feedback_(sources.toasts),
      state_(new ResetPasswordState(std::move(phoneNumber), std::move(verificationToken), sources.session, navigator, feedback_, this)),
      form_(new FormState(this)) {
    setObjectName(QStringLiteral("ResetPasswodPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scaffold = new AuthScaffold(sources, ::tr("create_new_password"));
    scaffold->setBackAction([this] { state_->back(); });
    layout->addWidget(scaffold);
    QVBoxLayout* body = scaffold->body();

    // Icon and secrecy are fixed here, since both fields made with this helper are passwords.
    auto field = [&](const char* label, const QString& name, std::function<QString(const QString&)> validator,
                     std::function<void(const QString&)> onChanged) {
        return AuthScaffold::addTextField(*form_, body, ::tr(label), name, QStringLiteral("lock"), true,
                                          std::move(validator), std::move(onChanged));
    };
    QLineEdit* pass = field("password", QStringLiteral("password"), authValidator(&ResetPasswordState::passwordError),
                            [this](const QString& t) { state_->setPassword(t); });
    // The password is read from the state at validation: with "abc1" typed in both fields and the
    // first then changed to "abc2", confirmationError gets "abc2" and "abc1".
    QLineEdit* conf = field(
        "confirm_password", QStringLiteral("password_confirmation"),
        [this](const QString& t) { return authFieldMessage(ResetPasswordState::confirmationError(state_->password(), t)); },
        [this](const QString& t) { state_->setConfirmation(t); });
    connect(state_, &ResetPasswordState::obscuredChanged, this,
            AuthScaffold::addEyeButtons({pass, conf}, true, [this] { state_->toggleObscured(); }));
    connect(state_, &ResetPasswordState::cleared, form_, &FormState::reset);
    connect(state_, &ResetPasswordState::passwordChanged, this, [this] {
        // The box's callback may run after the page is gone, so it holds a QPointer, which turns
        // null when the page is destroyed, instead of this.
        QPointer<ResetPasswordPage> page = this;
        MessageBox::info(::tr("password_update_success"), ::tr("password_update_title"), [page] {
            if (!page) return;
            // Close the overlay first, then navigate: openLogin() is reached through the page that
            // the check above found alive.
            ModalOverlay::closeTop(QVariant(), page);
            page->state()->openLogin();
        }, this);
    });

    body->addWidget(AuthScaffold::submitButton(::tr("change_password"), QStringLiteral("change_password"), 14,
                                               [this] { submit(); }));
}

void ResetPasswordPage::submit() {
    if (!form_->validate()) return;
    runInBackground([](ResetPasswordState* s) -> QCoro::Task<void> { co_await s->reset(); }(state_));
}
