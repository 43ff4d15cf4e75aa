/*
 * Builds a bottom sheet with one flat button for each currency that the FournisseurDeviseAffichage
 * offers, and sends the tapped code back to it. The rows are read from choix() once, while the
 * sheet is being built, so a sheet already open doesn't follow later changes to that list. A tap
 * goes through choisir() first and then closes the sheet.
 */
#include "suppliers/ui/fournisseur_devise_sheet.h"

#include "foundation/app_translations.h"
#include "suppliers/fournisseur_devise_affichage.h"
#include "ui/bottom_sheet.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace FournisseurDeviseSheet {

BottomSheet* show(FournisseurDeviseAffichage& devise, QWidget* host) {
    auto* sheet = new BottomSheet(host, 0.8, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("deviseAffichageSheet"));
    sheet->setMaxPanelWidth(520);
    auto* l = sheet->panelLayout();
    l->addWidget(HeadingKit::sheetHandle());
    l->addWidget(HeadingKit::sheetHeader(QStringLiteral("currency_exchange"), QString(), AppTranslations::tr(trKey("display_currency"))));
    auto* list = new QWidget;
    auto* v = new QVBoxLayout(list);
    v->setContentsMargins(12, 4, 12, 12);
    v->setSpacing(2);
    // The click handlers run after show() has returned, when the sheet or the currency object may
    // already be destroyed. A QPointer turns null at that moment, so a handler can test each of
    // them before use.
    QPointer<BottomSheet> guard(sheet);
    QPointer<FournisseurDeviseAffichage> target(&devise);
    for (const FournisseurDeviseAffichage::Choix& c : devise.choix()) {
        auto* row = new QPushButton(list);
        // The code makes each row's object name distinct: a code of EUR gives devise_EUR.
        row->setObjectName(QStringLiteral("devise_") + c.code);
        row->setFlat(true);
        row->setCursor(Qt::PointingHandCursor);
        row->setMinimumHeight(44);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(12, 6, 12, 6);
        auto* text = new QLabel(c.label, row);
        text->setFont(Theme::font(14, c.courant ? 700 : 500));
        Theme::setTone(text, c.courant ? Theme::Tone::brand : Theme::Tone::ink);
        // The label takes all the spare width, which pushes the check of the current currency to
        // the right edge.
        h->addWidget(text, 1);
        if (c.courant) {
            QLabel* check = Icons::label(QStringLiteral("check"), Theme::successGreen, 20, row);
            check->setObjectName(QStringLiteral("deviseCourante"));
            h->addWidget(check);
        }
        // The code is copied into the handler because c lasts only for this pass of the loop. The
        // two guards are tested apart, so the sheet still closes when the currency object has
        // gone.
        QObject::connect(row, &QPushButton::clicked, row, [guard, target, code = c.code] {
            if (target) target->choisir(code);
            if (guard) guard->close();
        });
        v->addWidget(row);
    }
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    // The list takes the stretch and scrolls inside its own area, so the handle and the header
    // stay in place however many currencies there are.
    l->addWidget(scroll, 1);
    sheet->open();
    return sheet;
}

}  // namespace FournisseurDeviseSheet
