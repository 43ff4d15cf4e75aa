/*
 * Shows a running payment request and closes when it ends. The shared wait object owns the
 * progress: its change signal redraws ring, badge, countdown and cancel button through refresh(),
 * and its finish signal closes the sheet. The static show() opens the sheet, takes hold of its
 * closing value, starts the wait and then suspends. The answer is the wait's own result, or
 * cancelled when the sheet closed without one.
 */
#include "checkout/ui/djomy_wait_sheet.h"

#include "checkout/ui/djomy_sheet_shared.h"
#include "foundation/app_translations.h"
#include "ui/checkout_ui_theme.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The status colours of the wait: a green, a red and an amber, the same in either theme.
const QColor kSuccess(0x0B, 0x8E, 0x36);
const QColor kFailure(0xEF, 0x44, 0x44);
const QColor kWaiting(0xF5, 0x9E, 0x0B);

QColor toneColor(DjomyWaitState::Tone tone) {
    switch (tone) {
    case DjomyWaitState::Tone::success: return kSuccess;
    case DjomyWaitState::Tone::failure: return kFailure;
    case DjomyWaitState::Tone::waiting: return kWaiting;
    }
    // Reached only for a value outside the enumerators above, which is then coloured as still
    // waiting.
    return kWaiting;
}
}  // namespace

// The circular indicator: an arc for the share of the time gone, a quarter arc while none is
// known; an icon at its centre. It moves only when the wait reports.
class DjomyProgressRing : public QWidget {
public:
    explicit DjomyProgressRing(QWidget* parent) : QWidget(parent) { setFixedSize(84, 84); }
    // An empty value means the share is unknown. update() merely schedules a repaint, so several
    // reports in one event loop turn may be drawn once.
    void setProgress(std::optional<double> p) {
        progress_ = p;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The 6 px pen is centred on the outline and reaches 3 px beyond it, so the inset keeps
        // the stroke inside the widget: 84 px leaves a circle 72 px across.
        const QRectF r = QRectF(rect()).adjusted(6, 6, -6, -6);
        p.setPen(QPen(Theme::alpha(Theme::brand, 0.15), 6));
        p.drawEllipse(r);
        p.setPen(QPen(Theme::brand, 6, Qt::SolidLine, Qt::RoundCap));
        const double share = progress_ ? *progress_ : 0.25;
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. 90 *
        // 16 therefore starts at the top and the minus sign runs clockwise: a share of 0.25 gives
        // -1440, a quarter turn.
        p.drawArc(r, 90 * 16, -int(share * 360 * 16));
        const QIcon icon = Icons::icon(QStringLiteral("smartphone"), Theme::brand, 30);
        icon.paint(&p, QRect(width() / 2 - 15, height() / 2 - 15, 30, 30));
    }

private:
    std::optional<double> progress_;
};

DjomyWaitSheet::DjomyWaitSheet(std::shared_ptr<DjomyWaitState> wait, qint64 amount, const QString& devise,
                               const QString& image, const QString& nom, const QString& phone, QWidget* host)
    : CheckoutSheet(host, 0.92, 520), wait_(std::move(wait)) {
    setDismissible(false);
    auto* l = panelLayout();
    l->setContentsMargins(0, 0, 0, 16);
    l->setSpacing(12);
    l->addWidget(DjomySheetShared::dragHandle(panel()));
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 20, 0);
    header->addWidget(CheckoutUiTheme::sheetHeader(QStringLiteral("schedule"), ::tr(QStringLiteral("djomy_waiting_title"))));
    l->addLayout(header);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(20, 0, 20, 0);
    body->setSpacing(12);
    body->addWidget(DjomySheetShared::summaryCard(amount, devise, image, nom, phone, panel()));

    auto* box = new QWidget(panel());
    box->setObjectName(QStringLiteral("djomyWaitPanel"));
    Theme::setLook(box, "paleCard");
    auto* bl = new QVBoxLayout(box);
    bl->setContentsMargins(16, 18, 16, 16);
    bl->setSpacing(10);
    ring_ = new DjomyProgressRing(box);
    bl->addWidget(ring_, 0, Qt::AlignHCenter);
    auto* message = HeadingKit::label(::tr(QStringLiteral("djomy_waiting_message")), CheckoutUiTheme::title(14), box);
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    bl->addWidget(message);
    badge_ = new QLabel(box);
    badge_->setObjectName(QStringLiteral("djomyStatusBadge"));
    badge_->setAlignment(Qt::AlignCenter);
    badge_->setFont(Theme::font(13, 700));
    // Stays hidden until the wait has a status label; refresh() then shows it.
    badge_->hide();
    bl->addWidget(badge_, 0, Qt::AlignHCenter);
    auto* timeRow = new QHBoxLayout;
    timeRow->setSpacing(6);
    timeRow->addStretch(1);
    timeRow->addWidget(Icons::label(QStringLiteral("schedule"), Theme::slate, 16, box));
    countdown_ = HeadingKit::label(QString(), CheckoutUiTheme::subtitle(13), box);
    countdown_->setObjectName(QStringLiteral("djomyCountdown"));
    timeRow->addWidget(countdown_);
    timeRow->addStretch(1);
    bl->addLayout(timeRow);
    body->addWidget(box);
    body->addWidget(DjomySheetShared::djomyBadge(panel()));
    cancel_ = new QPushButton(panel());
    cancel_->setObjectName(QStringLiteral("djomyWaitCancel"));
    cancel_->setCursor(Qt::PointingHandCursor);
    Theme::setLook(cancel_, "framed rounder tall dims");
    Theme::setTone(cancel_, Theme::Tone::error);
    // Cancelling asks the wait to stop and does not close the sheet itself; closing is left to the
    // finished signal, so the result is read from one place.
    connect(cancel_, &QPushButton::clicked, this, [this] { wait_->cancel(); });
    body->addWidget(cancel_);
    l->addLayout(body);
    l->addStretch(1);

    // The wait is shared and can outlive the sheet; with the sheet as receiver, Qt drops both
    // connections when it is destroyed.
    connect(wait_.get(), &DjomyWaitState::changed, this, &DjomyWaitSheet::refresh);
    // The true value marks a close caused by the wait's end, which show() tells apart from any
    // other close.
    connect(wait_.get(), &DjomyWaitState::finished, this, [this] { close(QVariant(true)); });
    // Fills the countdown and the cancel button, which have no text until now, before any signal
    // has come.
    refresh();
}

void DjomyWaitSheet::refresh() {
    ring_->setProgress(wait_->progress());
    // Without a label the badge is left as it was, so one already shown keeps its last status.
    if (const auto label = wait_->statusLabel()) {
        const QColor c = toneColor(wait_->statusTone());
        const QString text = ::tr(*label);
        badge_->setText(text);
        // The status's own colour, tinted: a sheet per status.
        badge_->setStyleSheet(Theme::sheet(QStringLiteral("QLabel{color:%1;background:%2;border-radius:@r.control;padding:@sp.xs @sp.l;}"))
                                  .arg(Theme::css(c), Theme::css(Theme::alpha(c, 0.12))));
        // The size is fixed from the measured text, with 30 px added for the sides: a text 90 px
        // wide gives a badge of 120 by 28.
        badge_->setFixedSize(QFontMetrics(badge_->font()).horizontalAdvance(text) + 30, 28);
        badge_->show();
    }
    countdown_->setText(trParams(QStringLiteral("djomy_timeout_remaining"), {{QStringLiteral("time"), wait_->remaining()}}));
    cancel_->setText(::tr(wait_->cancelLabelKey()));
    cancel_->setEnabled(wait_->cancelEnabled());
    // The badge's text changed size: lay out now, the sheet may be drawn before the next turn.
    if (QLayout* inner = badge_->parentWidget()->layout()) inner->activate();
}

QCoro::Task<DjomyWaitResult> DjomyWaitSheet::show(std::shared_ptr<DjomyWaitState> wait, qint64 amount, QString devise,
                                                  QString image, QString nom, QString phone, QWidget* host) {
    auto* sheet = new DjomyWaitSheet(wait, amount, devise, image, nom, phone, host);
    sheet->open();
    QCoro::Task<QVariant> closing = sheet->result();  // before the start: a wait may end at once
    wait->start();
    const QVariant v = co_await closing;
    // Both conditions are needed: the flag says the wait ended the sheet, and the optional must
    // hold a result before it is dereferenced. Anything else falls through to cancelled.
    if (v.toBool() && wait->result()) co_return *wait->result();
    co_return DjomyWaitResult{DjomyWaitOutcome::cancelled, std::nullopt};
}
