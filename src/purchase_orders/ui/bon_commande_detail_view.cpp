/*
 * Builds the detail panel of one purchase order, all of it in the constructor and from the order
 * as given, so a later change of the order does not show in a view already built. From top to
 * bottom it lays out the heading with its status badge, a scrolling card per line, the amounts box
 * and the buttons. Reception details appear only for a received order. The buttons do no work
 * themselves: they call the functions passed in as actions.
 */
#include "purchase_orders/ui/bon_commande_detail_view.h"

#include "catalogue/produit_keys.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "foundation/record_fields.h"
#include "purchase_orders/bon_commande_presentation.h"
#include "purchase_orders/ui/bon_commande_item_delegate.h"
#include "session/utilisateur_keys.h"
#include "suppliers/bon_commande_keys.h"
#include "ui/make_form.h"
#include "ui/pos_table_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
namespace DBCK = BonCommandeKeys;

QLabel* detailLabel(const QString& text, int size, int weight, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    // Names and notes are typed by users; plain text shows any markup in them as it was written
    // instead of rendering it.
    l->setTextFormat(Qt::PlainText);
    QFont f = Theme::font(size, weight);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

QString dateOf(const QDateTime& at) { return Dates::dateFormat(at.toString(Qt::ISODate)); }

// The kit's coloured button, named for the tests and the screen checks.
QWidget* sheetButton(const QString& text, const QColor& color, const char* name, std::function<void()> action) {
    // The kit returns an outer widget for the layout and hands the button itself back through a
    // pointer; the object name has to go on that button, not on the wrapper.
    MakeForm::ButtonOptions o;
    o.color = color;
    o.size = 44;
    QPushButton* button = nullptr;
    // The action is tested on each click because calling an empty std::function throws; a button
    // without an action simply does nothing.
    QWidget* w = MakeForm::successBtn([action = std::move(action)] { if (action) action(); }, text, o, &button);
    if (button) button->setObjectName(QString::fromLatin1(name));
    return w;
}
}  // namespace

BonCommandeDetailView::BonCommandeDetailView(const BonCommande& b, const QString& devise, Actions actions, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("bonCommandeDetail"));
    // Captures the currency by reference, which holds because the lambda is used only while the
    // constructor runs.
    const auto money = [&](qint64 v) { return Money::moneyFormat(docdb::Value(v), devise); };
    const bool recu = b.statut == StatutBonCommande::recu;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(16, 8, 16, 12);
    root->setSpacing(10);

    auto* header = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(detailLabel(b.numero, 20, 800, Theme::darkText, this));
    left->addWidget(detailLabel(T("date") + QStringLiteral(": ") + dateOf(b.date), 13, 500, Theme::slate, this));
    // Both conditions are needed: the date is optional, and a received order may lack it.
    if (recu && b.dateReception)
        left->addWidget(detailLabel(T("purchase_order_reception_date") + QStringLiteral(": ") + dateOf(*b.dateReception), 13, 500, Theme::slate, this));
    left->addWidget(detailLabel(T("user") + QStringLiteral(": ") + b.utilisateur.value(UtilisateurKeys::nom).toString(), 13, 500, Theme::slate, this));
    if (b.note) left->addWidget(detailLabel(T("note") + QStringLiteral(": ") + *b.note, 13, 500, Theme::slate, this));
    // The stretch gives the texts the spare width and pushes the badge to the right edge.
    header->addLayout(left, 1);
    const BonCommandePresentation::Etiquette statut = BonCommandePresentation::statut(b.statut);
    QWidget* badge = PosTableUi::statusBadge(statut.texte, BonCommandeItemDelegate::colorOf(statut.famille));
    badge->setObjectName(QStringLiteral("bonCommandeStatut"));
    header->addWidget(badge, 0, Qt::AlignTop);
    root->addLayout(header);

    auto* dots = new QFrame(this);
    dots->setFixedHeight(1);
    Theme::setLook(dots, "dashedRule");
    root->addWidget(dots);

    // Created without a parent; the scroll area takes ownership of it in setWidget below.
    auto* lines = new QWidget;
    auto* lv = new QVBoxLayout(lines);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->setSpacing(8);
    for (const docdb::Value& v : b.lignes) {
        // An unreadable line is left out here and the rest still shows, whereas the ticket of the
        // same order throws on it.
        if (!v.isMap()) continue;
        const docdb::Map l = v.toMap();
        // A missing product becomes an empty map, so the card appears with a blank name but keeps
        // its quantities and prices.
        const docdb::Map produit = l.value(DBCK::produit).isMap() ? l.value(DBCK::produit).toMap() : docdb::Map();
        auto* card = new Card(lines);
        card->setObjectName(QStringLiteral("bonCommandeLigne"));
        auto* cv = new QVBoxLayout(card);
        cv->setContentsMargins(Card::shadowMargins() + QMargins(10, 8, 10, 8));
        cv->setSpacing(2);
        cv->addWidget(detailLabel(produit.value(ProduitKeys::nom).toString(), 14, 700, Theme::darkText, card));
        const qint64 quantite = records::wholeNumber(l.value(DBCK::quantite));
        cv->addWidget(detailLabel(T("purchase_order_quantity_ordered") + QStringLiteral(": ") + QString::number(quantite), 13, 500, Theme::slate, card));
        // A received order whose line carries no count shows no such row, rather than a 0 that was
        // never recorded.
        if (recu && l.contains(DBCK::quantiteRecue)) {
            const qint64 recue = records::wholeNumber(l.value(DBCK::quantiteRecue));
            // Orange marks any difference, short or over: with 10 ordered, 8 and 12 are both
            // orange and 10 is slate.
            auto* r = detailLabel(T("purchase_order_quantity_received") + QStringLiteral(": ") + QString::number(recue), 13, 600,
                                  recue != quantite ? Theme::orange : Theme::slate, card);
            r->setObjectName(QStringLiteral("quantiteRecue"));
            cv->addWidget(r);
        }
        cv->addWidget(detailLabel(T("purchase_order_unit_price_short") + QStringLiteral(": ") + money(records::wholeNumber(l.value(DBCK::prixUnitaire))) + QStringLiteral(" "), 13, 500,
                                  Theme::slate, card));
        cv->addWidget(detailLabel(T("purchase_order_line_total_short") + QStringLiteral(": ") + money(records::wholeNumber(l.value(DBCK::ligneTotal))) + QStringLiteral(" "), 13, 700,
                                  Theme::darkText, card));
        lv->addWidget(card);
    }
    // Takes up the height left over, so a few cards stay at the top instead of spreading out.
    lv->addStretch(1);
    auto* scroll = new QScrollArea(this);
    // Lets the content follow the viewport's width, which the wrapping labels need in order to
    // break their lines.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(lines);
    // The only stretched item of the panel: the lines scroll while the heading, amounts and
    // buttons stay in view.
    root->addWidget(scroll, 1);

    const bool owed = b.montantRestant > 0;
    auto* box = new Card(this);
    box->setObjectName(QStringLiteral("bonCommandeMontants"));
    // Puts the box's state in a property, so it can be read without comparing colours.
    box->setProperty("owed", owed);
    box->setFill(Theme::alpha(owed ? Theme::orange : Theme::successGreen, 0.12));
    auto* bv = new QVBoxLayout(box);
    bv->setContentsMargins(Card::shadowMargins() + QMargins(14, 10, 14, 10));
    // Adds one label and amount to the box and returns the amount's label, so the caller can name
    // it, as the last row does.
    const auto amountRow = [&](const QString& label, const QString& value, int size, const QColor& color) {
        auto* row = new QHBoxLayout;
        row->addWidget(detailLabel(label, size, 600, Theme::slateDark, box), 1);
        auto* v = detailLabel(value, size, 800, color, box);
        // Only the label may wrap; the amount stays on one line and is not split between its
        // digits and currency.
        v->setWordWrap(false);
        row->addWidget(v);
        bv->addLayout(row);
        return v;
    };
    amountRow(T("order_total"), money(b.total), 14, Theme::darkText);
    amountRow(T("amount_paid"), money(b.montantPaye), 14, Theme::successGreen);
    auto* rule = new QFrame(box);
    rule->setFixedHeight(1);
    Theme::setLook(rule, "divider");
    bv->addWidget(rule);
    // With 0 left, or less, the amount is green; with 500 left it is orange, like the box around
    // it.
    amountRow(T("remaining_to_pay"), money(b.montantRestant), 17, b.montantRestant < 1 ? Theme::successGreen : Theme::orange)
        ->setObjectName(QStringLiteral("resteAPayer"));
    root->addWidget(box);

    const auto t = [](const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); };
    auto* prints = new QHBoxLayout;
    // Equal stretch shares the row's spare width evenly between the two print buttons.
    prints->addWidget(sheetButton(t("print_pdf"), Theme::info, "detailPrintPdf", actions.printPdf), 1);
    prints->addWidget(sheetButton(t("thermal_receipt"), Theme::successGreen, "detailThermal", actions.printThermal), 1);
    root->addLayout(prints);
    // A settled order only turns this button grey; it stays clickable, so its payments can still
    // be opened.
    root->addWidget(sheetButton(BonCommandePresentation::paiementsLibelle(b), BonCommandePresentation::estSolde(b) ? Theme::grey : Theme::orange,
                                "detailPayments", actions.payments));
}
