/*
 * Implements the calendar dialog and the tappable field. The dialog keeps its range in start_ and
 * end_; taps and setRange change them, and paintRange then rebuilds the highlight and summary from
 * them, so it has to follow each change. OK packs the choice into one QVariant, handed first to
 * the onPicked callback and then to close, while cancel closes without a value. TapField holds no
 * date: it shows the text it is given and reports taps through its signals.
 */
#include "ui/date_fields.h"

#include "foundation/app_translations.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace DateBounds {
QDate openingDate(const std::optional<QDate>& date, const QDate& today) {
    const QDate d = date && date->isValid() ? *date : today;
    // A date before the first bound opens on that bound: 1 June 2019 becomes 1 January 2020.
    return qBound(first, d, last);
}
QString dayMonthYear(const std::optional<QDate>& d) {
    if (!d || !d->isValid()) return QStringLiteral("—");
    return QStringLiteral("%1/%2/%3").arg(d->day(), 2, 10, QLatin1Char('0')).arg(d->month(), 2, 10, QLatin1Char('0')).arg(d->year());
}
}  // namespace DateBounds

CalendarDialog::CalendarDialog(QDate initial, bool range, QDate first, QDate last, QWidget* host)
    : ModalOverlay(host), range_(range) {
    card_ = new QWidget(this);
    auto* l = new QVBoxLayout(card_);
    l->setContentsMargins(16, 16, 16, 12);
    l->setSpacing(10);
    help_ = new QLabel(card_);
    help_->setFont(Theme::font(13, 600));
    Theme::setTone(help_, Theme::Tone::slate);
    help_->hide();
    l->addWidget(help_);
    summary_ = new QLabel(card_);
    summary_->setFont(Theme::font(18, 800));
    l->addWidget(summary_);
    calendar_ = new QCalendarWidget(card_);
    calendar_->setMinimumDate(first);
    calendar_->setMaximumDate(last);
    calendar_->setSelectedDate(qBound(first, initial, last));
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setGridVisible(false);
    calendar_->setLocale(QLocale(AppTranslations::locale()));
    calendar_->setFirstDayOfWeek(Qt::Monday);
    calendar_->setMinimumHeight(300);
    QTextCharFormat weekend;
    // QCalendarWidget paints weekends red unless their format says otherwise.
    weekend.setForeground(Theme::darkText);
    calendar_->setWeekdayTextFormat(Qt::Saturday, weekend);
    calendar_->setWeekdayTextFormat(Qt::Sunday, weekend);
    QTextCharFormat header;
    header.setForeground(Theme::slate);
    header.setFont(Theme::font(12, 700));
    calendar_->setHeaderTextFormat(header);
    l->addWidget(calendar_);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(AppTranslations::tr(QStringLiteral("cancel")), card_);
    Theme::setLook(cancel, "text");
    Theme::setTone(cancel, Theme::Tone::slate);
    auto* ok = new QPushButton(QStringLiteral("OK"), card_);
    ok->setProperty("look", QStringLiteral("primary"));
    ok->setMinimumWidth(96);
    actions->addWidget(cancel);
    actions->addWidget(ok);
    l->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, [this] { close(); });
    connect(ok, &QPushButton::clicked, this, [this] {
        QVariant v;
        // OK after a single tap answers a one-day range: start 5 March with no end gives 5 March
        // twice.
        if (range_) v = QVariantList{start_, end_.isValid() ? end_ : start_};
        else v = calendar_->selectedDate();
        // The callback runs while the dialog is still open, and cancel never reaches it.
        if (picked_) picked_(v);
        close(v);
    });
    connect(calendar_, &QCalendarWidget::clicked, this, &CalendarDialog::clicked);
    start_ = calendar_->selectedDate();
    // Both ends set counts as a finished range, so the first tap begins a new one instead of
    // extending this one.
    if (range_) end_ = start_;
    paintRange();
}

void CalendarDialog::setHelpText(const QString& text) {
    help_->setText(text);
    help_->setVisible(!text.isEmpty());
    // Showing or hiding the line changes the card's height, so an open dialog is placed again.
    if (isOpen()) layoutContent();
}

void CalendarDialog::setRange(const QDate& start, const QDate& end) {
    start_ = start;
    end_ = end;
    // Selecting from code does not emit the calendar's clicked signal, so start_ and end_ stay as
    // given.
    calendar_->setSelectedDate(end.isValid() ? end : start);
    paintRange();
}

void CalendarDialog::clicked(const QDate& d) {
    if (!range_) {
        start_ = d;
    } else if (!start_.isValid() || end_.isValid()) {
        // A new range starts at the first tap; the second tap ends it.
        start_ = d;
        // An invalid end marks the range as half chosen, which sends the next tap to one of the
        // branches below.
        end_ = QDate();
    } else if (d < start_) {
        // A second tap before the first swaps the ends: 10 then 6 gives 6 to 10.
        end_ = start_;
        start_ = d;
    } else {
        // Tapping the same day twice lands here and makes a one-day range.
        end_ = d;
    }
    paintRange();
}

void CalendarDialog::paintRange() {
    // A null date clears the formats of all dates, so no highlight from the previous range
    // remains.
    calendar_->setDateTextFormat(QDate(), QTextCharFormat());
    if (range_ && start_.isValid() && end_.isValid()) {
        QTextCharFormat in;
        in.setBackground(Theme::alpha(Theme::brand, 0.14));
        in.setForeground(Theme::brandDark);
        // Both ends are tinted. A start after the end would tint nothing, as the order is not
        // checked here.
        for (QDate d = start_; d <= end_; d = d.addDays(1)) calendar_->setDateTextFormat(d, in);
    }
    const std::optional<QDate> s = start_.isValid() ? std::optional<QDate>(start_) : std::nullopt;
    const std::optional<QDate> e = end_.isValid() ? std::optional<QDate>(end_) : std::nullopt;
    // A half-chosen range reads like "05/03/2026  →  —".
    summary_->setText(range_ ? DateBounds::dayMonthYear(s) + QStringLiteral("  →  ") + DateBounds::dayMonthYear(e)
                             : QLocale(AppTranslations::locale()).toString(calendar_->selectedDate(), QStringLiteral("dddd d MMMM yyyy")));
}

void CalendarDialog::layoutContent() { centreCard(card_, 400); }

void CalendarDialog::paintEvent(QPaintEvent* e) {
    ModalOverlay::paintEvent(e);
    paintCard(card_);
}

TapField::TapField(const QString& icon, bool moduleLook, QWidget* parent) : QWidget(parent), module_(moduleLook) {
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(moduleLook ? 50 : 46);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 10, 0);
    row->setSpacing(10);
    if (!icon.isEmpty()) row->addWidget(Icons::label(icon, moduleLook ? Theme::brand : Theme::slate, moduleLook ? 20 : 22, this));
    label_ = new QLabel(this);
    row->addWidget(label_, 1);
    // Starts empty in the placeholder look until the owner sets a value.
    setText(QString(), true);
}

void TapField::setText(const QString& text, bool placeholder) {
    label_->setText(text);
    label_->setProperty("look", placeholder ? QStringLiteral("fieldPlaceholder") : QStringLiteral("fieldValue"));
    // Style sheet rules that match on a property are not applied again when it changes; unpolish
    // and polish force that.
    label_->style()->unpolish(label_);
    label_->style()->polish(label_);
}

QString TapField::text() const { return label_->text(); }

void TapField::setClearable(bool on, const QString& clearIcon) {
    // The button is built the first time it is wanted and only shown or hidden afterwards, so
    // clearIcon counts on that first call alone.
    if (on && !clear_) {
        auto* b = new QToolButton(this);
        b->setProperty("look", QStringLiteral("icon"));
        b->setIcon(Icons::icon(clearIcon, Theme::slate, 20));
        b->setFixedSize(36, 36);
        // Only the signal goes out; the text stays until the owner changes it.
        connect(b, &QToolButton::clicked, this, &TapField::cleared);
        layout()->addWidget(b);
        clear_ = b;
    }
    if (clear_) clear_->setVisible(on);
}

void TapField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(module_ ? QPen(Theme::border, 1) : Qt::NoPen);
    QColor fill = module_ ? Theme::paleField : Theme::surface;
    if (pressed_) fill = fill.darker(105);
    p.setBrush(fill);
    p.drawRoundedRect(r, 10, 10);
}

void TapField::mousePressEvent(QMouseEvent*) {
    // Not calling QWidget's handler leaves the press accepted, so the matching release comes to
    // this field.
    pressed_ = true;
    update();
}

void TapField::mouseReleaseEvent(QMouseEvent* e) {
    pressed_ = false;
    update();
    // Sliding off the field before letting go cancels the tap.
    if (rect().contains(e->position().toPoint())) emit tapped();
}
