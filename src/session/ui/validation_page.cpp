/*
 * Builds the card where the received code is typed and checked. The reply map moves into a
 * ValidationPageState, which then tells whether the console notice goes above the field. The code
 * reaches the state at each change, and both the button and the Return key lead to submit(), which
 * runs verify() once the form validates.
 */
#include "session/ui/validation_page.h"

#include "session/ui/auth_page_util.h"
#include "session/session_services.h"
#include "session/validation_page_state.h"
#include "foundation/offline_safe.h"
#include "ui/form_state.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Returns a widget without a parent; the caller's addWidget() hands it to the card's widget tree,
// which then owns it.
QWidget* consoleNotice() {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("consoleNotice"));
    w->setAttribute(Qt::WA_StyledBackground);
    Theme::setLook(w, "warningFramed");
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(12, 10, 12, 10);
    l->setSpacing(10);
    // Aligned to the top so the icon stays beside the first line when the wrapped text grows
    // taller; the text's stretch of 1 gives it the remaining width.
    l->addWidget(Icons::label(QStringLiteral("info"), Theme::orange, 22), 0, Qt::AlignTop);
    auto* text = new QLabel(::tr("verification_code_console"));
    text->setWordWrap(true);
    text->setFont(Theme::font(13, 600));
    Theme::setTone(text, Theme::Tone::warning);
    l->addWidget(text, 1);
    return w;
}
}  // namespace

ValidationPage::ValidationPage(const AuthPageSources& sources, docdb::Map reply, bool recovery, Navigator& navigator, QWidget* parent)
    : QWidget(parent), feedback_(sources.toasts), state_(new ValidationPageState(std::move(reply), recovery, navigator, feedback_, sources.session.http, this)),
      form_(new FormState(this)) {
    setObjectName(QStringLiteral("ValidationPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scaffold = new AuthScaffold(sources, ::tr("validate_phone_title"), ::tr("validate_phone_subtitle"));
    scaffold->setBackAction([this] { state_->back(); });
    layout->addWidget(scaffold);
    QVBoxLayout* body = scaffold->body();

    // Asked of the state, as reply was already moved from in the initialiser list.
    if (state_->codeOnConsole()) {
        body->addWidget(consoleNotice());
        body->addSpacing(6);
    }

    MakeForm::TextFieldOptions co;
    co.prefixIcon = QStringLiteral("lock");
    // ImhDigitsOnly is a hint to input methods such as an on-screen keyboard and filters nothing
    // typed on a physical one, so codeError still has to judge the text.
    co.keyboardType = Qt::ImhDigitsOnly;
    co.padding = QMargins(0, 6, 0, 0);
    co.validator = authValidator(&ValidationPageState::codeError);
    co.onChanged = [this](const QString& t) { state_->setCode(t); };
    QWidget* code = MakeForm::textField(*form_, ::tr("sms_code"), QStringLiteral("code_sms"), co);
    body->addWidget(code);
    if (QLineEdit* edit = AuthScaffold::lineEditOf(code, QStringLiteral("code_sms")))
        connect(edit, &QLineEdit::returnPressed, this, &ValidationPage::submit);

    body->addWidget(AuthScaffold::submitButton(::tr("validate"), QStringLiteral("validate"), 10, [this] { submit(); }));

    body->addSpacing(6);
    body->addWidget(AuthScaffold::promptLink(::tr("already_registered"), ::tr("sign_in"), [this] { state_->openLogin(); }));
}

void ValidationPage::submit() {
    if (!form_->validate()) return;
    runInBackground([](ValidationPageState* s) -> QCoro::Task<void> { co_await s->verify(); }(state_));
}
