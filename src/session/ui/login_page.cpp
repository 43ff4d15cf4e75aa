/*
 * Builds the sign-in card and wires it to a LoginPageState. The phone and password are copied into
 * the state as they change, so signIn() takes no arguments. The button and the Return key in the
 * password field both end in submit(), which lets the form's validators decide before the sign-in
 * coroutine starts. The links hand over to the state, which was given the navigator.
 */
#include "session/ui/login_page.h"

#include "foundation/country_detector.h"
#include "foundation/offline_safe.h"
#include "session/login_page_state.h"
#include "session/ui/auth_page_util.h"
#include "ui/form_state.h"
#include "ui/make_form.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// feedback_ has to be built before state_, whose constructor is handed it. It holds the
// ToastCenter by reference, so that object must outlive the page.
LoginPage::LoginPage(const AuthPageSources& sources, Navigator& navigator, QWidget* parent)
    : QWidget(parent), feedback_(sources.toasts), state_(new LoginPageState(sources.session, navigator, feedback_, this)), form_(new FormState(this)) {
    setObjectName(QStringLiteral("LoginPage"));
    // Started now (not awaited) so the phone field can default to the detected country.
    sources.country.getCountry(this, [](const QString&) {});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scaffold = new AuthScaffold(sources, ::tr("login_title"));
    layout->addWidget(scaffold);
    QVBoxLayout* body = scaffold->body();

    body->addWidget(AuthScaffold::phoneField(sources, *form_, QStringLiteral("phone"), ::tr("phone_number"),
                                             authValidator(&LoginPageState::phoneError),
                                             [this](const QString& dial, const QString& national) { state_->setPhone(dial, national); }));

    MakeForm::TextFieldOptions pw;
    pw.obscureText = true;
    pw.prefixIcon = QStringLiteral("lock");
    pw.padding = QMargins(0, 6, 0, 0);
    pw.validator = authValidator(&LoginPageState::passwordError);
    pw.onChanged = [this](const QString& t) { state_->setPassword(t); };
    QWidget* password = MakeForm::textField(*form_, ::tr("password"), QStringLiteral("password"), pw);
    body->addWidget(password);
    if (QLineEdit* edit = AuthScaffold::lineEditOf(password, QStringLiteral("password"))) {
        // Pressing the eye only toggles the state; the function addEyeButtons returns changes the
        // field when obscuredChanged arrives.
        connect(state_, &LoginPageState::obscuredChanged, this,
                AuthScaffold::addEyeButtons({edit}, state_->obscured(), [this] { state_->toggleObscured(); }));
        connect(edit, &QLineEdit::returnPressed, this, &LoginPage::submit);
    }

    body->addWidget(AuthScaffold::link(::tr("forgot_password"), [this] { state_->openForgotPassword(); }, Qt::AlignRight));

    body->addWidget(AuthScaffold::submitButton(::tr("login_button"), QStringLiteral("login_button"), 6, [this] { submit(); }));

    body->addSpacing(6);
    body->addWidget(AuthScaffold::promptLink(::tr("new_user"), ::tr("create_account"), [this] { state_->openRegistration(); }));
}

void LoginPage::submit() {
    if (!form_->validate()) return;
    // The state travels as a parameter, not a capture: a coroutine copies its parameters into its
    // frame, while the captures of this temporary lambda would be gone once the statement ends.
    runInBackground([](LoginPageState* s) -> QCoro::Task<void> { co_await s->signIn(); }(state_));
}
