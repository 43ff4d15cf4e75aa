/*
 * Builds a payslip form for one employee and runs the generation behind it. The year, month and
 * comment widgets write each edit straight into the state object, so generate() passes no form
 * values and reads only an outcome back. Busy and warning signals come back from the state to lock
 * the footer and raise toasts. Generation is a background coroutine that can outlive the page, so
 * it checks a QPointer before it touches the page again.
 */
#include "hr/ui/bulletin_generate_page.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "hr/bulletin_generate_state.h"
#include "hr/ui/rh_wait_feedback.h"
#include "session/session_user_source.h"
#include "ui/field_box.h"
#include "ui/list_page_views.h"
#include "ui/make_form.h"
#include "ui/module_page_ui.h"
#include "ui/theme.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {
QString bgpTr(const QString& key) { return AppTranslations::tr(key); }
}  // namespace

BulletinGeneratePage::BulletinGeneratePage(HrUiSources sources, const BulletinGenerateScreen::Args& args, Navigator& nav,
                                           Answer answer, QWidget* parent)
    : ModuleSheetPage(nav, QStringLiteral("bulletinGenerateForm"), QStringLiteral("receipt_long"), bgpTr(QStringLiteral("generate_payslip")),
                  args.employee.nom, parent),
      sources_(sources),
      state_(std::make_unique<BulletinGenerateState>(sources.hr, sources.http, args.shop, args.employee)),
      answer_(std::move(answer)) {
    const FormBody form = formBody(QStringLiteral("bulletinGenerateBody"));
    QVBoxLayout* v = form.fields;

    // The state is the context object of the input connections. As a member it is destroyed before
    // QWidget deletes the child inputs, and its end cuts those connections, so no late signal
    // reaches a dead state.
    BulletinGenerateState* st = state_.get();
    year_ = new QComboBox;
    year_->setObjectName(QStringLiteral("bulletinGenerateYear"));
    Theme::setLook(year_, "module");
    // The year is shown as text but stored as an int in the item data, which lets findData() match
    // the state's int and the handler read it back without parsing.
    for (int y : state_->years()) year_->addItem(QString::number(y), y);
    year_->setCurrentIndex(year_->findData(state_->year()));
    // activated fires on a user's choice and not on setCurrentIndex(), so preselecting the year
    // does not write back to the state.
    connect(year_, &QComboBox::activated, st, [st, this](int i) { st->setYear(year_->itemData(i).toInt()); });
    month_ = new QComboBox;
    month_->setObjectName(QStringLiteral("bulletinGenerateMonth"));
    Theme::setLook(month_, "module");
    for (const QString& m : BulletinGenerateState::months()) month_->addItem(m, m);
    month_->setCurrentIndex(month_->findData(state_->month()));
    connect(month_, &QComboBox::activated, st, [st, this](int i) { st->setMonth(month_->itemData(i).toString()); });
    auto* periods = new QWidget;
    auto* pl = new QBoxLayout(QBoxLayout::LeftToRight, periods);
    periods_ = pl;
    pl->setContentsMargins(0, 0, 0, 0);
    pl->setSpacing(8);
    pl->addWidget(new FieldBox(bgpTr(QStringLiteral("year")), year_, FieldBox::Look::Module), 1);
    pl->addWidget(new FieldBox(bgpTr(QStringLiteral("month")), month_, FieldBox::Look::Module), 1);
    comment_ = new QPlainTextEdit;
    comment_->setObjectName(QStringLiteral("bulletinGenerateComment"));
    Theme::setLook(comment_, "module");
    comment_->setTabChangesFocus(true);
    // Two text lines plus 28 pixels: a line spacing of 17 gives a height of 62.
    comment_->setFixedHeight(comment_->fontMetrics().lineSpacing() * 2 + 28);
    connect(comment_, &QPlainTextEdit::textChanged, st, [st, this] { st->setComment(comment_->toPlainText()); });
    v->addWidget(moduleFormSection(bgpTr(QStringLiteral("select_period")), QStringLiteral("date_range"),
                                   {periods, new FieldBox(bgpTr(QStringLiteral("comment_optional")), comment_, FieldBox::Look::Module)}));
    v->addStretch(1);

    addScrolled(form.widget, QStringLiteral("bulletinGenerateScroll"));

    QPointer<BulletinGeneratePage> self(this);
    // Cancel does nothing while a generation runs, and both callbacks check that the page still
    // exists.
    footer_ = ModuleFormFields::footer([self] { if (self && !self->state_->busy()) self->nav().back(); },
                                       [self] { if (self) self->generate(); }, false);
    footer_->setContentsMargins(16, 0, 16, 0);
    body()->addWidget(footer_);
    connect(st, &BulletinGenerateState::busyChanged, this, [this](bool busy) { footer_->setEnabled(!busy); });
    connect(st, &BulletinGenerateState::warned, this,
            [this](const QString& message, const QString& title) { MakeForm::errorMessage(sources_.toasts, message, title); });
}

// Defined here because unique_ptr needs the complete state type to delete it, and the header only
// declares that type.
BulletinGeneratePage::~BulletinGeneratePage() = default;

void BulletinGeneratePage::generate() {
    if (state_->busy()) return;
    QPointer<BulletinGeneratePage> self(this);
    // The lambda captures nothing: a coroutine's parameters are copied into its frame, while
    // captures would die with the temporary lambda at the first suspension.
    runInBackground([](QPointer<BulletinGeneratePage> page) -> QCoro::Task<void> {
        // Taken before the wait, because the page that holds sources_ may be gone when the outcome
        // arrives.
        ToastCenter& toasts = page->sources_.toasts;
        RhWaitFeedback feedback(toasts);
        auto generating = page->state_->generate(feedback);
        const BulletinGenerateState::Outcome out = co_await generating;
        using Kind = BulletinGenerateState::Outcome::Kind;
        // An ignored outcome ends without a toast, an answer or navigation.
        if (out.kind == Kind::ignored) co_return;
        if (out.kind != Kind::generated) {
            MakeForm::errorMessage(toasts, out.message, out.title);
            co_return;
        }
        // The answer is given before back(), while the page is still on the stack. If the page has
        // gone, both are skipped but the success toast below still appears.
        if (page) {
            if (page->answer_) page->answer_(out.bulletinId);
            page->nav().back();
        }
        MakeForm::successMessage(toasts, out.message, out.title);
    }(self));
}

void registerBulletinGenerateScreen(HrUiSources sources) {
    ScreenPages<BulletinGenerateScreen>::add(
        [sources](const BulletinGenerateScreen::Args& args, Navigator& nav, ScreenPages<BulletinGenerateScreen>::Answer answer) -> QWidget* {
            // The right is checked at each opening, not at registration, so it follows the session
            // of that moment.
            if (!sources.hr.session.can(UserAction::gererBulletins)) return nullptr;
            return new BulletinGeneratePage(sources, args, nav, [answer](QString id) { answer(std::move(id)); });
        });
}

// The year and month side by side, one above the other on a phone: decided in the window the
// form ends up in, which it has no size of while it is built.
void BulletinGeneratePage::resizeEvent(QResizeEvent* event) {
    ModuleSheetPage::resizeEvent(event);
    // periods_ is null until the constructor has made the row, and a resize before that changes
    // nothing.
    if (periods_)
        periods_->setDirection(ListPageViews::windowIsMobile(this) ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}
