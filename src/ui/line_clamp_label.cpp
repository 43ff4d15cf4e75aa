/*
 * Shows a text cut to a maximum number of lines while full_ keeps the whole of it. clamped() lays
 * the text out for a width: apply() puts the result into the QLabel, and heightForWidth() uses the
 * line count. A new text, a resize or a font or style change runs apply() again.
 */
#include "ui/line_clamp_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QTextLayout>

// A maximum of 0 or less acts as 1. The uncut text is set first, and the first resize clamps it.
LineClampLabel::LineClampLabel(QString text, int maxLines, QWidget* parent)
    : QLabel(parent), full_(std::move(text)), maxLines_(qMax(1, maxLines)) {
    setWordWrap(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setText(full_);
}

void LineClampLabel::setFullText(const QString& text) {
    if (text == full_) return;
    full_ = text;
    apply();
    updateGeometry();
}

QString LineClampLabel::clamped(int width, int* lines) const {
    const QMargins m = contentsMargins();
    const int w = qMax(1, width - m.left() - m.right());
    QTextLayout layout(full_, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QString shown;
    int n = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(w);
        ++n;
        if (n == maxLines_) {
            // Example with two lines allowed: 50 characters, the second line starting at 20 and 22
            // long. 42 is below 50, so everything from 20 on is elided to one line.
            const QString rest = full_.mid(line.textStart());
            QFontMetrics fm(font());
            // The rest of the text on the last line, cut only when more would follow.
            const bool more = line.textStart() + line.textLength() < full_.size();
            shown += more ? fm.elidedText(rest.simplified(), Qt::ElideRight, w) : rest;
            break;
        }
        shown += full_.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    if (lines) *lines = qMax(1, n);
    return shown;
}

int LineClampLabel::heightForWidth(int width) const {
    int lines = 1;
    clamped(width, &lines);
    const QMargins m = contentsMargins();
    return lines * QFontMetrics(font()).lineSpacing() + m.top() + m.bottom();
}

QSize LineClampLabel::sizeHint() const {
    const QSize base = QLabel::sizeHint();
    return QSize(base.width(), heightForWidth(base.width()));
}

QSize LineClampLabel::minimumSizeHint() const {
    const QMargins m = contentsMargins();
    // One line high, so a layout may squeeze the label below its size hint.
    return QSize(QFontMetrics(font()).averageCharWidth() * 6, QFontMetrics(font()).lineSpacing() + m.top() + m.bottom());
}

void LineClampLabel::apply() {
    const QString shown = clamped(width(), nullptr);
    setToolTip(shown == full_ ? QString() : full_);
    // setText() asks for a new layout, so setting an unchanged text on each resize would cause
    // needless rounds.
    if (text() != shown) setText(shown);
}

void LineClampLabel::resizeEvent(QResizeEvent* e) {
    QLabel::resizeEvent(e);
    apply();
}

void LineClampLabel::changeEvent(QEvent* e) {
    QLabel::changeEvent(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) {
        apply();
        updateGeometry();
    }
}
