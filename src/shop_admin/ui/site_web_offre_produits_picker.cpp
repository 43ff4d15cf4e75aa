/*
 * Shows the kinds of offer as toggle chips and keeps the chosen list in kinds_. A click passes
 * through toggled(), which answers with a new list or nothing; an accepted list is stored, drawn
 * by refresh() and then announced with changed(). The chips carry no state of their own that is
 * read back.
 */
#include "shop_admin/ui/site_web_offre_produits_picker.h"

#include "foundation/app_translations.h"
#include "session/site_web_boutique.h"
#include "ui/chip.h"
#include "ui/flow_layout.h"
#include "ui/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
// Anything other than physique or digital gets the prestation label.
QString labelKey(const QString& kind) {
    if (kind == OffreTypes::physique) return QStringLiteral("site_web_offre_physique");
    if (kind == OffreTypes::digital) return QStringLiteral("site_web_offre_digital");
    return QStringLiteral("site_web_offre_prestation");
}
}  // namespace

// With physique and digital chosen, toggling physique leaves digital; toggling it again gives
// digital, physique. Toggling digital when it stands alone gives nullopt.
std::optional<QStringList> SiteWebOffreProduitsPicker::toggled(const QStringList& kinds, const QString& kind) {
    // The stored order is the shop's own: a kind switched on goes at the end of it.
    QStringList out = kinds;
    // removeAll also drops duplicates, so a list holding the same kind twice counts as one kind
    // and is refused as well.
    if (out.contains(kind))
        out.removeAll(kind);
    else
        out << kind;
    if (out.isEmpty()) return std::nullopt;
    return out;
}

SiteWebOffreProduitsPicker::SiteWebOffreProduitsPicker(QStringList kinds, bool shortForm, QWidget* parent)
    : QWidget(parent), kinds_(std::move(kinds)) {
    setObjectName(QStringLiteral("offreProduitsPicker"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(10, 6, 10, 6);
    l->setSpacing(6);
    auto* title = new QLabel(AppTranslations::tr(QStringLiteral("site_web_offre_produits_title")));
    title->setWordWrap(true);
    Theme::setText(title, Theme::tokens().type.body, 600, Theme::Tone::ink);
    l->addWidget(title);
    if (!shortForm) {
        auto* hint = new QLabel(AppTranslations::tr(QStringLiteral("site_web_offre_produits_hint")));
        hint->setWordWrap(true);
        Theme::setText(hint, Theme::tokens().type.caption, 400, Theme::Tone::muted);
        l->addWidget(hint);
    }
    auto* row = new QWidget;
    auto* flow = new FlowLayout(row, 8, 8);
    for (const QString& kind : OffreTypes::all()) {
        auto* chip = new Chip(AppTranslations::tr(labelKey(kind)), kinds_.contains(kind));
        chip->setObjectName(QStringLiteral("offre_") + kind);
        connect(chip, &Chip::clicked, this, [this, kind] {
            const auto next = toggled(kinds_, kind);
            if (!next) return;
            // Stored before the signal, so a slot that calls kinds() already sees the new list.
            kinds_ = *next;
            refresh();
            emit changed(kinds_);
        });
        chips_ << chip;
        flow->addWidget(chip);
    }
    l->addWidget(row);
    required_ = new QLabel(AppTranslations::tr(QStringLiteral("site_web_offre_produits_required")));
    required_->setWordWrap(true);
    Theme::setText(required_, Theme::tokens().type.caption, 500, Theme::Tone::error);
    l->addWidget(required_);
    // Has to come last: refresh() uses required_, which is only set just above.
    refresh();
}

// Chip i stands for all()[i], which holds because the constructor made the chips in that same
// order.
void SiteWebOffreProduitsPicker::refresh() {
    const QStringList all = OffreTypes::all();
    for (int i = 0; i < chips_.size(); ++i) chips_[i]->setSelected(kinds_.contains(all[i]));
    // Only a list given empty to the constructor shows this line; the first click fills the list
    // and hides it.
    required_->setVisible(kinds_.isEmpty());
}
