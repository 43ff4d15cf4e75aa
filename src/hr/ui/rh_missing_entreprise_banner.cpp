/*
 * Lays out one row, a warning icon beside a translated text; the constructor does all the work and
 * nothing here changes the row afterwards.
 */
#include "hr/ui/rh_missing_entreprise_banner.h"

#include "foundation/app_translations.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>

RhMissingEntrepriseBanner::RhMissingEntrepriseBanner(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("rhMissingEntrepriseBanner"));
    // A QWidget subclass draws no style sheet background of its own unless this attribute is set.
    setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(this, "warningTint");
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(16, 12, 16, 12);
    h->setSpacing(10);
    h->addWidget(Icons::label(QStringLiteral("warning"), Theme::tokens().colors.orange, 22, this), 0, Qt::AlignTop);
    auto* text = new QLabel(AppTranslations::tr(QStringLiteral("rh_no_entreprise_warning")), this);
    text->setObjectName(QStringLiteral("rhMissingEntrepriseText"));
    text->setWordWrap(true);
    text->setFont(Theme::font(13, 500));
    Theme::setTone(text, Theme::Tone::warning);
    // The stretch gives the text all the width the icon leaves.
    h->addWidget(text, 1);
}
