/*
 * Runs a currency change job behind a modal card and mirrors its state in the widgets. show()
 * builds and opens the dialog, starts the state's run() in the background and then waits for the
 * close. While the job reports, the state's changed signal leads to refresh(), which sets the
 * texts, the bar and the visible view from the state. Success stores the outcome in a holder
 * shared with show() and closes with true; a failure leaves the dialog open, so that retry() can
 * start run() again on the same state.
 */
#include "currency_archive/ui/currency_archive_progress_dialog.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "ui/checkout_ui_theme.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/primary_button.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// The heading's small rounded badge: green with the progress glyph, red with the alert one.
class ArchiveProgressBadge : public QWidget {
public:
    explicit ArchiveProgressBadge(QWidget* parent) : QWidget(parent) { setFixedSize(40, 40); }
    void setFailed(bool failed) {
        failed_ = failed;
        // The flag is read only while painting, so a repaint has to be asked for here.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = failed_ ? Theme::errorRed : Theme::brand;
        p.setPen(Qt::NoPen);
        // One colour serves twice: at 12 % for the rounded ground, then at full strength for the
        // glyph on it.
        p.setBrush(Theme::alpha(c, 0.12));
        p.drawRoundedRect(QRectF(rect()), Theme::tokens().radii.control, Theme::tokens().radii.control);
        QFont f(Theme::iconFamily());
        f.setPixelSize(24);
        p.setFont(f);
        p.setPen(c);
        p.drawText(rect(), Qt::AlignCenter, Icons::glyph(failed_ ? QStringLiteral("error_outline") : QStringLiteral("sync")));
    }

private:
    bool failed_ = false;
};

// Starts empty because the text is set later, mostly by refresh(). Word wrap makes the label's
// height depend on its width, which layoutContent() has to allow for when it sizes the card.
QLabel* archiveProgressText(const QString& name, const HeadingKit::TextStyle& style, QWidget* parent) {
    auto* l = HeadingKit::label(QString(), style, parent);
    l->setObjectName(name);
    l->setWordWrap(true);
    return l;
}

}  // namespace

CurrencyArchiveProgressDialog::CurrencyArchiveProgressDialog(QWidget* host, Job job)
    : ModalOverlay(host), state_(new CurrencyArchiveProgressState(std::move(job), this)) {
    setObjectName(QStringLiteral("currencyArchiveProgressDialog"));
    // With dismissal off, the closes made in this file are the Cancel button of the failed view
    // and the success handler in show().
    setDismissible(false);
    card_ = new QWidget(this);
    card_->setObjectName(QStringLiteral("archiveProgressCard"));
    auto* l = new QVBoxLayout(card_);
    const Theme::Spacing& sp = Theme::tokens().spacing;
    l->setContentsMargins(sp.x6, sp.x5, sp.x6, sp.x4);
    l->setSpacing(sp.xl);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(sp.l);
    badge_ = new ArchiveProgressBadge(card_);
    badge_->setObjectName(QStringLiteral("archiveProgressBadge"));
    // Aligned to the top so that the badge stays beside the first line when the title wraps.
    heading->addWidget(badge_, 0, Qt::AlignTop);
    title_ = archiveProgressText(QStringLiteral("archiveProgressTitle"), CheckoutUiTheme::title(17), card_);
    heading->addWidget(title_, 1);
    l->addLayout(heading);

    runningView_ = new QWidget(card_);
    auto* rl = new QVBoxLayout(runningView_);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(sp.base);
    phase_ = archiveProgressText(QStringLiteral("archiveProgressPhase"), CheckoutUiTheme::subtitle(14, CheckoutUiTheme::ink), runningView_);
    rl->addWidget(phase_);
    bar_ = new QProgressBar(runningView_);
    bar_->setObjectName(QStringLiteral("archiveProgressBar"));
    // The bar's own text is off because percent_ shows the state's wording below it.
    bar_->setTextVisible(false);
    bar_->setFixedHeight(sp.m);
    Theme::setLook(bar_, "meter");
    rl->addWidget(bar_);
    percent_ = archiveProgressText(QStringLiteral("archiveProgressPercent"), CheckoutUiTheme::subtitle(13), runningView_);
    percent_->setAlignment(Qt::AlignCenter);
    rl->addWidget(percent_);
    spinner_ = new Spinner(22, 3, Theme::brand, runningView_);
    spinner_->setObjectName(QStringLiteral("archiveProgressSpinner"));
    rl->addWidget(spinner_, 0, Qt::AlignHCenter);
    l->addWidget(runningView_);

    failedView_ = new QWidget(card_);
    auto* fl = new QVBoxLayout(failedView_);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->setSpacing(sp.base);
    auto* hint = archiveProgressText(QStringLiteral("archiveProgressHint"), CheckoutUiTheme::subtitle(14, CheckoutUiTheme::ink), failedView_);
    hint->setText(T("currency_archive_progress_resume_hint"));
    fl->addWidget(hint);
    error_ = archiveProgressText(QStringLiteral("archiveProgressError"), CheckoutUiTheme::subtitle(12), failedView_);
    // The error is shown literally: with Qt's automatic detection, a message containing something
    // like markup would be rendered as rich text.
    error_->setTextFormat(Qt::PlainText);
    fl->addWidget(error_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(sp.base);
    auto* cancel = new QPushButton(T("cancel"), failedView_);
    cancel->setObjectName(QStringLiteral("archiveProgressCancel"));
    cancel->setCursor(Qt::PointingHandCursor);
    Theme::setLook(cancel, "sheetCancel compact");
    // Passes no value; show() reads a close that does not convert to true as the user giving up.
    connect(cancel, &QPushButton::clicked, this, [this] { close(); });
    auto* again = PrimaryButton::make(T("currency_archive_progress_retry"), [this] { retry(); }, true, false, failedView_);
    again->setObjectName(QStringLiteral("archiveProgressRetry"));
    Theme::setLook(again, "primary sheetConfirm compact");
    Icons::setLeadingIcon(again, QStringLiteral("refresh"), Theme::onBrand, 18);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(again, 2);
    fl->addLayout(buttons);
    l->addWidget(failedView_);

    connect(state_, &CurrencyArchiveProgressState::changed, this, &CurrencyArchiveProgressDialog::refresh);
    // Gone with its page (or closed): whatever the job still reports is not for it.
    connect(this, &ModalOverlay::closed, state_, &CurrencyArchiveProgressState::detach);
    // The changed signal reports later changes only, so the first state is drawn here; without it
    // the labels would be blank and the failed view would not be hidden yet.
    refresh();
}

QCoro::Task<std::optional<ShopSettingsService::Outcome>> CurrencyArchiveProgressDialog::show(QWidget* host, Job job) {
    auto* d = new CurrencyArchiveProgressDialog(host, std::move(job));
    // Shared between this coroutine and the success handler, so the holder lives as long as either
    // of them still needs it.
    auto outcome = std::make_shared<std::optional<ShopSettingsService::Outcome>>();
    QPointer<CurrencyArchiveProgressDialog> dialog(d);
    connect(d->state_, &CurrencyArchiveProgressState::succeeded, d, [dialog, outcome] {
        if (!dialog) return;
        *outcome = dialog->state_->outcome();
        // Closed only after the outcome is stored, because the close is what lets the waiting
        // coroutine go on and read it.
        dialog->close(QVariant(true));
    });
    d->open();
    // Listening before the job starts: a change with little to archive is over before it
    // would first wait, and its close must not pass unheard.
    QCoro::Task<QVariant> closing = d->result();
    // The run is not awaited: a failed run must not end the wait, since a retry may still succeed
    // in the same dialog. Only the close ends it.
    runInBackground(d->state_->run());
    const QVariant closedWith = co_await closing;
    // An empty QVariant converts to false as well, so a close without a value gives no outcome.
    if (!closedWith.toBool()) co_return std::nullopt;
    co_return *outcome;
}

// The wait in show() is still pending after a failure, so a success of this second run reaches the
// same caller through the same handler.
void CurrencyArchiveProgressDialog::retry() { runInBackground(state_->run()); }

void CurrencyArchiveProgressDialog::refresh() {
    const bool failed = state_->failedView();
    // The header knows the badge only as a QWidget because its class is local to this file; the
    // cast holds as long as the constructor puts an ArchiveProgressBadge there.
    static_cast<ArchiveProgressBadge*>(badge_)->setFailed(failed);
    title_->setText(T(failed ? "currency_archive_progress_failed" : "currency_archive_progress_title"));
    runningView_->setVisible(!failed);
    failedView_->setVisible(failed);
    phase_->setText(state_->phaseText());
    if (state_->endless()) {
        // Equal ends of 0 put a QProgressBar in its busy look. The other branch must set 0 to 100
        // again, or the bar would stay busy whatever its value.
        bar_->setRange(0, 0);
    } else {
        bar_->setRange(0, 100);
        bar_->setValue(state_->barValue());
    }
    percent_->setText(state_->percentText());
    spinner_->setVisible(state_->running());
    error_->setText(state_->errorText());
    error_->setVisible(!state_->errorText().isEmpty());
    // Swapped views and new texts change the height the card needs, so it is measured and centred
    // again.
    layoutContent();
}

void CurrencyArchiveProgressDialog::layoutContent() {
    // At most 420 px, otherwise 16 px free on each side: an overlay 1000 px wide gives 420 at x
    // 290, one 360 px wide gives 328 at x 16.
    const int w = qMin(420, width() - 32);
    if (w <= 0) return;
    card_->setFixedWidth(w);
    QLayout* l = card_->layout();
    // Recomputes the layout now rather than at the next event, so the height below counts the
    // views just shown or hidden.
    l->activate();
    // The wrapped labels need their height worked out for this very width; the plain size hint
    // serves only a layout without such items.
    card_->setFixedHeight(l->hasHeightForWidth() ? l->totalHeightForWidth(w) : l->totalSizeHint().height());
    card_->move((width() - w) / 2, (height() - card_->height()) / 2);
    // The card is painted by the overlay's own paintEvent(), so moving the child calls for a
    // repaint of the overlay too.
    update();
}

void CurrencyArchiveProgressDialog::paintEvent(QPaintEvent* e) {
    ModalOverlay::paintEvent(e);
    paintCard(card_);
}
