/*
 * Lays out the key grid once, in the constructor, in one of two shapes chosen by style_.decimal.
 * Both shapes get their buttons from makeKey, which ties a label to its object name, its look and
 * the text sent to onKey_. The widget keeps no entered text; the callback's owner interprets "C",
 * "BACKSPACE" and the digits.
 */
#include "ui/dorvik_numpad.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

DorvikNumpad::DorvikNumpad(Style style, std::function<void(const QString&)> onKey, QWidget* parent)
    : QWidget(parent), style_(std::move(style)), onKey_(std::move(onKey)) {
    // A default QFont is sized in points and reports a pixel size of -1, so a label font given in
    // points is replaced too.
    if (style_.labelFont.pixelSize() <= 0) style_.labelFont = Theme::font(24, 700);
    const int s = style_.spacing;
    const QList<QStringList> rows = {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}};
    if (style_.decimal) {
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(s);
        for (const QStringList& r : rows) {
            auto* row = new QHBoxLayout;
            row->setSpacing(s);
            // Equal stretches on both sides centre the three digit keys over the wider bottom row.
            row->addStretch(1);
            for (const QString& k : r) row->addWidget(makeKey(k));
            row->addStretch(1);
            col->addLayout(row);
        }
        auto* last = new QHBoxLayout;
        last->setSpacing(s);
        for (const QString& k : {QStringLiteral("C"), QStringLiteral(","), QStringLiteral("0"), QStringLiteral("BACKSPACE")})
            last->addWidget(makeKey(k));
        last->addStretch(1);
        col->addLayout(last);
        // Four keys and three gaps: 4 × 75 + 3 × 12 = 336 with the default style.
        setFixedWidth(4 * style_.keyWidth + 3 * s);
    } else {
        auto* grid = new QGridLayout(this);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(s);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < 3; ++c) grid->addWidget(makeKey(rows[r][c]), r, c);
        grid->addWidget(makeKey(QStringLiteral("C")), 3, 0);
        grid->addWidget(makeKey(QStringLiteral("0")), 3, 1);
        grid->addWidget(makeKey(QStringLiteral("BACKSPACE")), 3, 2);
        // Three keys and two gaps: 3 × 75 + 2 × 12 = 249 by default.
        setFixedWidth(3 * style_.keyWidth + 2 * s);
    }
}

QPushButton* DorvikNumpad::makeKey(const QString& label) {
    auto* b = new QPushButton(this);
    // key() finds the button by this name, so the prefix must match there.
    b->setObjectName(QStringLiteral("key_") + label);
    b->setProperty("keyLabel", label);
    // The style sheet below measures the content without the border, so it repeats this size as 75
    // - 2 × 1 = 73.
    b->setFixedSize(style_.keyWidth, style_.keyHeight);
    // Pressing a key leaves the keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(style_.labelFont);
    if (label == QLatin1String("BACKSPACE")) {
        b->setIcon(Icons::icon(QStringLiteral("backspace"), style_.iconColor, 24));
        b->setIconSize(QSize(24, 24));
    } else {
        b->setText(label);
    }
    // The kit's button rules set a minimum height and padding of their own: the key's size is
    // restated here, or polishing would shrink it to the label.
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:%3px solid %4;border-radius:%5px;padding:0;"
                                    "min-width:%7px;max-width:%7px;min-height:%8px;max-height:%8px;}"
                                    "QPushButton:pressed{background:%6;}")
                         .arg(Theme::css(style_.background), Theme::css(style_.iconColor))
                         .arg(style_.borderWidth)
                         .arg(Theme::css(style_.borderColor))
                         .arg(style_.radius)
                         .arg(Theme::css(Theme::pressedField))
                         .arg(style_.keyWidth - 2 * style_.borderWidth)
                         .arg(style_.keyHeight - 2 * style_.borderWidth));
    connect(b, &QPushButton::clicked, this, [this, label] {
        // An empty callback makes the press do nothing.
        if (onKey_) onKey_(label);
    });
    return b;
}

QPushButton* DorvikNumpad::key(const QString& label) const {
    // Null when the grid has no such key, such as "," without the decimal style.
    return findChild<QPushButton*>(QStringLiteral("key_") + label);
}
