/*
 * Builds the phone number card for two flows from one constructor, where recovery picks the object
 * name, the texts and whether a sign-in link is added. The phone field writes the dial code and
 * number into a VerifyPhoneState, and submit() runs its sendCode() after the form validates. When
 * the state signals cleared, the form is reset.
 */
#include "session/ui/verify_phone_page.h"

#include "foundation/country_detector.h"
#include "foundation/offline_safe.h"
#include "session/session_services.h"
#include "session/ui/auth_page_util.h"
#include "session/verify_phone_state.h"
#include "ui/form_state.h"
#include "ui/make_form.h"

#include <QPushButton>
#include <QVBoxLayout>

VerifyPhonePage::VerifyPhonePage(const AuthPageSources& sources, bool recovery, Navigator& navigator, QWidget* parent)
    : QWidget(parent), feedback_(sources.toasts), state_(new VerifyPhoneState(recovery, navigator, feedback_, sources.session.http, this)), form_(new FormState(this)) {
    setObjectName(recovery ? QStringLiteral("ForgotPasswordPage") : QStringLiteral("VerifyPhonePage"));
    // The answer is dropped: the call is there to start detection before phoneField() below is
    // built from the same sources.
    sources.country.getCountry(this, [](const QString&) {});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scaffold = recovery ? new AuthScaffold(sources, ::tr("verify_phone_title"), ::tr("verify_phone_subtitle"))
                              : new AuthScaffold(sources, ::tr("validate_phone_title"), ::tr("validate_phone_subtitle"));
    scaffold->setBackAction([this] { state_->back(); });
    layout->addWidget(scaffold);
    QVBoxLayout* body = scaffold->body();

    body->addWidget(AuthScaffold::phoneField(sources, *form_, QStringLiteral("phone"), ::tr("phone_number"),
                                             authValidator(&VerifyPhoneState::phoneError),
                                             [this](const QString& dial, const QString& national) { state_->setPhone(dial, national); }));
    connect(state_, &VerifyPhoneState::cleared, form_, &FormState::reset);

    body->addWidget(AuthScaffold::submitButton(::tr("validate"), QStringLiteral("validate"), 10, [this] { submit(); }));

    if (!recovery) {
        body->addSpacing(6);
        body->addWidget(AuthScaffold::promptLink(::tr("already_registered"), ::tr("sign_in"), [this] { state_->openLogin(); }));
    }
}

void VerifyPhonePage::submit() {
    if (!form_->validate()) return;
    // The pointer is an argument because captures of this temporary lambda would not outlive the
    // statement, while the coroutine may.
    runInBackground([](VerifyPhoneState* s) -> QCoro::Task<void> { co_await s->sendCode(); }(state_));
}
