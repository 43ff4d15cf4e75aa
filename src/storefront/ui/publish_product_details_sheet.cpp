/*
 * Builds the bottom sheet that edits one product entry held by PublishProductsState. The widgets
 * are created with the entry's values already in them and connected afterwards, so building the
 * sheet does not count as an edit. From then on an edit goes from the widget into the entry,
 * through changed() to the state, and back through syncPublishSheet(), which resets labels,
 * visibility and the save button. Lambdas reach the entry through a guarded state pointer and a
 * row, not a stored reference. The save writes that one entry and closes the sheet on success.
 */
#include "storefront/ui/publish_product_details_sheet.h"

#include "catalogue/produit.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "storefront/publish_products_state.h"
#include "storefront/ui/product_images_vitrine_sheet.h"
#include "storefront/ui/product_options_vitrine_sheet.h"
#include "ui/bottom_sheet.h"
#include "ui/date_fields.h"
#include "ui/fit_scroll.h"
#include "ui/flow_layout.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/primary_button.h"
#include "ui/settings_card_kit.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

// Returns the line edit itself, not the decoration wrapped around it, because callers connect to
// it. The text goes in through the constructor, before a signal is connected.
QLineEdit* publishSheetField(QVBoxLayout* column, QWidget* parent, const QString& name, const QString& label, const QString& icon,
                             const QString& text, Qt::InputMethodHints hints) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setInputMethodHints(hints);
    column->addWidget(HeadingKit::fieldDecoration(edit, icon, label));
    return edit;
}

// A count of 0 shows the bare label; a count of 3 appends two spaces and "3". refreshCounts in
// connectPublishTools builds the same text by hand, so the two formats must change together.
QPushButton* publishToolButton(const QString& icon, const QString& label, int count, QWidget* parent) {
    auto* b = new QPushButton(count > 0 ? label + QStringLiteral("  ") + QString::number(count) : label, parent);
    b->setIcon(Icons::icon(icon, Theme::brand, 16));
    Theme::setLook(b, "outlined");
    b->setCursor(Qt::PointingHandCursor);
    return b;
}


// The sheet's widgets that the entry's values are shown in and read from.
struct SheetParts {
    // Plain pointers, owned through Qt's parent tree. The struct is copied by value into the sync
    // lambda of show(), so its members must be set before that lambda is made; a pointer assigned
    // later would stay null in the copy.
    QCheckBox* online = nullptr;
    QWidget* onlinePart = nullptr;
    QPushButton* optionsBtn = nullptr;
    QPushButton* imagesBtn = nullptr;
    QLineEdit* price = nullptr;
    QLineEdit* delivery = nullptr;
    QCheckBox* promo = nullptr;
    QWidget* promoPart = nullptr;
    QLabel* strike = nullptr;
    QLineEdit* promoPrice = nullptr;
    QLineEdit* badgeEdit = nullptr;
    QLabel* badgeLabel = nullptr;
    QPushButton* endButton = nullptr;
    QToolButton* endClear = nullptr;
    QLabel* warning = nullptr;
    QCheckBox* tranche = nullptr;
    QWidget* tranchePart = nullptr;
    QComboBox* type = nullptr;
    QLineEdit* advance = nullptr;
    QLabel* advanceLabel = nullptr;
    PrimaryButton* save = nullptr;
};

// Groups rows in a widget of their own so that one setVisible() hides them together. The layout
// comes back through column for the caller to fill, and the caller must still add the returned
// widget to its own layout. Zero margins keep the rows aligned with those outside the group.
QWidget* publishSubPart(QWidget* parent, QVBoxLayout*& column) {
    auto* part = new QWidget(parent);
    Theme::setLook(part, "clear");
    column = new QVBoxLayout(part);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Theme::tokens().spacing.m);
    return part;
}

using EntryOf = std::function<PublishEntry&()>;

// Two or three buttons side by side do not fit a phone: they go onto another line.
void addPublishTools(SheetParts& w, QVBoxLayout* oc, const PublishEntry& e, QPointer<PublishProductsState> st, int entryRow,
                     const StorefrontUiSources& sources, BottomSheet* sheet) {
    auto* toolsBox = new QWidget(w.onlinePart);
    auto* tools = new FlowLayout(toolsBox, 0, 6);
    // The entry's stored data is decoded here just to count its options and pictures for the two
    // button labels.
    const Produit produit = Produit::fromJson(e.id, e.data);
    w.optionsBtn = publishToolButton(QStringLiteral("tune"), T("storefront_options_title"), int(produit.optionsVitrine.size()), w.onlinePart);
    w.optionsBtn->setObjectName(QStringLiteral("publishOptionsButton"));
    w.imagesBtn = publishToolButton(QStringLiteral("image"), T("storefront_images_title"), int(produit.imagesVitrine.size()), w.onlinePart);
    w.imagesBtn->setObjectName(QStringLiteral("publishImagesButton"));
    tools->addWidget(w.optionsBtn);
    tools->addWidget(w.imagesBtn);
    if (sources.shareProduct) {
        QPushButton* share = publishToolButton(QStringLiteral("share"), T("share"), 0, w.onlinePart);
        share->setObjectName(QStringLiteral("publishShareButton"));
        // The product is decoded again at the click, so what is shared includes options or
        // pictures patched into the entry since the sheet opened.
        QObject::connect(share, &QPushButton::clicked, share, [st, entryRow, sources, sheet] {
            if (st) sources.shareProduct(st->shop(), Produit::fromJson(st->entries()[size_t(entryRow)].id, st->entries()[size_t(entryRow)].data), sheet);
        });
        tools->addWidget(share);
    }
    oc->addWidget(toolsBox);
}

// The strike and badge labels are created empty, and the end button has no text yet:
// syncPublishSheet() fills them from the entry, since their wording depends on its values.
void addPublishPromo(SheetParts& w, QVBoxLayout* oc, const PublishEntry& e, const QString& posPrice) {
    w.promo = SettingsCardKit::addSwitch(oc, w.onlinePart, QStringLiteral("publishPromoSwitch"), T("storefront_publish_promo"),
                                         trParams(QStringLiteral("storefront_publish_promo_hint"), {{QStringLiteral("price"), posPrice}}));
    w.promo->setChecked(e.promoVitrineActif);
    QVBoxLayout* pc = nullptr;
    w.promoPart = publishSubPart(w.onlinePart, pc);
    w.strike = HeadingKit::label(QString(), HeadingKit::body(Theme::slate, 13, 500), w.promoPart);
    w.strike->setWordWrap(true);
    pc->addWidget(w.strike);
    w.promoPrice = publishSheetField(pc, w.promoPart, QStringLiteral("publishPromoPrice"), T("storefront_publish_promo_price_hint"),
                                     QStringLiteral("local_offer"), e.prixPromoText, Qt::ImhFormattedNumbersOnly);
    // This box does not go through publishSheetField() because its label changes with the
    // automatic badge, so the label has to be kept in badgeLabel.
    w.badgeEdit = new QLineEdit(e.promoBadgeText, w.promoPart);
    w.badgeEdit->setObjectName(QStringLiteral("publishPromoBadge"));
    // The hint only steers an on-screen keyboard. Capitals are enforced by the textChanged
    // handler, which stores the text in upper case.
    w.badgeEdit->setInputMethodHints(Qt::ImhUppercaseOnly);
    w.badgeLabel = HeadingKit::label(QString(), HeadingKit::body(Theme::slate, 12, 500), w.promoPart);
    w.badgeLabel->setWordWrap(true);
    pc->addWidget(w.badgeLabel);
    pc->addWidget(w.badgeEdit);
    auto* endRow = new QHBoxLayout;
    w.endButton = new QPushButton(w.promoPart);
    w.endButton->setObjectName(QStringLiteral("publishPromoEnd"));
    w.endButton->setIcon(Icons::icon(QStringLiteral("schedule"), Theme::slate, 18));
    Theme::setLook(w.endButton, "outlined");
    w.endClear = new QToolButton(w.promoPart);
    w.endClear->setIcon(Icons::icon(QStringLiteral("close"), Theme::slate, 18));
    w.endClear->setToolTip(T("storefront_publish_promo_end_clear"));
    endRow->addWidget(w.endButton, 1);
    endRow->addWidget(w.endClear);
    pc->addWidget(HeadingKit::label(T("storefront_publish_promo_end_hint"), HeadingKit::body(Theme::slate, 12, 500), w.promoPart));
    pc->addLayout(endRow);
    // The wording is fixed; only its visibility follows the entry, through promoWarning().
    w.warning = HeadingKit::label(T("storefront_publish_promo_invalid"), HeadingKit::body(Theme::orange, 13, 600), w.promoPart);
    w.warning->setObjectName(QStringLiteral("publishPromoWarning"));
    w.warning->setWordWrap(true);
    pc->addWidget(w.warning);
    oc->addWidget(w.promoPart);
}

void addPublishInstallment(SheetParts& w, QVBoxLayout* oc, const PublishEntry& e) {
    w.tranche = SettingsCardKit::addSwitch(oc, w.onlinePart, QStringLiteral("publishInstallmentSwitch"), T("storefront_publish_installment"),
                                           T("storefront_publish_installment_hint"));
    w.tranche->setChecked(e.paiementTrancheActif);
    QVBoxLayout* tc = nullptr;
    w.tranchePart = publishSubPart(w.onlinePart, tc);
    w.type = new QComboBox(w.tranchePart);
    w.type->setObjectName(QStringLiteral("publishAdvanceType"));
    // The item data is the value stored in acompteType: the index handler reads it back with
    // itemData(), so the items can be translated or reordered as long as the setCurrentIndex()
    // below follows their order.
    w.type->addItem(T("storefront_publish_advance_percent"), PublishEntry::percent);
    w.type->addItem(T("storefront_publish_advance_fixed"), PublishEntry::fixed);
    w.type->setCurrentIndex(e.acompteType == PublishEntry::fixed ? 1 : 0);
    tc->addWidget(HeadingKit::label(T("storefront_publish_advance_type"), HeadingKit::body(Theme::slate, 12, 500), w.tranchePart));
    tc->addWidget(w.type);
    w.advance = new QLineEdit(e.acompteValeurText, w.tranchePart);
    w.advance->setObjectName(QStringLiteral("publishAdvanceValue"));
    w.advance->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    w.advanceLabel = HeadingKit::label(QString(), HeadingKit::body(Theme::slate, 12, 500), w.tranchePart);
    w.advanceLabel->setWordWrap(true);
    tc->addWidget(w.advanceLabel);
    tc->addWidget(w.advance);
    oc->addWidget(w.tranchePart);
}

// The scrolled body: the online switch, then what an online product offers.
QWidget* publishSheetBody(SheetParts& w, const PublishEntry& e, QPointer<PublishProductsState> st, int entryRow,
                          const StorefrontUiSources& sources, BottomSheet* sheet) {
    // Created without a parent: the scroll area in show() takes ownership through setWidget().
    auto* body = new QWidget;
    Theme::setLook(body, "clear");
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(20, 8, 20, 8);
    col->setSpacing(Theme::tokens().spacing.m);

    w.online = SettingsCardKit::addSwitch(col, body, QStringLiteral("publishOnlineSwitch"), T("storefront_publish_online"));
    w.online->setChecked(e.publieEnLigne);

    // Tools and fields show for an online product only.
    QVBoxLayout* oc = nullptr;
    w.onlinePart = publishSubPart(body, oc);
    col->addWidget(w.onlinePart);
    addPublishTools(w, oc, e, st, entryRow, sources, sheet);

    // The till price is formatted once in the entry's currency and serves both as the hint of the
    // online price box and in the hint of the promotion switch.
    const QString posPrice = Money::moneyFormat(docdb::Value(e.prixVente), e.devise);
    w.price = publishSheetField(oc, w.onlinePart, QStringLiteral("publishOnlinePrice"),
                                trParams(QStringLiteral("storefront_publish_online_price_hint"), {{QStringLiteral("price"), posPrice}}),
                                QStringLiteral("payments"), e.onlinePriceText, Qt::ImhFormattedNumbersOnly);
    w.delivery = publishSheetField(oc, w.onlinePart, QStringLiteral("publishDelivery"), T("storefront_publish_delivery_time_hint"),
                                   QStringLiteral("local_shipping"), e.deliveryTimeText, Qt::ImhNone);
    addPublishPromo(w, oc, e, posPrice);
    addPublishInstallment(w, oc, e);
    // Takes up spare height, so the rows stay at the top when the body is taller than its content.
    col->addStretch(1);
    return body;
}

// Shows what the entry holds now; the boxes keep what was typed.
void syncPublishSheet(const SheetParts& w, const PublishEntry& e, bool saving) {
    // The promotion and instalment parts sit inside onlinePart, so hiding it hides them too. Their
    // own visibility is still set below and takes effect once the product is online again.
    w.onlinePart->setVisible(e.publieEnLigne);
    w.promoPart->setVisible(e.promoVitrineActif);
    w.tranchePart->setVisible(e.paiementTrancheActif);
    // The price shown here is the effective online price, not the till price, so the label is
    // rebuilt on each sync to follow what is typed in the price box.
    const QString strikePrice = Money::moneyFormat(docdb::Value(e.effectiveOnlinePrice()), e.devise);
    w.strike->setText(trParams(QStringLiteral("storefront_publish_promo_strike_label"), {{QStringLiteral("price"), strikePrice}}));
    // Without an automatic badge to announce, the label falls back to the general hint.
    const std::optional<QString> auto_ = e.autoBadge();
    w.badgeLabel->setText(auto_ ? trParams(QStringLiteral("storefront_publish_promo_badge_auto_hint"), {{QStringLiteral("badge"), *auto_}})
                                : T("storefront_publish_promo_badge_hint"));
    w.warning->setVisible(e.promoWarning());
    w.endButton->setText(e.promoFinVitrine ? trParams(QStringLiteral("storefront_publish_promo_end_value"),
                                                      {{QStringLiteral("date"), e.promoFinVitrine->date().toString(QStringLiteral("dd/MM/yyyy"))}})
                                           : T("storefront_publish_promo_end_empty"));
    w.endClear->setVisible(e.promoFinVitrine.has_value());
    w.advanceLabel->setText(e.acompteType == PublishEntry::percent ? T("storefront_publish_advance_percent_hint")
                                                                   : T("storefront_publish_advance_fixed_hint"));
    // Three conditions hold the button back: nothing to write, a save running in the state, which
    // may come from the page, and this sheet's own save, whose loading mark is still set.
    w.save->setEnabled(e.isDirty() && !saving && !w.save->isLoading());
}

// Each field writes into the entry as it is edited; the end date is picked in a calendar.
void connectPublishFields(const SheetParts& w, const EntryOf& entry, const std::function<void()>& changed,
                          QPointer<PublishProductsState> st, const StorefrontUiSources& sources, BottomSheet* sheet) {
    // In each handler the entry is written before changed() runs, because changed() makes the
    // state and the sheet read the entry back. The sheet is the context object, so the connections
    // end with it.
    QObject::connect(w.online, &QCheckBox::toggled, sheet, [=](bool on) { entry().publieEnLigne = on; changed(); });
    QObject::connect(w.promo, &QCheckBox::toggled, sheet, [=](bool on) { entry().promoVitrineActif = on; changed(); });
    QObject::connect(w.tranche, &QCheckBox::toggled, sheet, [=](bool on) { entry().paiementTrancheActif = on; changed(); });
    QObject::connect(w.price, &QLineEdit::textChanged, sheet, [=](const QString& t) { entry().onlinePriceText = t; changed(); });
    QObject::connect(w.delivery, &QLineEdit::textChanged, sheet, [=](const QString& t) { entry().deliveryTimeText = t; changed(); });
    QObject::connect(w.promoPrice, &QLineEdit::textChanged, sheet, [=](const QString& t) { entry().prixPromoText = t; changed(); });
    // Typing "promo" stores "PROMO" while the box keeps the letters as typed, since the sync does
    // not rewrite the boxes.
    QObject::connect(w.badgeEdit, &QLineEdit::textChanged, sheet, [=](const QString& t) { entry().promoBadgeText = t.toUpper(); changed(); });
    QObject::connect(w.advance, &QLineEdit::textChanged, sheet, [=](const QString& t) { entry().acompteValeurText = t; changed(); });
    QComboBox* type = w.type;
    QObject::connect(type, &QComboBox::currentIndexChanged, sheet, [=](int i) { entry().acompteType = type->itemData(i).toString(); changed(); });
    QObject::connect(w.endClear, &QToolButton::clicked, sheet, [=] { entry().promoFinVitrine.reset(); changed(); });
    QObject::connect(w.endButton, &QPushButton::clicked, sheet, [=] {
        if (!st) return;
        // The clock's time is converted to local time before the date is taken; otherwise the day
        // could be off by one around midnight.
        const QDate today = sources.clock.now().toLocalTime().date();
        // Without an end date the calendar opens three days ahead. A stored date already past is
        // raised to today, the first day offered: with today the 10th, no date opens on the 13th
        // and a stored 7th opens on the 10th. The last day is 730 days ahead.
        QDate initial = entry().promoFinVitrine ? entry().promoFinVitrine->date() : today.addDays(3);
        if (initial < today) initial = today;
        auto* dialog = new CalendarDialog(initial, false, today, today.addDays(730), sheet);
        dialog->setHelpText(T("storefront_publish_promo_end_hint"));
        // The pick arrives later, when the state may be gone, so st is tested again. An invalid
        // date leaves the entry as it was.
        dialog->onPicked([=](const QVariant& v) {
            if (!st || !v.toDate().isValid()) return;
            entry().promoFinVitrine = PublishEntry::promoEndOf(v.toDate());
            changed();
        });
        dialog->open();
    });
}

// The options and pictures sheets patch the entry in place; their buttons count what it holds.
void connectPublishTools(const SheetParts& w, const EntryOf& entry, QPointer<PublishProductsState> st, int entryRow,
                         const StorefrontUiSources& sources, BottomSheet* sheet) {
    QPushButton* optionsBtn = w.optionsBtn;
    QPushButton* imagesBtn = w.imagesBtn;
    // syncPublishSheet() does not touch these two buttons, so their counts have to be refreshed
    // here after a patch.
    auto refreshCounts = [=]() {
        if (!st) return;
        const Produit p = Produit::fromJson(entry().id, entry().data);
        optionsBtn->setText(p.optionsVitrine.empty() ? T("storefront_options_title")
                                                     : T("storefront_options_title") + QStringLiteral("  ") + QString::number(p.optionsVitrine.size()));
        imagesBtn->setText(p.imagesVitrine.isEmpty() ? T("storefront_images_title")
                                                     : T("storefront_images_title") + QStringLiteral("  ") + QString::number(p.imagesVitrine.size()));
    };
    // Called with the changes made in the options or pictures sheet. The patch must reach the
    // entry before the counts are taken, as they are decoded from the entry's data.
    auto applied = [=](const docdb::Map& patch) {
        if (!st) return;
        st->applyLocalPatch(entryRow, patch);
        refreshCounts();
    };
    // The product is decoded at each click, so opening the options sheet a second time starts from
    // the data already patched, not from what the entry held when this sheet was built.
    QObject::connect(optionsBtn, &QPushButton::clicked, sheet, [=] {
        if (!st) return;
        ProductOptionsVitrineSheet::show(sources, Produit::fromJson(entry().id, entry().data), applied, sheet);
    });
    QObject::connect(imagesBtn, &QPushButton::clicked, sheet, [=] {
        if (!st) return;
        ProductImagesVitrineSheet::show(sources, Produit::fromJson(entry().id, entry().data), applied, sheet);
    });
}

}  // namespace

namespace PublishProductDetailsSheet {

// entryRow must be a valid index into state.entries(); it is not checked here, and the page's
// openEntry() tests it before calling. The sheet is returned already open.
BottomSheet* show(PublishProductsState& state, int entryRow, const StorefrontUiSources& sources, QWidget* host) {
    auto* sheet = new BottomSheet(host, 0.85, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("publishProductSheet"));
    sheet->setMaxPanelWidth(640);
    QPointer<PublishProductsState> st(&state);
    // Looks the entry up on each call, so a reference into the container is not kept across
    // changes to it. The state must be alive when this is called, which is why sync and changed
    // test st first.
    const EntryOf entry = [st, entryRow]() -> PublishEntry& { return st->entries()[size_t(entryRow)]; };

    QVBoxLayout* pl = sheet->panelLayout();
    pl->addWidget(HeadingKit::sheetHandle());
    pl->addWidget(HeadingKit::sheetHeader(QStringLiteral("storefront"), T("storefront_publish_products"), entry().nom,
                                          [sheet] { sheet->close(); }));

    auto* scroll = new FitScroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::setLook(scroll, "clear");
    SheetParts w;
    scroll->setWidget(publishSheetBody(w, entry(), st, entryRow, sources, sheet));
    pl->addWidget(scroll, 1);

    // The callback is left empty because the click handler needs the button itself and the sync
    // lambda, which do not exist yet; it is connected further down. The button must be stored in w
    // before sync copies the struct.
    w.save = PrimaryButton::make(T("save"), {}, true);
    w.save->setObjectName(QStringLiteral("publishSheetSave"));
    // The footer is added beside the scroll area, not inside it, so the save button stays in view
    // while the fields scroll.
    auto* foot = new QWidget;
    auto* fl = new QHBoxLayout(foot);
    fl->setContentsMargins(20, 8, 20, 16);
    fl->addWidget(w.save);
    pl->addWidget(foot);

    auto sync = [=]() {
        if (st) syncPublishSheet(w, entry(), st->saving());
    };
    // The state is told first, then the sheet is redrawn. If the state also emits its changed
    // signal, sync runs twice with the same result.
    auto changed = [=]() {
        if (!st) return;
        st->entryChanged(entryRow);
        sync();
    };
    connectPublishFields(w, entry, changed, st, sources, sheet);
    connectPublishTools(w, entry, st, entryRow, sources, sheet);
    QPointer<BottomSheet> self(sheet);
    PrimaryButton* save = w.save;
    // The conditions are tested again at the click, since the page can start a save on the same
    // state.
    QObject::connect(save, &QPushButton::clicked, sheet, [=] {
        if (!st || !entry().isDirty() || st->saving()) return;
        save->setLoading(true);
        MakeForm::waitWidget(true);
        auto task = st->saveSingleEntry(entryRow);
        // The wait is lifted before the sheet is tested, so the screen is released even if the
        // sheet has gone meanwhile. The button belongs to the sheet and is touched only after that
        // test. Loading must end before sync(), which keeps the button disabled while isLoading()
        // is true; after a failure the sheet stays open with its edits.
        task.then([self, save, sync](bool ok) {
            MakeForm::waitWidget(false);
            if (!self) return;
            save->setLoading(false);
            if (ok) self->close();
            else sync();
        });
    });
    // Changes that start outside the sheet, such as a save run from the page, reach its labels and
    // save button this way.
    QObject::connect(&state, &PublishProductsState::changed, sheet, [sync] { sync(); });
    // The first sync fills the labels left empty and hides the unused parts; it comes before
    // open() so the sheet appears in its final shape.
    sync();
    sheet->open();
    return sheet;
}

}  // namespace PublishProductDetailsSheet
