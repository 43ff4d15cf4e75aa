/*
 * Lays out a wizard as a progress bar, a stack of scrollable pages and a footer, with one bar
 * segment, label and page per step label. The frame does not decide when to move: footer clicks
 * only emit signals, and the owner answers with setStep and setFooter. The segment, label and page
 * lists are filled in the same order as the stack, so one step number indexes them all.
 */
#include "stock/ui/entrepot_wizard_frame.h"

#include "foundation/app_translations.h"
#include "stock/ui/one_line_label.h"
#include "ui/primary_button.h"
#include "ui/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>
#include "ui/clear_scroll.h"

EntrepotWizardFrame::EntrepotWizardFrame(const QStringList& stepLabels, QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* progress = new QWidget(this);
    progress->setObjectName(QStringLiteral("wizardProgress"));
    progress->setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(progress, "headerBar");
    auto* grid = new QGridLayout(progress);
    grid->setContentsMargins(16, 12, 16, 10);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    for (int i = 0; i < stepLabels.size(); ++i) {
        auto* bar = new QWidget(progress);
        bar->setFixedHeight(5);
        bar->setAttribute(Qt::WA_StyledBackground, true);
        segments_ << bar;
        auto* label = new OneLineLabel(stepLabels[i], progress);
        label->setObjectName(QStringLiteral("stepLabel"));
        label->setMinimumWidth(0);
        // Ignored, with the zero minimum width, lets columns share the width evenly, so a long
        // label cannot push the others aside or widen the window.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        labels_ << label;
        grid->addWidget(bar, 0, i);
        grid->addWidget(label, 1, i);
        grid->setColumnStretch(i, 1);
    }
    outer->addWidget(progress);

    auto* body = new QWidget(this);
    stack_ = new QStackedLayout(body);
    for (int i = 0; i < stepLabels.size(); ++i) {
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        showPageThrough(scroll);
        scroll->viewport()->setAutoFillBackground(false);
        auto* inner = new QWidget;
        inner->setAutoFillBackground(false);
        auto* l = new QVBoxLayout(inner);
        l->setContentsMargins(16, 14, 16, 14);
        l->setSpacing(12);
        scroll->setWidget(inner);
        // The layout is stored rather than the scroll area, so callers add content straight into
        // the scrolled widget.
        pages_ << l;
        stack_->addWidget(scroll);
    }
    outer->addWidget(body, 1);

    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("wizardFooter"));
    footer->setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(footer, "footerBar");
    auto* fl = new QHBoxLayout(footer);
    fl->setContentsMargins(16, 10, 16, 12);
    fl->setSpacing(10);
    back_ = new QPushButton(AppTranslations::tr(QStringLiteral("back")), footer);
    back_->setObjectName(QStringLiteral("wizardBack"));
    back_->setCursor(Qt::PointingHandCursor);
    back_->setMinimumHeight(48);
    Theme::setLook(back_, "plainRound");
    connect(back_, &QPushButton::clicked, this, &EntrepotWizardFrame::backPressed);
    primary_ = PrimaryButton::make(AppTranslations::tr(QStringLiteral("next")), [this] { emit primaryPressed(); });
    primary_->setObjectName(QStringLiteral("wizardPrimary"));
    // The stretches 1 and 2 give the primary button about twice the width of the back button.
    fl->addWidget(back_, 1);
    fl->addWidget(primary_, 2);
    outer->addWidget(footer);
    // Must come after the stack, segments and labels exist, because it selects a page and repaints
    // the progress.
    setStep(0);
}

// value() yields null for a step outside the list, so callers must pass a valid step or check the
// result.
QVBoxLayout* EntrepotWizardFrame::page(int step) const { return pages_.value(step); }

// Leaves the footer alone and emits nothing; the owner updates the buttons with setFooter.
void EntrepotWizardFrame::setStep(int step) {
    step_ = step;
    stack_->setCurrentIndex(step);
    paintProgress();
}

void EntrepotWizardFrame::paintProgress() {
    for (int i = 0; i < segments_.size(); ++i) {
        // Bars fill up to and including the current step, but only that step's label is
        // emphasised: at step 2 of four, bars 0, 1 and 2 are done while label 2 alone is bold.
        Theme::setLook(segments_[i], i <= step_ ? "stepBar done" : "stepBar");
        Theme::setText(labels_[i], Theme::tokens().type.caption, i == step_ ? 700 : 500,
                       i == step_ ? Theme::Tone::brand : Theme::Tone::muted);
    }
}

void EntrepotWizardFrame::setFooter(bool backVisible, bool backEnabled, const QString& primaryText, bool primaryEnabled, bool loading) {
    back_->setVisible(backVisible);
    back_->setEnabled(backEnabled);
    // The kit's button puts back its first label and enables itself when loading ends.
    if (primary_->isLoading() != loading) primary_->setLoading(loading);
    // Set before the early return, so the tooltip follows the text even while loading.
    primary_->setToolTip(primaryText);
    // While loading, the label and enabled state stay with the button. The call that ends loading
    // gets past this point, so the caller's text and enabled flag replace what the button
    // restored.
    if (loading) return;
    primary_->setText(primaryText);
    primary_->setEnabled(primaryEnabled);
}
