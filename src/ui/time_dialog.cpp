/*
 * Builds a modal card where an hour and a minute are typed or stepped with plus and minus buttons.
 * The two spin boxes hold the whole state: setTime writes them and time() reads them back. The
 * constructor creates the boxes before it fills them, as setTime relies on both. OK closes the
 * overlay with the time read at that moment, cancel closes it without a value.
 */
#include "ui/time_dialog.h"

#include "foundation/app_translations.h"
#include "ui/theme.h"

#include <QAbstractSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Two digits always, as a clock shows them.
class TwoDigitSpinBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    QString textFromValue(int value) const override { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }
};

// Wrapping makes a step past either end come round, 59 up to 0 and 0 down to 59, without carrying
// into the other box. The built-in arrows are off because stepped() adds its own buttons.
QSpinBox* twoDigits(int max, QWidget* parent) {
    auto* box = new TwoDigitSpinBox(parent);
    box->setRange(0, max);
    box->setWrapping(true);
    box->setAlignment(Qt::AlignCenter);
    box->setFont(Theme::font(28, 800));
    box->setMinimumSize(96, 64);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    Theme::setLook(box, "time");
    return box;
}

// The number with a step button above and below, large enough for a finger.
QWidget* stepped(QSpinBox* box, QWidget* parent) {
    auto* column = new QWidget(parent);
    auto* l = new QVBoxLayout(column);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    for (const int step : {1, 0, -1}) {
        if (step == 0) {
            // Adding the box to this layout moves it from the card to the column, which owns it
            // from here on.
            l->addWidget(box);
            continue;
        }
        auto* b = new QPushButton(step > 0 ? QStringLiteral("+") : QStringLiteral("\u2212"), column);
        b->setFont(Theme::font(22, 700));
        b->setMinimumHeight(40);
        Theme::setLook(b, "text stepper");
        Theme::setTone(b, Theme::Tone::brand);
        QObject::connect(b, &QPushButton::clicked, box, [box, step] { box->stepBy(step); });
        l->addWidget(b);
    }
    return column;
}
}  // namespace

TimeDialog::TimeDialog(QTime initial, const QString& helpText, QWidget* host) : ModalOverlay(host) {
    card_ = new QWidget(this);
    auto* l = new QVBoxLayout(card_);
    l->setContentsMargins(16, 16, 16, 12);
    l->setSpacing(12);
    if (!helpText.isEmpty()) {
        auto* help = new QLabel(helpText, card_);
        help->setFont(Theme::font(13, 600));
        Theme::setTone(help, Theme::Tone::slate);
        l->addWidget(help);
    }
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    hours_ = twoDigits(23, card_);
    minutes_ = twoDigits(59, card_);
    auto* colon = new QLabel(QStringLiteral(":"), card_);
    colon->setFont(Theme::font(28, 800));
    row->addWidget(stepped(hours_, card_));
    row->addWidget(colon);
    row->addWidget(stepped(minutes_, card_));
    row->addStretch(1);
    l->addLayout(row);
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
    connect(ok, &QPushButton::clicked, this, [this] { close(time()); });
    setTime(initial.isValid() ? initial : QTime(0, 0));
}

// The box ranges keep the result a valid time. Seconds given to setTime are dropped, so 14:35:50
// comes back as 14:35:00.
QTime TimeDialog::time() const { return QTime(hours_->value(), minutes_->value()); }

// The hour changes first, so a listener on the boxes can see a mixed time: going from 09:50 to
// 10:05 passes through 10:50.
void TimeDialog::setTime(const QTime& time) {
    hours_->setValue(time.hour());
    minutes_->setValue(time.minute());
}

void TimeDialog::layoutContent() { centreCard(card_, 340); }

void TimeDialog::paintEvent(QPaintEvent* e) {
    // The base paints first so that the card lands on top of it.
    ModalOverlay::paintEvent(e);
    paintCard(card_);
}
