#include "ui/elided_label.h"

#include <QEvent>
#include <QResizeEvent>

ElidedLabel::ElidedLabel(QString text, QWidget* parent) : QLabel(parent) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextFormat(Qt::PlainText);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString& text) {
    full_ = text;
    setToolTip(full_);
    setAccessibleName(full_);
    elide();
}

QSize ElidedLabel::minimumSizeHint() const { return QSize(0, QLabel::minimumSizeHint().height()); }

void ElidedLabel::resizeEvent(QResizeEvent* e) {
    QLabel::resizeEvent(e);
    elide();
}

// A new look (a smaller title size) changes the room the text needs.
void ElidedLabel::changeEvent(QEvent* e) {
    QLabel::changeEvent(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) elide();
}

void ElidedLabel::elide() {
    // Before the first layout the label has no width of its own: the whole text until then.
    setText(testAttribute(Qt::WA_Resized) ? fontMetrics().elidedText(full_, Qt::ElideRight, contentsRect().width()) : full_);
}
