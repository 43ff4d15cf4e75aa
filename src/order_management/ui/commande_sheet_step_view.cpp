/*
 * Draws a row of step indicators and a previous/next bar over a stack of scrolling pages, and
 * reports clicks without acting on them. A click emits stepRequested with the wanted index; step_
 * moves once the owner answers with setStep, which redraws the bars, labels, counter and current
 * page through refresh. The page builder is kept after construction because rebuildPages calls it
 * again for new content while step_ stays as it was.
 */
#include "order_management/ui/commande_sheet_step_view.h"

#include "foundation/app_translations.h"
#include "order_management/ui/commande_detail_cards.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// A short rounded bar in the step's colour.
class StepBar : public QWidget {
public:
    // The height of 4 goes with the corner radius of 2 in paintEvent: half the height, so the
    // bar's ends are fully round.
    explicit StepBar(QWidget* parent) : QWidget(parent) { setFixedHeight(4); }
    void setReached(bool on) {
        reached_ = on;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(reached_ ? Theme::brand : Theme::border);
        p.drawRoundedRect(rect(), 2, 2);
    }

private:
    bool reached_ = false;
};
}  // namespace

CommandeSheetStepView::CommandeSheetStepView(QStringList labels, PageBuilder pages, QWidget* parent)
    : QWidget(parent), labels_(std::move(labels)), pages_(std::move(pages)) {
    setObjectName(QStringLiteral("commandeSheetStepView"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    auto* indicators = new QHBoxLayout;
    indicators->setContentsMargins(16, 6, 16, 0);
    indicators->setSpacing(8);
    for (int i = 0; i < labels_.size(); ++i) {
        auto* cell = new QPushButton(this);
        cell->setObjectName(QStringLiteral("stepIndicator%1").arg(i));
        cell->setFlat(true);
        cell->setCursor(Qt::PointingHandCursor);
        cell->setFocusPolicy(Qt::NoFocus);
        Theme::setLook(cell, "text");
        auto* cl = new QVBoxLayout(cell);
        cl->setContentsMargins(0, 2, 0, 2);
        cl->setSpacing(4);
        auto* bar = new StepBar(cell);
        auto* name = new QLabel(labels_[i], cell);
        name->setAlignment(Qt::AlignCenter);
        // Mouse events pass through the label and the bar, so the button itself gets press,
        // release and hover over its whole area.
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        bar->setAttribute(Qt::WA_TransparentForMouseEvents);
        cl->addWidget(bar);
        cl->addWidget(name);
        // QPushButton takes its size hint from its own text and icon, not from a layout put inside
        // it, so the room for the bar and the label has to be set by hand.
        cell->setMinimumHeight(34);
        bars_ << bar;
        names_ << name;
        connect(cell, &QPushButton::clicked, this, [this, i] { emit stepRequested(i); });
        indicators->addWidget(cell, 1);
    }
    v->addLayout(indicators);
    auto* nav = new QHBoxLayout;
    nav->setContentsMargins(16, 0, 16, 0);
    previous_ = new QPushButton(Icons::icon(QStringLiteral("chevron_left"), Theme::brand, 18), T("previous"), this);
    previous_->setObjectName(QStringLiteral("stepPrevious"));
    Theme::setLook(previous_, "link");
    next_ = new QPushButton(Icons::icon(QStringLiteral("chevron_right"), Theme::brand, 18), T("next"), this);
    next_->setObjectName(QStringLiteral("stepNext"));
    // Right-to-left layout puts the chevron after the word, pointing away from it, as the previous
    // button's chevron does on the other side.
    next_->setLayoutDirection(Qt::RightToLeft);
    Theme::setLook(next_, "link");
    counter_ = new QLabel(this);
    counter_->setObjectName(QStringLiteral("stepCounter"));
    counter_->setAlignment(Qt::AlignCenter);
    Theme::setText(counter_, Theme::tokens().type.small, 700, Theme::Tone::slate);
    nav->addWidget(previous_);
    nav->addStretch(1);
    nav->addWidget(counter_);
    nav->addStretch(1);
    nav->addWidget(next_);
    v->addLayout(nav);
    // Both requests are relative to step_ at the time of the click. refresh disables the button
    // that would leave the range, and setStep ignores an index outside it.
    connect(previous_, &QPushButton::clicked, this, [this] { emit stepRequested(step_ - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { emit stepRequested(step_ + 1); });
    stack_ = new QStackedWidget(this);
    stack_->setObjectName(QStringLiteral("stepPages"));
    v->addWidget(stack_, 1);
    rebuildPages();
}

QWidget* CommandeSheetStepView::page(int step) const {
    // The stack holds the scroll areas, so the built content is one level further in. An index
    // outside the stack gives a null widget, and the cast then gives null too.
    auto* scroll = qobject_cast<QScrollArea*>(stack_->widget(step));
    return scroll ? scroll->widget() : nullptr;
}

void CommandeSheetStepView::rebuildPages() {
    // removeWidget takes a page out of the stack without deleting it, hence the hide and
    // deleteLater. The deferred deletion lets a handler running inside an old page return before
    // that page goes. Index 0 is right on each turn because the remaining pages move down.
    while (stack_->count() > 0) {
        QWidget* w = stack_->widget(0);
        stack_->removeWidget(w);
        w->hide();
        w->deleteLater();
    }
    for (int i = 0; i < labels_.size(); ++i) {
        QWidget* content = pages_(i);
        content->setObjectName(QStringLiteral("stepPage%1").arg(i));
        stack_->addWidget(CommandeDetailCards::scroller(content));
    }
    // Emptying the stack lost its current index; refresh puts it back to step_.
    refresh();
}

void CommandeSheetStepView::setStep(int step) {
    // Keeps step_ a valid index: with 4 labels, 0 to 3 are taken, while -1 and 4 change nothing.
    if (step < 0 || step >= labels_.size()) return;
    step_ = step;
    refresh();
}

void CommandeSheetStepView::refresh() {
    for (int i = 0; i < bars_.size(); ++i) {
        // With step_ 1 of 4, bars 0 and 1 are coloured, label 1 alone is bold in the brand tone,
        // and the counter reads "2/4".
        const bool reached = i <= step_;
        static_cast<StepBar*>(bars_[i])->setReached(reached);
        Theme::setText(names_[i], Theme::tokens().type.caption, i == step_ ? 800 : 600,
                       i == step_ ? Theme::Tone::brand : Theme::Tone::slate);
    }
    previous_->setEnabled(step_ > 0);
    next_->setEnabled(step_ < labels_.size() - 1);
    counter_->setText(QStringLiteral("%1/%2").arg(step_ + 1).arg(labels_.size()));
    stack_->setCurrentIndex(step_);
}
