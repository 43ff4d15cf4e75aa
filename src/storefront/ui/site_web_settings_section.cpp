/*
 * Builds the text labels and the vertical column that settings sections are made of. Titles and
 * later headings share one size and weight, as do hints and notes, so content appended through the
 * body layout keeps the look of the opening lines.
 */
#include "storefront/ui/site_web_settings_section.h"

#include "ui/theme.h"

#include <QLabel>
#include <QVBoxLayout>

QLabel* siteWebSettingsText(const QString& text, int size, int weight, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(size);
    f.setWeight(QFont::Weight(weight));
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    l->setWordWrap(true);
    return l;
}

SiteWebSettingsSection::SiteWebSettingsSection(const QString& title, const QString& hint, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SiteWebSettingsSection"));
    const auto& sp = Theme::tokens().spacing;
    body_ = new QVBoxLayout(this);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(sp.base);
    // An empty title or hint adds no label at all, so a section without them starts directly with
    // its content.
    if (!title.isEmpty()) body_->addWidget(siteWebSettingsText(title, 14, 600, Theme::darkText, this));
    if (!hint.isEmpty()) body_->addWidget(siteWebSettingsText(hint, 12, 400, Theme::mutedText, this));
}

void SiteWebSettingsSection::addNote(const QString& text) { body_->addWidget(siteWebSettingsText(text, 12, 400, Theme::mutedText, this)); }

void SiteWebSettingsSection::addHeading(const QString& text) { body_->addWidget(siteWebSettingsText(text, 14, 600, Theme::darkText, this)); }
