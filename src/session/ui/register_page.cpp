/*
 * Builds the registration card around a RegisterPageState that gets the phone number and
 * verification token up front, so the card asks only for a name, a business and the password
 * twice. One local helper makes the four fields, tying a label, a form name, a validator and a
 * setter together, and the setters keep the state current as the user types. submit() validates
 * the form, then runs the state's own submit coroutine, which takes nothing from the widgets.
 */
#include "session/ui/register_page.h"

#include "foundation/offline_safe.h"
#include "session/register_page_state.h"
#include "session/ui/auth_page_util.h"
#include "ui/form_state.h"
#include "ui/make_form.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// phoneNumber and verificationToken are moved into the state, so the constructor body must not
// read them.
RegisterPage::RegisterPage(const AuthPageSources& sources, QString phoneNumber, QString verificationToken, Navigator& navigator, QWidget* parent)
    : QWidget(parent),
      feedback_(sources.toasts),
      state_(new RegisterPageState(std::move(phoneNumber), std::move(verificationToken), sources.session, navigator, feedback_, this)),
      form_(new FormState(this)) {
    setObjectName(QStringLiteral("RegisterPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scaffold = new AuthScaffold(sources, ::tr("register_title"));
    layout->addWidget(scaffold);
    QVBoxLayout* body = scaffold->body();

    // Capturing by reference holds because the helper is called only inside this constructor. The
    // order of the calls is the order of the fields on the card.
    auto field = [&](const char* label, const QString& name, const QString& icon, bool secret,
                     std::function<QString(const QString&)> validator, std::function<void(const QString&)> onChanged) {
        return AuthScaffold::addTextField(*form_, body, ::tr(label), name, icon, secret, std::move(validator),
                                          std::move(onChanged));
    };
    field("first_last_name", QStringLiteral("nom"), QStringLiteral("person"), false, authValidator(&RegisterPageState::requiredError),
          [this](const QString& t) { state_->setNom(t); });
    field("establishment_shop", QStringLiteral("entreprise"), QStringLiteral("store"), false,
          authValidator(&RegisterPageState::requiredError), [this](const QString& t) { state_->setEntreprise(t); });
    QLineEdit* pass = field("password", QStringLiteral("password"), QStringLiteral("lock"), true,
                            authValidator(&RegisterPageState::passwordError), [this](const QString& t) { state_->setPassword(t); });
    // The confirmation is checked against the password as it stands when the form validates.
    QLineEdit* conf = field(
        "password_confirmation", QStringLiteral("password_confirmation"), QStringLiteral("lock"), true,
        [this](const QString& t) { return authFieldMessage(RegisterPageState::confirmationError(state_->password(), t)); },
        [this](const QString& t) { state_->setConfirmation(t); });
    // The literal true is the look both edits start with; later changes come through
    // obscuredChanged.
    connect(state_, &RegisterPageState::obscuredChanged, this,
            AuthScaffold::addEyeButtons({pass, conf}, true, [this] { state_->toggleObscured(); }));

    body->addWidget(AuthScaffold::submitButton(::tr("register_button"), QStringLiteral("register_button"), 14,
                                               [this] { submit(); }));

    body->addSpacing(6);
    body->addWidget(AuthScaffold::promptLink(::tr("already_registered"), ::tr("sign_in"), [this] { state_->openLogin(); }));
}

void RegisterPage::submit() {
    if (!form_->validate()) return;
    // state_ is passed as an argument so the coroutine frame keeps its own copy of the pointer.
    runInBackground([](RegisterPageState* s) -> QCoro::Task<void> { co_await s->submit(); }(state_));
}
