// Renders every piece of the view kit offscreen, in French and English, at desktop and phone
// width, so the look can be checked picture by picture.
#include "clock/clock.h"
#include "docdb/database.h"
#include "docdb/local_client.h"
#include "foundation/app_translations.h"
#include "foundation/country_detector.h"
#include "foundation/money.h"
#include "foundation/query_list_model.h"
#include "sale/ui/coupon_ticket_card.h"
#include "support/fake_http_client.h"
#include "support/test_util.h"
#include "ui/app_bar_logo.h"
#include "ui/bottom_sheet.h"
#include "ui/chip.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/module_page_ui.h"
#include "ui/phone_field.h"
#include "ui/theme.h"
#include "ui/toast_layer.h"
#include "ui/wait_overlay.h"
#include "ui_theme_once.h"
#include "support/render_check.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// A window size to draw at, with the name that goes into the picture's file name.
struct Size {
    const char* name;
    int w, h;
};
const Size sizes[] = {{"desktop", 1280, 800}, {"phone", 390, 844}};
const char* locales[] = {"fr_FR", "en_US"};

// Never answers: the country comes from the locale when the race ends.
FakeHttpClient& never() {
    // Made once and never deleted, so the reference stays valid until the process ends, whatever
    // still holds it.
    static FakeHttpClient* c = new FakeHttpClient;
    return *c;
}

// A page with the brand app bar and a body.
QWidget* page(const QString& title, QWidget* body, QWidget** bodyHost = nullptr) {
    auto* w = new QWidget;
    w->setObjectName("page");
    // Makes Qt paint the style sheet's background on a bare QWidget.
    w->setAttribute(Qt::WA_StyledBackground);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto* bar = new QWidget;
    bar->setObjectName("appBar");
    bar->setAttribute(Qt::WA_StyledBackground);
    // The selector names the bar itself, so the gradient does not spread to the logo and title
    // inside it.
    bar->setStyleSheet("QWidget#appBar{background:qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 #0B8E36,stop:1 #0D4A38);}");
    bar->setFixedHeight(60);
    auto* bl = new QHBoxLayout(bar);
    bl->setContentsMargins(4, 0, 16, 0);
    bl->addWidget(new AppBarLogo(32));
    auto* t = new QLabel(title);
    t->setFont(Theme::font(18, 800));
    t->setStyleSheet("color:white;background:transparent;");
    bl->addSpacing(8);
    bl->addWidget(t, 1);
    l->addWidget(bar);
    // The bar keeps its fixed height and the body takes all the rest. The body also gets the page
    // as its parent, so deleting the page deletes everything on it.
    l->addWidget(body, 1);
    if (bodyHost) *bodyHost = body;
    return w;
}

// The content follows the width of the view, and there is no horizontal bar: a row too wide for a
// phone is not hidden behind scrolling but shows up as cut.
QWidget* scroll(QWidget* content) {
    auto* s = new QScrollArea;
    s->setWidgetResizable(true);
    s->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    s->setWidget(content);
    return s;
}

// Fills the fields every coupon needs, then lets `edit` change the rest, so each card in the
// gallery states only what makes it special. An empty `edit` is skipped.
SocialPromotion promo(const char* titre, const char* code, const char* type, double valeur, std::function<void(SocialPromotion&)> edit = {}) {
    SocialPromotion p;
    p.titre = QString::fromUtf8(titre);
    p.code = code;
    p.type = type;
    p.valeur = valeur;
    if (edit) edit(p);
    return p;
}

// Registers its fields in `form`, and its actions keep using `toasts`, so both must outlive the
// returned widget, which belongs to the caller.
QWidget* formBody(FormState& form, CountryDetector& detector, ToastCenter& toasts, bool phone) {
    auto* content = new QWidget;
    auto* grid = new QVBoxLayout(content);
    grid->setContentsMargins(phone ? 6 : 24, 12, phone ? 6 : 24, 24);
    grid->setSpacing(0);
    auto* title = HeadingKit::sectionTitle(tr("additional_options"));
    title->setContentsMargins(10, 8, 0, 0);
    grid->addWidget(title);
    // Two fields share a row in equal halves on a desktop and are stacked on a phone; `b` may be
    // null for a field that stands alone.
    auto addRow = [&](QWidget* a, QWidget* b) {
        if (phone || !b) {
            grid->addWidget(a);
            if (b) grid->addWidget(b);
            return;
        }
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        row->addWidget(a, 1);
        row->addWidget(b, 1);
        grid->addLayout(row);
    };
    MakeForm::TextFieldOptions name;
    name.prefixIcon = "person";
    MakeForm::TextFieldOptions pwd;
    pwd.obscureText = true;
    pwd.prefixIcon = "lock";
    pwd.initialValue = "secret12";
    addRow(MakeForm::textField(form, tr("name"), "nom", name), MakeForm::textField(form, tr("password"), "password", pwd));
    // The initial value counts in the smallest unit, so "110" is 1,10 in EUR, whereas the GNF
    // field below holds a million and a half whole francs.
    MakeForm::TextFieldOptions eur;
    eur.money = true;
    eur.currencyCode = "EUR";
    eur.initialValue = "110";
    eur.validator = MakeForm::moneyMinValidator("EUR");
    MakeForm::TextFieldOptions gnf;
    gnf.money = true;
    gnf.currencyCode = "GNF";
    gnf.initialValue = "1500000";
    gnf.suffixIcon = "payments";
    addRow(MakeForm::textField(form, "Prix (EUR)", "prix_eur", eur), MakeForm::textField(form, "Prix (GNF)", "prix_gnf", gnf));
    MakeForm::TextFieldOptions qty;
    qty.number = true;
    qty.initialValue = "12";
    MakeForm::TextFieldOptions rate;
    rate.decimal = true;
    rate.initialValue = "8 600,5";
    addRow(MakeForm::textField(form, "Quantité", "qte", qty), MakeForm::textField(form, "Taux", "taux", rate));
    addRow(MakeForm::comboBox(form, tr("category"), {{1, "Boissons"}, {2, "Épicerie"}, {3, "Hygiène"}}, "categorie", {2}),
           MakeForm::dateOnlyPicker(form, "Date", "date", {QDate(2026, 3, 5)}));
    MakeForm::DateRangeOptions range;
    range.allowClear = true;
    range.initialValue = qMakePair(QDate(2026, 3, 1), QDate(2026, 3, 31));
    auto* phoneWidget = new PhoneField(tr("phone"), {}, "+224620123456", "phone", detector);
    auto* phoneBox = new QWidget;
    auto* pl = new QVBoxLayout(phoneBox);
    pl->setContentsMargins(10, 10, 10, 10);
    pl->addWidget(phoneWidget);
    addRow(MakeForm::datePicker(form, QDate(2020, 1, 1), "Période", QDate(2100, 1, 1), "periode", {}, {10, 10, 10, 10}, "date_range", range),
           phoneBox);
    MakeForm::AutocompleteSpec ac;
    ac.label = tr("search_product_or_scan_barcode");
    ac.suffixIcon = "search";
    // Gives the same two products whatever is typed.
    ac.source = [](const QString&) { return QList<QVariant>{"Riz 25 kg", "Riz parfumé 5 kg"}; };
    addRow(MakeForm::autocomplete(ac), MakeForm::switchButton(form, "Suivre le stock", "suivre_stock", {true}));
    grid->addWidget(MakeForm::filterChip(form, {{"a", "Riz"}, {"b", "Huile"}, {"c", "Sucre"}, {"d", "Lait en poudre"}, {"e", "Savon"}}));
    // The ids stand for Riz and Sucre among the chips just added.
    form.setRaw("articles", QVariantList{"a", "c"});
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    MakeForm::ButtonOptions red;
    red.color = QColor(0xF4, 0x43, 0x36);
    red.size = 48;
    MakeForm::ButtonOptions green;
    green.size = 48;
    // The stretches 1 and 2 give the save button twice the width of the cancel button. Neither has
    // a callback.
    buttons->addWidget(MakeForm::successBtn({}, tr("cancel"), red), 1);
    buttons->addWidget(MakeForm::successBtn({}, tr("save"), green), 2);
    grid->addLayout(buttons);
    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(10, 4, 10, 0);
    actions->addWidget(HeadingKit::label("Actions", HeadingKit::body()), 1);
    actions->addWidget(MakeForm::actionsIcons(std::make_shared<MakeForm::ActionsIconsModel>(
        toasts, [] { return true; }, "?", [] { return true; }, [] {}, [] {})));
    grid->addLayout(actions);
    grid->addStretch(1);
    // The validators run before the page is drawn, so any message they give is in the picture.
    form.validate();
    return content;
}

// One card for each state a coupon can be in, so the differences can be compared on a single
// picture: partly used, fixed amount, ended, not yet started, used up, and refused for the current
// basket.
QWidget* couponBody(const platform::Clock& clock, bool phone) {
    auto* content = new QWidget;
    auto* l = new QVBoxLayout(content);
    l->setContentsMargins(phone ? 12 : 24, 16, phone ? 12 : 24, 24);
    l->setSpacing(0);
    auto* stats = new QHBoxLayout;
    stats->setSpacing(8);
    stats->addWidget(HeadingKit::statCard(Theme::brand, "local_offer", "Actifs", "4"));
    stats->addWidget(HeadingKit::statCard(Theme::orange, "event", "Programmés", "1"));
    stats->addWidget(HeadingKit::statCard(QColor(0x1E, 0x88, 0xE5), "trending_up", "Utilisations", "128"));
    l->addLayout(stats);
    l->addSpacing(12);
    l->addWidget(HeadingKit::sectionTitle("Coupons"));
    // These dates are fixed while `now` comes from the clock. The ended and the not yet started
    // card look as meant only while the clock stands between the two.
    const QDateTime past(QDate(2026, 1, 1), QTime(0, 0));
    const QDateTime future(QDate(2026, 12, 1), QTime(0, 0));
    const QDateTime now = clock.now();
    // Three of ten uses are spent, so the card is still usable. The discount of 7500 passed with
    // an empty message is 15 % of the minimum amount, 50000.
    l->addWidget(HeadingKit::ticketCard(promo("Rentrée scolaire", "RENTREE15", "percent", 15, [](auto& p) {
        p.utilisationMax = 10;
        p.utilisations = 3;
        p.montantMinimum = 50000;
    }), now, "GNF", {}, true, {QString(), 7500}));
    l->addWidget(HeadingKit::ticketCard(promo("Bon d'achat fidélité", "FIDELE5000", "fixed", 5000, [](auto& p) {
        p.influenceurNom = "awa_conakry";
    }), now, "GNF", {}, true));
    l->addWidget(HeadingKit::ticketCard(promo("Soldes d'hiver", "HIVER20", "percent", 20, [past](auto& p) { p.dateFin = past; }), now, "GNF", {}, true));
    l->addWidget(HeadingKit::ticketCard(promo("Black Friday", "BF2026", "percent", 30, [future](auto& p) { p.dateDebut = future; }), now, "GNF", {}, true));
    // Ten uses out of ten: the coupon has reached its limit though no date rules it out.
    l->addWidget(HeadingKit::ticketCard(promo("Lancement", "HELLO10", "percent", 10, [](auto& p) {
        p.utilisationMax = 10;
        p.utilisations = 10;
    }), now, "GNF", {}, true));
    // A message in place of the discount: the card explains why the coupon does not apply.
    l->addWidget(HeadingKit::ticketCard(promo("Grossistes", "GROS8", "percent", 8, [](auto& p) { p.montantMinimum = 1000000; }), now, "GNF", {}, true,
                                      {QStringLiteral("Commande minimale non atteinte")}));
    l->addStretch(1);
    return content;
}

// A typical module screen: search and filter chips on top, then either a scrolled list of cards or
// the empty state. The floating button is not part of it, as the test lays it over the page.
QWidget* modulePage(bool phone, bool empty) {
    auto* body = new QWidget;
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    const int sel = 1;
    QList<QWidget*> chips;
    const char* labels[] = {"Tous", "Brouillons", "Validés", "Annulés"};
    // One chip is drawn selected, the second, so both looks are in the picture.
    for (int i = 0; i < 4; ++i) chips << ModulePageUi::filterChip(labels[i], {}, i == sel);
    l->addWidget(ModulePageUi::filterPanel(ModulePageUi::filterChipsRow(chips), [](const QString&) {}));
    auto* list = new QWidget;
    auto* ll = new QVBoxLayout(list);
    // The 90 px at the bottom leave room for the floating button over the end of the list.
    ll->setContentsMargins(phone ? 12 : 24, 10, phone ? 12 : 24, 90);
    ll->setSpacing(0);
    if (empty) {
        // When a key has no translation the text still starts with "no_", and a readable French
        // title is used instead.
        ll->addWidget(ModulePageUi::emptyState("receipt", tr("no_data_found").startsWith("no_") ? "Aucune dépense" : tr("no_data_found"),
                                               ModulePageUi::fab(tr("add"), {}), "Ajoutez votre première dépense pour la suivre ici."));
    } else {
        struct Row {
            const char* title;
            const char* sub;
            const char* amount;
            const char* status;
            QColor color;
        };
        // One row for each status colour.
        const Row rows[] = {{"Loyer boutique", "05/03/2026 • Madina", "2 500 000 FG", "Validé", Theme::brand},
                            {"Transport marchandises", "04/03/2026 • Kaloum", "350 000 FG", "Brouillon", Theme::orange},
                            {"Électricité", "01/03/2026 • Madina", "480 000 FG", "Annulé", Theme::softRed}};
        for (const Row& r : rows) {
            auto* row = new QWidget;
            auto* rl = new QHBoxLayout(row);
            rl->setContentsMargins(0, 0, 0, 0);
            auto* col = new QVBoxLayout;
            col->setSpacing(3);
            col->addWidget(HeadingKit::label(QString::fromUtf8(r.title), HeadingKit::heading(15)));
            col->addWidget(HeadingKit::label(QString::fromUtf8(r.sub), HeadingKit::body(Theme::slate, 13)));
            // The stretch gives the text column the free width and pushes the amount and status to
            // the right edge.
            rl->addLayout(col, 1);
            auto* right = new QVBoxLayout;
            right->setSpacing(6);
            auto* amount = HeadingKit::label(QString::fromUtf8(r.amount), HeadingKit::heading(15));
            amount->setAlignment(Qt::AlignRight);
            right->addWidget(amount);
            right->addWidget(ModulePageUi::statusChip(r.color, QString::fromUtf8(r.status)), 0, Qt::AlignRight);
            rl->addLayout(right);
            ll->addWidget(ModulePageUi::listCard(row, std::nullopt, QMargins(0, 6, 0, 6), [] {}));
        }
        // Keeps the cards at the top; without it the layout would spread them over the height of
        // the view.
        ll->addStretch(1);
    }
    l->addWidget(scroll(list), 1);
    return body;
}

// A catalogue of 1,000 products in a live query, drawn by the card delegate a page at a time.
std::unique_ptr<QueryListModel> catalogue(const docdb::Database& db) {
    const char* names[] = {"Riz parfumé 25 kg", "Huile végétale 5 L", "Sucre en poudre 1 kg", "Lait en poudre 400 g", "Savon de Marseille"};
    // Two batches of 500 writes: the first holds products 0 to 499, the second 500 to 999. Ids are
    // padded to four digits, p0000 to p0999.
    for (int b = 0; b < 2; ++b) {
        docdb::WriteBatch batch = db.batch();
        for (int i = b * 500; i < (b + 1) * 500; ++i)
            batch.set(db.doc(QStringLiteral("produits/p%1").arg(i, 4, 10, QLatin1Char('0'))),
                      docdb::Map{{"nom", QStringLiteral("%1 n°%2").arg(QString::fromUtf8(names[i % 5])).arg(i + 1)},
                                 {"categorie", i % 2 ? "Épicerie" : "Hygiène"},
                                 {"prix", 5000 + 2500 * (i % 40)},
                                 {"stock", (i * 7) % 30}});
        // Each batch is waited for, so the whole catalogue is stored before the query is built on
        // it.
        await(batch.commit());
    }
    // The function turns a document into what the card delegate asks for, role by role; an unknown
    // role gets an invalid QVariant, Qt's way of saying there is nothing for it.
    return std::make_unique<QueryListModel>(db.collection("produits").orderBy("nom"), [](const docdb::DocumentSnapshot& d, int role) -> QVariant {
        // The stored stock is (i * 7) % 30, which runs through every value from 0 to 29, so all
        // three badges occur: product 0 has none left, product 13 has 91 % 30 = 1 and is low,
        // product 1 has 7 and is in stock.
        const int stock = int(d.get("stock").toInt());
        switch (role) {
        case Qt::DisplayRole: return d.get("nom").toString();
        case QueryListModel::SubtitleRole: return QStringLiteral("%1 • %2 en stock").arg(d.get("categorie").toString()).arg(stock);
        case QueryListModel::TrailingRole: return Money::moneyFormat(d.get("prix"), "GNF");
        // Zero is tested before the low limit, as it would also pass `<= 5`. The colour below uses
        // the same limits and must change together with the text.
        case QueryListModel::BadgeRole: return stock == 0 ? "Rupture" : stock <= 5 ? "Stock bas" : "En stock";
        case QueryListModel::BadgeColorRole: return stock == 0 ? Theme::softRed : stock <= 5 ? Theme::orange : Theme::brand;
        default: return {};
        }
    }, 50);
}

// The model is only shown, not owned: the test shows the same catalogue on several pages, one
// after another, so it must outlive each of them.
QWidget* modelListPage(QueryListModel* model, bool phone) {
    auto* body = new QWidget;
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    // No child widget, only a search callback: the panel then holds just the search field.
    l->addWidget(ModulePageUi::filterPanel(nullptr, [](const QString&) {}));
    auto* list = new QWidget;
    auto* ll = new QVBoxLayout(list);
    ll->setContentsMargins(phone ? 6 : 18, 6, phone ? 6 : 18, 0);
    ll->addWidget(ModulePageUi::modelList(model, ModulePageUi::emptyState("inventory_2", "Aucun produit")));
    l->addWidget(list, 1);
    return body;
}

// Content for a form sheet, returned without a parent for the sheet to take in. The line edits are
// wrapped by fieldDecoration, which adds the label and the icon.
QWidget* sheetForm() {
    auto* body = new QWidget;
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(16, 16, 16, 8);
    l->setSpacing(0);
    auto* libelle = new QLineEdit;
    libelle->setText("Loyer boutique");
    auto* montant = new QLineEdit;
    montant->setText("2 500 000");
    l->addWidget(moduleFormSection("Informations", "description",
                                   {ModulePageUi::fieldDecoration(libelle, "Libellé", "label"),
                                    ModulePageUi::fieldDecoration(montant, "Montant", "payments"),
                                    ModuleFormFields::date(nullptr, "Date", {}, QDate(2026, 3, 5))}));
    // No employee is chosen, so the picture has the empty look of this field.
    l->addWidget(moduleFormSection("Responsable", "person", {ModuleFormFields::employer("Employé", std::nullopt, {})}));
    return body;
}

// Draws one state of a window, saves it as a PNG and checks its layout: the test fails if the
// picture cannot be saved or if findingsIn reports anything beyond the one text excused below. The
// file name must be unique, or a later picture would overwrite it.
void render(QWidget* window, const QString& file) {
    window->show();
    // Posted events carry the layout and any overlay just opened; without this the picture could
    // catch the window half arranged.
    settlePosted();
    window->update();
    QApplication::processEvents();
    const QString path = renders::renderDir("ui_gallery") + "/" + file + ".png";
    EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
    // The coupon ticket elides a long name in its fixed card by design.
    EXPECT_EQ(renders::findingsIn(window, {{}, {}, {{"ticketTitle", "a coupon's name in the fixed ticket card"}}}), "")
        << file.toStdString();
}

}  // namespace

TEST(Gallery, RendersEveryPieceInBothLanguagesAndSizes) {
    testui::installTheme();
    platform::FakeClock clock;
    CountryDetector detector(never(), clock, QStringList(6, "http://x"));
    ToastCenter toasts(clock);
    // Set before the country is asked for, since the locale is what decides it when no answer
    // arrives.
    detector.setLocaleName("fr_GN");
    QString detected;
    detector.getCountry(nullptr, [&](const QString& c) { detected = c; });
    // Runs the fake clock past the detector's wait, so the country is settled before a phone field
    // is drawn.
    clock.advance(6000);
    // Declared before the model, so the database outlives the query that listens to it.
    docdb::Database db(docdb::LocalClient::openInMemory(clock));
    const std::unique_ptr<QueryListModel> products = catalogue(db);
    // The language is a setting of the whole process; it is put back at the end for the tests that
    // follow.
    const QString saved = AppTranslations::locale();
    for (const char* locale : locales) {
        // Set before any page is built, because the texts are looked up while the widgets are made
        // and a page is not translated again afterwards.
        AppTranslations::setLocale(locale);
        const QString lang = QString::fromLatin1(locale).left(2);
        for (const Size& s : sizes) {
            // 390 counts as a phone and 1280 does not; the same flag chooses margins and stacked
            // rows in the page builders.
            const bool phone = s.w < 600;
            const QString tag = lang + "_" + s.name;
            {  // form with every field kind, plus toasts
                // A new form for each round, declared before the page that writes into it, so no
                // value carries over from the last language or size.
                FormState form;
                std::unique_ptr<QWidget> w(page("Formulaire", scroll(formBody(form, detector, toasts, phone))));
                w->resize(s.w, s.h);
                render(w.get(), "form_" + tag);
                // Shown only after the plain form has been drawn, so its picture has no toast.
                MakeForm::errorMessage(toasts, "Le montant doit être supérieur ou égal à 1.", tr("error"));
                MakeForm::successMessage(toasts, "Produit enregistré.", tr("success"));
                w->activateWindow();
                // Raised above the page's other children, or they could cover the toasts.
                ToastLayer::of(w.get(), toasts)->raise();
                render(w.get(), "toast_" + tag);
                // The clock does not move inside these loops, so the toasts would never run out by
                // themselves and would appear in every later picture.
                toasts.clear();
                WaitOverlay::setShown(true, w.get());
                render(w.get(), "wait_" + tag);
                // Taken down before the picker opens, so the next picture shows the picker alone.
                WaitOverlay::setShown(false);
                auto* picker = w->findChild<QPushButton*>("countryButton");
                if (picker) picker->click();
                render(w.get(), "phone_picker_" + tag);
                ModalOverlay::closeTop(QVariant(), w.get());
            }
            {  // module page, list and empty state, and a form sheet over it
                std::unique_ptr<QWidget> w(page("Dépenses", modulePage(phone, false)));
                w->resize(s.w, s.h);
                auto* fab = ModulePageUi::fab(tr("add"), {});
                fab->setParent(w.get());
                // The button is in no layout, so it must be given its size first; the move then
                // uses that size to keep it 20 px from the right and bottom edges.
                fab->adjustSize();
                fab->move(s.w - fab->width() - 20, s.h - fab->height() - 20);
                render(w.get(), "module_list_" + tag);
                ModuleFormSheet::show({"Nouvelle dépense", "Renseignez la dépense de la boutique", "account_balance_wallet", sheetForm(),
                                       ModuleFormFields::footer({}, {}, false), 0.92},
                                      w.get());
                render(w.get(), "module_sheet_" + tag);
                // Every overlay is closed before the next one opens, so each picture holds just
                // one over the same list.
                ModalOverlay::closeTop(QVariant(), w.get());
                ModulePageUi::showSheet(HeadingKit::label("  …", HeadingKit::body()), w.get(), "filter_list", "Affinez la liste", "Filtres", 0.5);
                render(w.get(), "sheet_" + tag);
                ModalOverlay::closeTop(QVariant(), w.get());
                MessageBox::confirm("Voulez-vous vraiment supprimer cette dépense ?", [] {}, "Confirmation", {}, w.get());
                render(w.get(), "confirm_" + tag);
                ModalOverlay::closeTop(QVariant(), w.get());
            }
            {
                std::unique_ptr<QWidget> w(page("Dépenses", modulePage(phone, true)));
                w->resize(s.w, s.h);
                render(w.get(), "module_empty_" + tag);
            }
            {  // the catalogue as a model list
                // The catalogue is built once and shown again here in each language and size; only
                // the widgets around it are new.
                std::unique_ptr<QWidget> w(page("Produits", modelListPage(products.get(), phone)));
                w->resize(s.w, s.h);
                render(w.get(), "module_model_list_" + tag);
            }
            {  // a list whose query failed: the error and its retry
                // Two path segments name a document, so a collection query on them fails and the
                // list shows its error state. Declared before the page, which only borrows it.
                QueryListModel failing(db.collection("produits/x"));  // a document's path
                std::unique_ptr<QWidget> w(page("Produits", modelListPage(&failing, phone)));
                w->resize(s.w, s.h);
                render(w.get(), "module_model_list_error_" + tag);
                // The button must be there, visible and labelled in the current language; a
                // missing one fails the check rather than crashing it.
                auto* retry = w->findChild<QPushButton*>("listRetry");
                EXPECT_TRUE(retry && retry->isVisible() && !retry->text().isEmpty()) << tag.toStdString();
            }
            {
                std::unique_ptr<QWidget> w(page("Coupons", scroll(couponBody(clock, phone))));
                w->resize(s.w, s.h);
                render(w.get(), "coupon_" + tag);
            }
        }
    }
    AppTranslations::setLocale(saved);
    std::cout << "Gallery written to " << renders::renderDir("ui_gallery").toStdString() << std::endl;
}

// The dark token set restyles a whole page with no screen's help: the page, its cards and its
// sheet take the dark surfaces.
TEST(Gallery, TheDarkTokensRestyleAPage) {
    testui::installTheme();
    // Replaces the tokens of the whole application, so it must come before the page is built and
    // be undone at the end.
    Theme::install(*qApp, Theme::Tokens::dark());
    const Theme::Colors& dark = Theme::Tokens::dark().colors;
    {
        // The block deletes the page before the light tokens return.
        std::unique_ptr<QWidget> w(page("Dépenses", modulePage(false, false)));
        w->resize(1280, 800);
        render(w.get(), "dark_module_list");
        const QImage shot = w->grab().toImage();
        // Both points lie on the middle of the width. Height 780 is 20 px above the bottom edge,
        // below the three cards; height 100 is 40 px under the app bar, inside the search field.
        EXPECT_EQ(shot.pixelColor(640, 780).rgb(), dark.pageBackground.rgb()) << "the page behind the list";
        EXPECT_EQ(shot.pixelColor(640, 100).rgb(), dark.paleField.rgb()) << "the search field";
        // The sheet is only rendered and checked for layout findings; its colours are left to the
        // eye.
        ModuleFormSheet::show({"Nouvelle dépense", "Renseignez la dépense", "account_balance_wallet", sheetForm(),
                               ModuleFormFields::footer({}, {}, false), 0.92},
                              w.get());
        render(w.get(), "dark_module_sheet");
        ModalOverlay::closeTop(QVariant(), w.get());
    }
    // Later tests in this process expect the light look.
    Theme::install(*qApp, Theme::Tokens::light());
}
