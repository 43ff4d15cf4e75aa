/*
 * Shows the usage guide of the inventories page in a bottom sheet. A fixed table of sections is
 * turned into cards, which are stacked under a heading and an introduction inside a scroll area.
 * The sheet keeps its handle and its header with the close button above that area, so they stay in
 * reach while the text scrolls. The guide's text is written in place in French, and only the close
 * button's tooltip goes through the translations.
 */
#include "stock_control/ui/inventaire_guide.h"

#include "foundation/app_translations.h"
#include "ui/bottom_sheet.h"
#include "ui/checkout_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "ui/clear_scroll.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/modal_overlay.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Holds pointers to string literals, so it owns nothing and can sit in a static table. The icon is
// read as Latin-1, while title and text are read as UTF-8 because they carry accents.
struct IvGuideSection {
    const char* icon;
    const char* title;
    const char* text;
};

QWidget* ivGuideCard(const IvGuideSection& s) {
    Card* card = CheckoutUiTheme::card();
    card->setObjectName(QStringLiteral("guideSection"));
    auto* l = new QVBoxLayout(card);
    l->setContentsMargins(16, 14, 16, 16);
    l->setSpacing(0);
    l->addWidget(CheckoutUiTheme::sectionHeader(QString::fromLatin1(s.icon), QString::fromUtf8(s.title), nullptr, card));
    l->addSpacing(10);
    QLabel* text = HeadingKit::label(QString::fromUtf8(s.text), HeadingKit::body(CheckoutUiTheme::slate, 14, 400), card);
    // The section texts are longer than a line; wrapping lets the card grow in height instead of
    // forcing the guide wider than the sheet.
    text->setWordWrap(true);
    l->addWidget(text);
    return card;
}
}  // namespace

namespace InventaireGuide {

// Builds and opens a new sheet on each call and returns it, already open, to the caller. To add a
// section, extend the table; the loop below makes the cards in table order.
BottomSheet* show(QWidget* host) {
    static const IvGuideSection sections[] = {
        {"add", "Créer un inventaire",
         "Cliquez sur le bouton '+' pour commencer un nouvel inventaire. Sélectionnez les articles à inventorier et saisissez les quantités "
         "réelles en stock."},
        {"filter_list", "Filtrer les inventaires", "Utilisez les filtres en haut de la page pour rechercher par date ou par utilisateur."},
        {"date_range", "Navigation par date",
         "Utilisez les flèches gauche/droite pour naviguer entre les jours ou sélectionnez une date spécifique."},
        {"view_module", "Affichage", "Basculez entre la vue tableau et la vue grille avec l'icône d'affichage."},
        {"visibility", "Détails d'un inventaire",
         "Cliquez sur un inventaire pour voir ses détails complets, y compris les quantités avant et après l'inventaire."},
        {"print", "Imprimer", "Utilisez l'icône d'impression pour générer un rapport PDF de l'inventaire."},
    };
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("inventaireGuide"));
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(16, 8, 16, 20);
    l->setSpacing(12);
    QLabel* heading = HeadingKit::label(QStringLiteral("Gestion des inventaires"), HeadingKit::body(Theme::darkText, 17, 800), body);
    l->addWidget(heading);
    QLabel* intro = HeadingKit::label(
        QStringLiteral("Cette page vous permet de gérer les inventaires de votre boutique. Voici les principales fonctionnalités :"),
        HeadingKit::body(CheckoutUiTheme::slate, 14, 400), body);
    intro->setWordWrap(true);
    l->addWidget(intro);
    for (const IvGuideSection& s : sections) l->addWidget(ivGuideCard(s));
    l->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("inventaireGuideScroll"));
    // The body follows the width of the scroll area, which the wrapped texts need. With the
    // horizontal bar off, content wider than the sheet could not be reached.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    showPageThrough(scroll);
    scroll->setWidget(body);

    auto* sheet = new BottomSheet(host, 0.7, BottomSheet::Height::Exact);
    sheet->setObjectName(QStringLiteral("inventaireGuideSheet"));
    // A guarded pointer, so that the close button does nothing if the sheet is already gone.
    QPointer<BottomSheet> self(sheet);
    auto* head = new QWidget;
    auto* hl = new QHBoxLayout(head);
    hl->setContentsMargins(0, 0, 8, 0);
    // Without a host there is no window to measure, and the header takes its wide form.
    const bool compact = host && CheckoutSheet::mobileWindow(host->window());
    hl->addWidget(CheckoutUiTheme::sheetHeader(QStringLiteral("help_outline"), QStringLiteral("Guide d'utilisation"), {compact}), 1);
    auto* close = new QToolButton(head);
    close->setObjectName(QStringLiteral("inventaireGuideClose"));
    close->setIcon(Icons::icon(QStringLiteral("close"), Theme::slate, 22));
    close->setAutoRaise(true);
    close->setToolTip(AppTranslations::tr(QStringLiteral("close")));
    QObject::connect(close, &QToolButton::clicked, close, [self] {
        if (self) self->close();
    });
    hl->addWidget(close);
    QVBoxLayout* panel = sheet->panelLayout();
    panel->addWidget(HeadingKit::sheetHandle());
    panel->addWidget(head);
    // The scroll area alone has a stretch factor, so it takes the height left over by the handle
    // and the header.
    panel->addWidget(scroll, 1);
    sheet->open();
    return sheet;
}

}  // namespace InventaireGuide
