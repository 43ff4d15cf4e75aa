/*
 * Builds the form that deletes a shop once a phrase is typed and a password given, and the dialog
 * that hosts it. The two fields pass their text to the BoutiqueDeleteState, whose changed signal
 * makes refresh() set the controls from it, so the widgets keep no copy of the rules. The button
 * and Return in the password field both lead to confirm(), which awaits the state's answer in the
 * background and emits deleted() on success. The dialog answers deleted() and cancelled() by
 * closing, and calls the caller's function after a deletion.
 */
#include "shop_admin/ui/boutique_delete_view.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "shop_admin/boutique_delete_state.h"
#include "ui/form_dialog.h"
#include "ui/icons.h"
#include "ui/primary_button.h"
#include "ui/theme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Plain text keeps a translation or an error that holds markup characters from being read as rich
// text.
QLabel* text(const QString& s, int size, int weight, Theme::Tone tone) {
    auto* l = new QLabel(s);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    Theme::setText(l, size, weight, tone);
    return l;
}

QLineEdit* field(const QString& name, const QString& hint) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setPlaceholderText(hint);
    e->setMinimumHeight(46);
    Theme::setLook(e, "formField");
    return e;
}
}  // namespace

// The state is a child of the view and is destroyed with it. It receives the translated phrase
// once, here; the label and the placeholder both read it back from the state, so the person sees
// the very phrase the state holds.
BoutiqueDeleteView::BoutiqueDeleteView(BoutiqueAdminService& admin, const Boutique& shop, QWidget* parent)
    : QWidget(parent), state_(new BoutiqueDeleteState(admin, shop, T("delete_confirm_phrase"), this)) {
    setObjectName(QStringLiteral("boutiqueDelete"));
    const auto& type = Theme::tokens().type;
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(20, 18, 20, 16);
    l->setSpacing(10);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(Icons::label(QStringLiteral("delete"), Theme::errorRed, 26));
    head->addWidget(text(T("confirm_deletion"), type.title, 700, Theme::Tone::ink), 1);
    l->addLayout(head);
    l->addWidget(text(T("delete_shop_warning"), type.body, 400, Theme::Tone::slateDark));
    l->addWidget(text(T("type_phrase_to_confirm"), type.caption, 600, Theme::Tone::muted));
    auto* phraseBox = new QWidget;
    phraseBox->setAttribute(Qt::WA_StyledBackground);
    Theme::setLook(phraseBox, "dangerFramed");
    auto* pb = new QVBoxLayout(phraseBox);
    pb->setContentsMargins(12, 10, 12, 10);
    auto* phraseText = text(state_->phrase(), type.control, 800, Theme::Tone::error);
    phraseText->setObjectName(QStringLiteral("confirmPhrase"));
    phraseText->setAlignment(Qt::AlignCenter);
    pb->addWidget(phraseText);
    l->addWidget(phraseBox);
    phrase_ = field(QStringLiteral("phraseField"), state_->phrase());
    phrase_->setInputMethodHints(Qt::ImhUppercaseOnly | Qt::ImhNoPredictiveText);
    // The check mark sits inside the field, and refresh() shows it while the typed phrase matches.
    check_ = phrase_->addAction(Icons::icon(QStringLiteral("check_circle"), Theme::brand, 20), QLineEdit::TrailingPosition);
    l->addWidget(phrase_);
    l->addWidget(text(T("your_password"), type.caption, 600, Theme::Tone::muted));
    password_ = field(QStringLiteral("passwordField"), T("password"));
    password_->setEchoMode(QLineEdit::Password);
    eye_ = password_->addAction(Icons::icon(QStringLiteral("visibility"), Theme::slate, 20), QLineEdit::TrailingPosition);
    // The echo mode itself records whether the password is hidden. It is read before the switch,
    // so the icon chosen afterwards agrees with the new mode.
    connect(eye_, &QAction::triggered, this, [this] {
        const bool hidden = password_->echoMode() == QLineEdit::Password;
        password_->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
        eye_->setIcon(Icons::icon(hidden ? QStringLiteral("visibility_off") : QStringLiteral("visibility"), Theme::slate, 20));
    });
    l->addWidget(password_);
    errorRow_ = new QWidget;
    errorRow_->setObjectName(QStringLiteral("deleteError"));
    auto* er = new QHBoxLayout(errorRow_);
    er->setContentsMargins(0, 0, 0, 0);
    er->setSpacing(6);
    er->addWidget(Icons::label(QStringLiteral("error_outline"), Theme::errorRed, 18));
    error_ = text(QString(), type.small, 600, Theme::Tone::error);
    er->addWidget(error_, 1);
    l->addWidget(errorRow_);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    cancel_ = new QPushButton(T("cancel"));
    cancel_->setObjectName(QStringLiteral("deleteCancel"));
    cancel_->setCursor(Qt::PointingHandCursor);
    Theme::setLook(cancel_, "outline");
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (!state_->busy()) emit cancelled();
    });
    delete_ = PrimaryButton::make(T("delete_button"), [this] { confirm(); });
    delete_->setObjectName(QStringLiteral("deleteConfirm"));
    delete_->setExtraStyle(QStringLiteral("background:%1;").arg(Theme::css(Theme::errorRed)));
    actions->addWidget(cancel_, 1);
    actions->addWidget(delete_, 1);
    l->addLayout(actions);

    connect(phrase_, &QLineEdit::textChanged, state_, &BoutiqueDeleteState::setTypedPhrase);
    connect(password_, &QLineEdit::textChanged, state_, &BoutiqueDeleteState::setPassword);
    // Return is taken from the password field, the last one to fill, and does nothing while
    // canDelete() is false.
    connect(password_, &QLineEdit::returnPressed, this, [this] {
        if (state_->canDelete()) confirm();
    });
    connect(state_, &BoutiqueDeleteState::changed, this, &BoutiqueDeleteView::refresh);
    // No change has been signalled yet, so this first pass is what hides the check mark and the
    // error row on a fresh form.
    refresh();
}

QPushButton* BoutiqueDeleteView::deleteButton() const { return delete_; }

void BoutiqueDeleteView::refresh() {
    const bool busy = state_->busy();
    check_->setVisible(state_->phraseMatches());
    phrase_->setEnabled(!busy);
    password_->setEnabled(!busy);
    cancel_->setEnabled(!busy);
    // The loading state first: it gives the button back its own enabled state.
    delete_->setLoading(busy);
    // Unlike the fields and the cancel button, this one stays enabled while busy; a press then
    // ends at the busy test in confirm().
    delete_->setEnabled(state_->canDelete() || busy);
    error_->setText(state_->errorKey().isEmpty() ? QString() : AppTranslations::tr(state_->errorKey()));
    errorRow_->setVisible(!state_->errorKey().isEmpty());
}

// Public, so it tests the state itself instead of counting on the button: a call during a running
// deletion, or with an incomplete form, returns at once.
void BoutiqueDeleteView::confirm() {
    if (state_->busy() || !state_->canDelete()) return;
    QPointer<BoutiqueDeleteView> self(this);
    // The lambda captures nothing and takes the view as a parameter, because a coroutine keeps its
    // parameters in its own frame, while captures would vanish with the lambda when confirm()
    // returns.
    auto run = [](QPointer<BoutiqueDeleteView> view) -> QCoro::Task<void> {
        QCoro::Task<bool> confirming = view->state_->confirm();
        const bool ok = co_await confirming;
        // The view may have been destroyed during the wait, hence the second test. A false answer
        // emits nothing and leaves the form open.
        if (ok && view) emit view->deleted();
    };
    runInBackground(run(self), logBackgroundFailure(QStringLiteral("shop deletion")));
}

namespace BoutiqueDeleteDialog {

FormDialog* open(BoutiqueAdminService& admin, const Boutique& shop, QWidget* host, std::function<void()> onDeleted) {
    auto* dialog = new FormDialog(host, 460, 0.9);
    dialog->setObjectName(QStringLiteral("boutiqueDeleteDialog"));
    dialog->setDismissible(false);
    auto* view = new BoutiqueDeleteView(admin, shop, dialog->card());
    dialog->cardLayout()->addWidget(view);
    QPointer<FormDialog> guard(dialog);
    QObject::connect(view, &BoutiqueDeleteView::cancelled, dialog, [guard] {
        if (guard) guard->close();
    });
    // The dialog is closed before the callback runs, so a callback that leaves the page does not
    // do it under an open dialog. An empty onDeleted is accepted.
    QObject::connect(view, &BoutiqueDeleteView::deleted, dialog, [guard, onDeleted] {
        if (guard) guard->close(true);
        if (onDeleted) onDeleted();
    });
    dialog->open();
    return dialog;
}

}  // namespace BoutiqueDeleteDialog
