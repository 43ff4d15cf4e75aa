/*
 * Lays out the custom-domain part of the settings and connects it to a state object that does the
 * actual work. Typing, the return key and the check button feed the state; its changed signal
 * comes back to follow(), while busyChanged and toast go on to the MakeForm helpers. The wizard
 * underneath is given the same state and follows it by itself. Both constructors end in build(),
 * which needs state_ to be set.
 */
#include "storefront/ui/site_web_domain_section.h"

#include "foundation/app_translations.h"
#include "storefront/ui/site_web_domain_wizard.h"
#include "ui/field_box.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/surfaces.h"
#include "ui/theme.h"
#include "ui/theme_tokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

SiteWebDomainSection::SiteWebDomainSection(SiteWebDomainSources sources, SiteWebBoutique settings,
                                           std::function<void(const SiteWebBoutique&)> onChanged, ToastCenter& toasts, QWidget* parent)
    : SiteWebDomainSection(new SiteWebDomainSectionState(std::move(sources), std::move(settings), std::move(onChanged)), toasts, parent) {}

SiteWebDomainSection::SiteWebDomainSection(SiteWebDomainSectionState* state, ToastCenter& toasts, QWidget* parent)
    : QWidget(parent), state_(state), toasts_(toasts) {
    setObjectName(QStringLiteral("SiteWebDomainSection"));
    // The widget takes ownership of the state it was given, including one passed in by a subclass,
    // so nobody else may delete it.
    state_->setParent(this);
    build();
}

// The state can still be read here: it is a child object, and QWidget deletes its children only
// after this body has run.
SiteWebDomainSection::~SiteWebDomainSection() {
    // A step still waiting must not leave the window covered.
    if (state_->preparing() || state_->verifying()) MakeForm::waitWidget(false);
}

void SiteWebDomainSection::build() {
    const Theme::Tokens& t = Theme::tokens();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(t.spacing.l);

    auto* explanation = new QLabel(T("public_website_domain_step_0"), this);
    explanation->setObjectName(QStringLiteral("domainExplanation"));
    explanation->setWordWrap(true);
    Theme::setText(explanation, t.type.small, QFont::Normal, Theme::Tone::slate);
    layout->addWidget(explanation);

    auto* row = new QHBoxLayout;
    row->setSpacing(t.spacing.m);
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("domainField"));
    FieldLook::decorate(field_, T("public_website_domain_placeholder"), QStringLiteral("language"), {}, FieldBox::Look::Module);
    field_->setText(state_->domainText());
    // The right is read once for the field, when it is built, whereas follow() reads it again for
    // the button. Text in a read-only field can still be selected and copied.
    field_->setReadOnly(!state_->mayManage());
    auto* box = new FieldBox(T("public_website_domain_label"), field_, FieldBox::Look::Module, this);
    row->addWidget(box, 1);

    end_ = new QStackedWidget(this);
    // The fixed size keeps the row from shifting when the button and the spinner swap places.
    end_->setFixedSize(40, 40);
    prepare_ = new QToolButton(end_);
    prepare_->setObjectName(QStringLiteral("domainPrepare"));
    prepare_->setIcon(Icons::icon(QStringLiteral("check_circle"), Theme::brand, 24));
    prepare_->setIconSize(QSize(24, 24));
    prepare_->setToolTip(T("save"));
    prepare_->setAutoRaise(true);
    prepare_->setCursor(Qt::PointingHandCursor);
    Theme::setLook(prepare_, "icon");
    // The button must be added first and the spinner's holder second, as follow() picks them by
    // index 0 and 1.
    end_->addWidget(prepare_);
    // A stacked widget stretches its page to the full 40 by 40, so a holder with a layout keeps
    // the spinner small and centred.
    auto* spinHolder = new QWidget(end_);
    auto* sl = new QVBoxLayout(spinHolder);
    sl->setContentsMargins(0, 0, 0, 0);
    spinner_ = new Spinner(18, 2, Theme::brand, spinHolder);
    spinner_->setObjectName(QStringLiteral("domainPrepareSpinner"));
    sl->addWidget(spinner_, 0, Qt::AlignCenter);
    end_->addWidget(spinHolder);
    // Level with the text box under the label.
    auto* endColumn = new QVBoxLayout;
    endColumn->addStretch(1);
    endColumn->addWidget(end_);
    row->addLayout(endColumn);
    layout->addLayout(row);

    wizard_ = new SiteWebDomainWizard(*state_, this);
    layout->addWidget(wizard_);

    // textEdited fires for the user's typing but not for setText(), so filling the field from code
    // doesn't reach the state.
    connect(field_, &QLineEdit::textEdited, state_, &SiteWebDomainSectionState::setDomainText);
    connect(field_, &QLineEdit::returnPressed, state_, &SiteWebDomainSectionState::startPrepare);
    connect(prepare_, &QToolButton::clicked, state_, &SiteWebDomainSectionState::startPrepare);
    connect(state_, &SiteWebDomainSectionState::changed, this, &SiteWebDomainSection::follow);
    connect(state_, &SiteWebDomainSectionState::busyChanged, this, [](bool busy) { MakeForm::waitWidget(busy); });
    connect(state_, &SiteWebDomainSectionState::toast, this, [this](bool success, const QString& message, const QString& title) {
        if (success) MakeForm::successMessage(toasts_, message, title);
        else MakeForm::errorMessage(toasts_, message, title);
    });
    // The signals report later changes only, so the starting look is set by hand.
    follow();
}

// Runs on each change of the state. The field's text is left alone, so the cursor isn't disturbed
// while the user types.
void SiteWebDomainSection::follow() {
    end_->setCurrentIndex(state_->preparing() ? 1 : 0);
    prepare_->setEnabled(!state_->preparing() && state_->mayManage());
}
