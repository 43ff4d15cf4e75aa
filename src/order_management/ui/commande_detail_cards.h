#pragma once

#include "order_management/commande_detail_view.h"
#include "ui/theme.h"

#include <QColor>
#include <QString>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// The detail sheet's pieces: a titled white card with a tinted icon, a label-and-value row
// (two fifths and three fifths), a status badge, and the sheet's tones as token tones.
namespace CommandeDetailCards {

Theme::Tone toneOf(CommandeDetailView::Tone tone);
QColor colorOf(CommandeDetailView::Tone tone);

struct SectionCard {
    QWidget* card;
    QVBoxLayout* body;
};
// trailing, when given, stands at the right of the title.
SectionCard sectionCard(const QString& title, const QString& icon, const QColor& iconColor, QWidget* trailing = nullptr);
QWidget* infoRow(const QString& label, const QString& value, CommandeDetailView::Tone tone = CommandeDetailView::Tone::neutral);
QLabel* badge(const QString& text, Theme::Tone tone);
// One of the header's three quick figures: icon, value and label, each wrapping on a phone.
QWidget* figureCard(const QColor& color, const QString& icon, const QString& label, const QString& value);
// A plain, wrapping text at a step of the type scale.
QLabel* text(const QString& text, int size, int weight, Theme::Tone tone);
// A vertical scroll of content through which the sheet's background shows.
QScrollArea* scroller(QWidget* content);

}  // namespace CommandeDetailCards
