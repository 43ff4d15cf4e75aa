/*
 * Shows a sheet of product chips with a switch that selects the whole list, and passes the
 * resulting products to a callback. The constructor builds and opens everything; from then on the
 * chips and the switch hold the selection, which is read only when targets() is called. Cancelling
 * closes the sheet without running the callback.
 */
#include "categories/ui/produit_image_copy_sheet.h"

#include "foundation/app_translations.h"
#include "ui/bottom_sheet.h"
#include "ui/chip.h"
#include "ui/field_box.h"
#include "ui/flow_layout.h"
#include "ui/heading_kit.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

ProduitImageCopySheet* ProduitImageCopySheet::open(std::vector<Produit> candidates, Apply apply, QWidget* host) {
    return new ProduitImageCopySheet(std::move(candidates), std::move(apply), host);
}

ProduitImageCopySheet::ProduitImageCopySheet(std::vector<Produit> candidates, Apply apply, QWidget* host)
    : candidates_(std::move(candidates)), apply_(std::move(apply)) {
    sheet_ = new BottomSheet(host, 0.85, BottomSheet::Height::FitContent);
    sheet_->setObjectName(QStringLiteral("produitImageCopySheet"));
    // Being a child of the sheet ties this object's lifetime to it: whatever deletes the sheet
    // deletes this too, so the caller has nothing to free.
    setParent(sheet_);
    QVBoxLayout* l = sheet_->panelLayout();
    l->addWidget(HeadingKit::sheetHandle());
    auto* body = new QWidget;
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(20, 4, 20, 16);
    bl->setSpacing(12);
    auto* title = new QLabel(AppTranslations::tr(QStringLiteral("select_articles")));
    title->setObjectName(QStringLiteral("copyTitle"));
    Theme::setText(title, 20, 800, Theme::Tone::ink);
    bl->addWidget(title);
    auto* label = new QLabel(QStringLiteral("Articles"));
    Theme::setLook(label, "fieldLabel");
    bl->addWidget(label);
    auto* chipsBox = new QWidget;
    chipsBox->setObjectName(QStringLiteral("copyChips"));
    auto* flow = new FlowLayout(chipsBox, 8, 8);
    // Each candidate gets one chip in the same order, so index i means the same product in both
    // vectors. targets() depends on this.
    for (const Produit& p : candidates_) {
        auto* chip = new Chip(p.nom);
        chip->setObjectName(QStringLiteral("chip_") + p.id);
        connect(chip, &Chip::clicked, chip, [chip] { chip->setSelected(!chip->isSelected()); });
        flow->addWidget(chip);
        chips_.push_back(chip);
    }
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(chipsBox);
    scroll->setMaximumHeight(320);
    bl->addWidget(scroll);
    all_ = new SwitchButton(AppTranslations::tr(QStringLiteral("all_articles")));
    all_->setObjectName(QStringLiteral("all"));
    bl->addWidget(all_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto* cancel = new QPushButton(QStringLiteral("Annuler"));
    cancel->setObjectName(QStringLiteral("cancel"));
    Theme::setLook(cancel, "danger");
    cancel->setMinimumHeight(44);
    next_ = new QPushButton(QStringLiteral("Suivant"));
    next_->setObjectName(QStringLiteral("next"));
    Theme::setLook(next_, "primary");
    next_->setMinimumHeight(44);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(next_, 1);
    bl->addLayout(buttons);
    l->addWidget(body);
    connect(cancel, &QPushButton::clicked, this, [this] { sheet_->close(); });
    // The choice and the callback are copied to locals before closing, because closing can take
    // this object and its members with it. With no chip selected and the switch off, the callback
    // still runs, with an empty vector.
    connect(next_, &QPushButton::clicked, this, [this] {
        std::vector<Produit> chosen = targets();
        Apply apply = apply_;
        if (sheet_) sheet_->close();
        if (apply) apply(std::move(chosen));
    });
    sheet_->open();
}

std::vector<Produit> ProduitImageCopySheet::targets() const {
    // The switch overrides the chips without changing them, so turning it off again brings back
    // the earlier chip selection.
    if (all_->isChecked()) return candidates_;
    std::vector<Produit> out;
    // Pairs by position: with three candidates and chips 0 and 2 selected, the result is
    // candidates 0 and 2, in list order.
    for (size_t i = 0; i < chips_.size(); ++i)
        if (chips_[i]->isSelected()) out.push_back(candidates_[i]);
    return out;
}
