/*
 * Composes a tappable Card from left to right: icon, text column, chevron. The text column takes
 * the spare width, which keeps the chevron at the far edge, and a tap reaches onTap through the
 * card's tapped signal.
 */
#include "ui/sheet_choice_row.h"

#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"
#include "ui/theme_tokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

Card* sheetChoiceRow(const QString& objectName, const QString& icon, const QString& title, const QString& subtitle,
                     std::function<void()> onTap, QWidget* parent) {
    const Theme::Tokens& t = Theme::tokens();
    auto* row = new Card(parent);
    row->setObjectName(objectName);
    row->setTappable(true);
    row->setBorderColor(t.colors.border);
    // Replaces the card's default shadow with none; the margins reserved for it stay, as
    // setShadow() doesn't touch them.
    row->setShadow(Qt::transparent, 0, 0);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(t.spacing.xxl, t.spacing.l, t.spacing.l, t.spacing.l);
    h->setSpacing(t.spacing.l);
    h->addWidget(Icons::label(icon, t.colors.brand, 24, row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(t.spacing.xxs);
    auto* label = new QLabel(title, row);
    label->setWordWrap(true);
    Theme::setText(label, t.type.body, 700, Theme::Tone::ink);
    texts->addWidget(label);
    if (!subtitle.isEmpty()) {
        auto* sub = new QLabel(subtitle, row);
        sub->setWordWrap(true);
        Theme::setText(sub, t.type.small, 500, Theme::Tone::slate);
        texts->addWidget(sub);
    }
    h->addLayout(texts, 1);
    h->addWidget(Icons::label(QStringLiteral("chevron_right"), t.colors.slate, 22, row));
    // The row is also the connection's context, so the connection ends with it.
    QObject::connect(row, &Card::tapped, row, std::move(onTap));
    return row;
}
