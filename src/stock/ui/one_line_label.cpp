/*
 * Keeps the full text apart from the text shown, so every resize or new text is elided afresh from
 * the whole string and widening brings letters back.
 */
#include "stock/ui/one_line_label.h"

#include <QResizeEvent>

OneLineLabel::OneLineLabel(QString text, QWidget* parent) : QLabel(parent), full_(std::move(text)) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    refit();
}

void OneLineLabel::setFullText(const QString& text) {
    full_ = text;
    refit();
}

void OneLineLabel::resizeEvent(QResizeEvent* e) {
    QLabel::resizeEvent(e);
    refit();
}

void OneLineLabel::refit() { setText(fontMetrics().elidedText(full_, Qt::ElideRight, qMax(0, width()))); }
