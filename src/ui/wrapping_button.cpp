/*
 * Breaks a button's text into lines that fit its width and reports sizes to match. The unbroken
 * text is kept apart in whole_; setText(), a resize and a font or style change each run rebreak(),
 * which cuts whole_ afresh and hands the result to the base class. The hints and heightForWidth()
 * use the same breaking and padding, so the reported height suits the lines shown.
 */
#include "ui/wrapping_button.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>

WrappingButton::WrappingButton(const QString& text, QWidget* parent) : QPushButton(parent) {
    QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Fixed);
    p.setHeightForWidth(true);
    setSizePolicy(p);
    setText(text);
}

void WrappingButton::setText(const QString& text) {
    if (text == whole_ && !QPushButton::text().isEmpty()) return;
    whole_ = text;
    rebreak();
    updateGeometry();
}

QSize WrappingButton::padding() const {
    QStyleOptionButton o;
    initStyleOption(&o);
    // Measured on a wide probe: a style's least button width must not count as padding.
    const QSize text(200, fontMetrics().height());
    const QSize whole = style()->sizeFromContents(QStyle::CT_PushButton, &o, text, this);
    int across = whole.width() - text.width();
    // The size passed to the style covers the text alone, so the icon and a gap of 4 are added by
    // hand. With a styled width of 232 and an icon of 20, across is 32 + 24 = 56.
    if (!icon().isNull()) across += iconSize().width() + 4;
    return {across, whole.height() - text.height()};
}

QString WrappingButton::brokenFor(int width) const {
    const QFontMetrics fm = fontMetrics();
    const int room = qMax(1, width - padding().width());
    QStringList lines;
    QString line;
    for (const QString& word : whole_.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString tried = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // A word wider than the room still gets a line to itself, as a break needs a non-empty
        // line. In a room of 100, words of 60, 30 and 50 with spaces of 4 give 94 on the first
        // line, then 50 on the next.
        if (!line.isEmpty() && fm.horizontalAdvance(tried) > room) {
            lines << line;
            line = word;
        } else {
            line = tried;
        }
    }
    if (!line.isEmpty()) lines << line;
    return lines.join(QLatin1Char('\n'));
}

QSize WrappingButton::sizeHint() const {
    // One line when there is room for it; the layout narrows it from there.
    const QSize pad = padding();
    const QSize text = fontMetrics().size(Qt::TextShowMnemonic, whole_);
    return {text.width() + pad.width(), heightForWidth(text.width() + pad.width())};
}

QSize WrappingButton::minimumSizeHint() const {
    int widest = 0;
    for (const QString& word : whole_.split(QLatin1Char(' '), Qt::SkipEmptyParts)) widest = qMax(widest, fontMetrics().horizontalAdvance(word));
    const int w = widest + padding().width();
    return {w, heightForWidth(w)};
}

int WrappingButton::heightForWidth(int width) const {
    const QString broken = brokenFor(width);
    const int lines = int(broken.count(QLatin1Char('\n'))) + 1;
    return lines * fontMetrics().height() + padding().height();
}

void WrappingButton::rebreak() {
    const QString broken = width() > 0 ? brokenFor(width()) : whole_;
    // The base setter is called by name: this class's own would store the broken text as whole_.
    if (broken != QPushButton::text()) QPushButton::setText(broken);
}

void WrappingButton::resizeEvent(QResizeEvent* e) {
    QPushButton::resizeEvent(e);
    const QString before = QPushButton::text();
    rebreak();
    // Only new breaks change the height, so other resizes ask for no new layout.
    if (QPushButton::text() != before) updateGeometry();
}

void WrappingButton::changeEvent(QEvent* e) {
    QPushButton::changeEvent(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) {
        rebreak();
        updateGeometry();
    }
}
