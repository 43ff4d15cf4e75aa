/*
 * Draws the heading of a numbered import step: a painted square followed by the title. The marker
 * is fixed once built, as active and done are passed to the constructor and have no setters, so
 * showing another state takes a new marker.
 */
#include "spreadsheet/ui/import_step_marker.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {
const QColor kDone(0x4C, 0xAF, 0x50);

// The 32 × 32 square behind the number or the check.
class StepSquare : public QWidget {
public:
    StepSquare(int number, bool active, bool done, QWidget* parent) : QWidget(parent), number_(number), active_(active), done_(done) {
        setFixedSize(32, 32);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // done is tested before active, so a step that is both shows the check on green.
        p.setBrush(done_ ? kDone : active_ ? Theme::brand : Theme::greyLight);
        p.drawRoundedRect(rect(), 8, 8);
        if (done_) {
            // A 24 px check at offset 4 is centred in the 32 px square: (32 - 24) / 2 = 4.
            p.drawPixmap(4, 4, Icons::icon(QStringLiteral("check"), Qt::white, 24).pixmap(24, 24));
            return;
        }
        // The pen was switched off for the square's outline; without a new one the number would
        // not be drawn.
        p.setPen(active_ ? QColor(Qt::white) : Theme::slate);
        p.setFont(Theme::font(14, 800));
        p.drawText(rect(), Qt::AlignCenter, QString::number(number_));
    }

private:
    int number_;
    bool active_;
    bool done_;
};
}  // namespace

ImportStepMarker::ImportStepMarker(int number, const QString& title, bool active, bool done, QWidget* parent)
    : QWidget(parent), active_(active), done_(done) {
    setObjectName(QStringLiteral("stepMarker%1").arg(number));
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    l->addWidget(new StepSquare(number, active, done, this));
    auto* t = new QLabel(title, this);
    t->setFont(Theme::font(16, 700));
    t->setWordWrap(true);
    Theme::setTextColor(t, active || done ? Theme::darkText : Theme::slate);
    l->addWidget(t, 1);
}
