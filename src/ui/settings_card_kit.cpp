/*
 * Builds the pieces of a settings card: frame() gives a widget its look and column, line() makes a
 * themed label, and addSwitch() puts such lines beside a check box in a column. The check box
 * comes back unconnected and unchecked, for the caller to set up.
 */
#include "ui/settings_card_kit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace SettingsCardKit {

QVBoxLayout* frame(QWidget* card) {
    // Lets a plain widget draw the background a style sheet gives it.
    card->setAttribute(Qt::WA_StyledBackground);
    Theme::setLook(card, "card");
    const Theme::Tokens& tk = Theme::tokens();
    auto* l = new QVBoxLayout(card);
    l->setContentsMargins(tk.spacing.xxl, tk.spacing.xl, tk.spacing.xxl, tk.spacing.xl);
    l->setSpacing(tk.spacing.m);
    return l;
}

QLabel* line(const QString& text, int size, int weight, Theme::Tone tone, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    // Plain text keeps markup in a caller's string from being rendered.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    Theme::setText(l, size, weight, tone);
    return l;
}

QCheckBox* addSwitch(QVBoxLayout* column, QWidget* parent, const QString& name, const QString& title, const QString& help) {
    const Theme::Tokens& tk = Theme::tokens();
    auto* row = new QHBoxLayout();
    auto* texts = new QVBoxLayout();
    texts->setSpacing(tk.spacing.xxs);
    texts->addWidget(line(title, tk.type.body, 700, Theme::Tone::ink, parent));
    if (!help.isEmpty()) texts->addWidget(line(help, tk.type.caption, 500, Theme::Tone::slate, parent));
    row->addLayout(texts, 1);
    auto* box = new QCheckBox(parent);
    box->setObjectName(name);
    box->setCursor(Qt::PointingHandCursor);
    row->addWidget(box, 0, Qt::AlignVCenter);
    column->addLayout(row);
    return box;
}

}  // namespace SettingsCardKit
