/*
 * Serves repeated height questions from a ring of sixteen width and height pairs, which is emptied
 * when the measured properties differ from the last call or a change event reports a new font,
 * style or contents rect.
 */
#include "checkout/ui/wrapping_label.h"

#include <QEvent>

WrappingLabel::WrappingLabel(const QString& text, QWidget* parent) : QLabel(text, parent) { setWordWrap(true); }

int WrappingLabel::heightForWidth(int width) const {
    // Width 0 marks an empty slot, so looking it up would return a height of 0 that was never
    // measured.
    if (width <= 0) return QLabel::heightForWidth(width);
    if (Measured now = current(); !(now == measured_)) {
        measured_ = std::move(now);
        heights_ = {};
    }
    for (const auto& [w, h] : heights_)
        if (w == width) return h;
    const int h = QLabel::heightForWidth(width);
    // The seventeenth distinct width overwrites the oldest slot.
    heights_[next_] = {width, h};
    next_ = (next_ + 1) % heights_.size();
    return h;
}

void WrappingLabel::changeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ContentsRectChange:
        heights_ = {};
        break;
    default: break;
    }
    QLabel::changeEvent(event);
}
