/*
 * A push button that swaps its label for a centred spinner while work runs. The wanted label is
 * kept apart from the displayed text, so setLoading can blank the text and bring it back later.
 * Loading also disables the button, and the resize handler keeps the spinner in the middle.
 */
#include "ui/primary_button.h"

#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QStyle>

PrimaryButton::PrimaryButton(const QString& label, QWidget* parent) : QPushButton(label, parent), label_(label) {
    setProperty("look", QStringLiteral("primary"));
    setMinimumHeight(48);
    setCursor(Qt::PointingHandCursor);
    setFont(Theme::font(15, 700));
    spinner_ = new Spinner(20, 2, Theme::onBrand, this);
    spinner_->hide();
}

PrimaryButton* PrimaryButton::make(const QString& text, std::function<void()> onPressed, bool expanded, bool loading,
                                   QWidget* parent) {
    auto* b = new PrimaryButton(text, parent);
    b->setSizePolicy(expanded ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The button is also the connection's context, so the handler goes away with it; an empty
    // callback is simply skipped.
    QObject::connect(b, &QPushButton::clicked, b, [b, cb = std::move(onPressed)] {
        if (!b->isLoading() && cb) cb();
    });
    b->setLoading(loading);
    return b;
}

void PrimaryButton::setLoading(bool loading) {
    loading_ = loading;
    setText(loading ? QString() : label_);
    setEnabled(!loading);
    // The sheet keeps the brand colour while loading: it is busy, not unavailable.
    setProperty("loading", loading);
    Theme::repolish(this);
    spinner_->setVisible(loading);
    // Called with null only to centre the spinner again; the base class handler is skipped because
    // there is no real event.
    resizeEvent(nullptr);
}

void PrimaryButton::setLabel(const QString& label) {
    label_ = label;
    if (!loading_) setText(label_);
}

void PrimaryButton::setExtraStyle(const QString& rules) {
    extra_ = rules;
    setStyleSheet(Theme::sheet(extra_));
}

void PrimaryButton::resizeEvent(QResizeEvent* e) {
    if (e) QPushButton::resizeEvent(e);
    spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
}
