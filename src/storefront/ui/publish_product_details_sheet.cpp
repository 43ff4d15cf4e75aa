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

namespace {

QLineEdit* publishSheetField(QVBoxLayout* column, QWidget* parent, const QString& name, const QString& label, const QString& icon,
                             const QString& text, Qt::InputMethodHints hints) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setInputMethodHints(hints);
    column->addWidget(HeadingKit::fieldDecoration(edit, icon, label));
    return edit;
}

QPushButton* publishToolButton(const QString& icon, const QString& label, int count, QWidget* parent) {
    auto* b = new QPushButton(count > 0 ? label + QStringLiteral("  ") + QString::number(count) : label, parent);
    b->setIcon(Icons::icon(icon, Theme::brand, 16));
    Theme::setLook(b, "outlined");
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

namespace PublishProductDetailsSheet {

BottomSheet* show(PublishProductsState& state, int entryRow, const StorefrontUiSources& sources, QWidget* host) {
    auto* sheet = new BottomSheet(host, 0.85, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("publishProductSheet"));
    sheet->setMaxPanelWidth(640);
    QPointer<PublishProductsState> st(&state);
    auto entry = [st, entryRow]() -> PublishEntry& { return st->entries()[size_t(entryRow)]; };
    const QString devise = entry().devise;
    const auto& tk = Theme::tokens();

    QVBoxLayout* pl = sheet->panelLayout();
    pl->addWidget(HeadingKit::sheetHandle());
    pl->addWidget(HeadingKit::sheetHeader(QStringLiteral("storefront"), T("storefront_publish_products"), entry().nom,
                                          [sheet] { sheet->close(); }));

    auto* scroll = new FitScroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::setLook(scroll, "clear");
    auto* body = new QWidget;
    Theme::setLook(body, "clear");
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(20, 8, 20, 8);
    col->setSpacing(tk.spacing.m);

    QCheckBox* online = SettingsCardKit::addSwitch(col, body, QStringLiteral("publishOnlineSwitch"), T("storefront_publish_online"));
    online->setChecked(entry().publieEnLigne);

    // Tools and fields show for an online product only.
    auto* onlinePart = new QWidget(body);
    Theme::setLook(onlinePart, "clear");
    auto* oc = new QVBoxLayout(onlinePart);
    oc->setContentsMargins(0, 0, 0, 0);
    oc->setSpacing(tk.spacing.m);
    col->addWidget(onlinePart);

    // Two or three buttons side by side do not fit a phone: they go onto another line.
    auto* toolsBox = new QWidget(onlinePart);
    auto* tools = new FlowLayout(toolsBox, 0, 6);
    const Produit produit = Produit::fromJson(entry().id, entry().data);
    QPushButton* optionsBtn = publishToolButton(QStringLiteral("tune"), T("storefront_options_title"), int(produit.optionsVitrine.size()), onlinePart);
    optionsBtn->setObjectName(QStringLiteral("publishOptionsButton"));
    QPushButton* imagesBtn = publishToolButton(QStringLiteral("image"), T("storefront_images_title"), int(produit.imagesVitrine.size()), onlinePart);
    imagesBtn->setObjectName(QStringLiteral("publishImagesButton"));
    tools->addWidget(optionsBtn);
    tools->addWidget(imagesBtn);
    if (sources.shareProduct) {
        QPushButton* share = publishToolButton(QStringLiteral("share"), T("share"), 0, onlinePart);
        share->setObjectName(QStringLiteral("publishShareButton"));
        QObject::connect(share, &QPushButton::clicked, share, [st, entryRow, sources, sheet] {
            if (st) sources.shareProduct(st->shop(), Produit::fromJson(st->entries()[size_t(entryRow)].id, st->entries()[size_t(entryRow)].data), sheet);
        });
        tools->addWidget(share);
    }
    oc->addWidget(toolsBox);

    const QString posPrice = Money::moneyFormat(docdb::Value(entry().prixVente), devise);
    QLineEdit* price = publishSheetField(oc, onlinePart, QStringLiteral("publishOnlinePrice"),
                                         trParams(QStringLiteral("storefront_publish_online_price_hint"), {{QStringLiteral("price"), posPrice}}),
                                         QStringLiteral("payments"), entry().onlinePriceText, Qt::ImhFormattedNumbersOnly);
    QLineEdit* delivery = publishSheetField(oc, onlinePart, QStringLiteral("publishDelivery"), T("storefront_publish_delivery_time_hint"),
                                            QStringLiteral("local_shipping"), entry().deliveryTimeText, Qt::ImhNone);

    QCheckBox* promo = SettingsCardKit::addSwitch(oc, onlinePart, QStringLiteral("publishPromoSwitch"), T("storefront_publish_promo"),
                                                  trParams(QStringLiteral("storefront_publish_promo_hint"), {{QStringLiteral("price"), posPrice}}));
    promo->setChecked(entry().promoVitrineActif);
    auto* promoPart = new QWidget(onlinePart);
    Theme::setLook(promoPart, "clear");
    auto* pc = new QVBoxLayout(promoPart);
    pc->setContentsMargins(0, 0, 0, 0);
    pc->setSpacing(tk.spacing.m);
    QLabel* strike = HeadingKit::label(QString(), HeadingKit::body(Theme::slate, 13, 500), promoPart);
    strike->setWordWrap(true);
    pc->addWidget(strike);
    QLineEdit* promoPrice = publishSheetField(pc, promoPart, QStringLiteral("publishPromoPrice"), T("storefront_publish_promo_price_hint"),
                                              QStringLiteral("local_offer"), entry().prixPromoText, Qt::ImhFormattedNumbersOnly);
    auto* badgeEdit = new QLineEdit(entry().promoBadgeText, promoPart);
    badgeEdit->setObjectName(QStringLiteral("publishPromoBadge"));
    badgeEdit->setInputMethodHints(Qt::ImhUppercaseOnly);
    QLabel* badgeLabel = HeadingKit::label(QString(), HeadingKit::body(Theme::slate, 12, 500), promoPart);
    badgeLabel->setWordWrap(true);
    pc->addWidget(badgeLabel);
    pc->addWidget(badgeEdit);
    auto* endRow = new QHBoxLayout;
    auto* endButton = new QPushButton(promoPart);
    endButton->setObjectName(QStringLiteral("publishPromoEnd"));
    endButton->setIcon(Icons::icon(QStringLiteral("schedule"), Theme::slate, 18));
    Theme::setLook(endButton, "outlined");
    auto* endClear = new QToolButton(promoPart);
    endClear->setIcon(Icons::icon(QStringLiteral("close"), Theme::slate, 18));
    endClear->setToolTip(T("storefront_publish_promo_end_clear"));
    endRow->addWidget(endButton, 1);
    endRow->addWidget(endClear);
    pc->addWidget(HeadingKit::label(T("storefront_publish_promo_end_hint"), HeadingKit::body(Theme::slate, 12, 500), promoPart));
    pc->addLayout(endRow);
    QLabel* warning = HeadingKit::label(T("storefront_publish_promo_invalid"), HeadingKit::body(Theme::orange, 13, 600), promoPart);
    warning->setObjectName(QStringLiteral("publishPromoWarning"));
    warning->setWordWrap(true);
    pc->addWidget(warning);
    oc->addWidget(promoPart);

    QCheckBox* tranche = SettingsCardKit::addSwitch(oc, onlinePart, QStringLiteral("publishInstallmentSwitch"), T("storefront_publish_installment"),
                                                    T("storefront_publish_installment_hint"));
    tranche->setChecked(entry().paiementTrancheActif);
    auto* tranchePart = new QWidget(onlinePart);
    Theme::setLook(tranchePart, "clear");
    auto* tc = new QVBoxLayout(tranchePart);
    tc->setContentsMargins(0, 0, 0, 0);
    tc->setSpacing(tk.spacing.m);
    auto* type = new QComboBox(tranchePart);
    type->setObjectName(QStringLiteral("publishAdvanceType"));
    type->addItem(T("storefront_publish_advance_percent"), PublishEntry::percent);
    type->addItem(T("storefront_publish_advance_fixed"), PublishEntry::fixed);
    type->setCurrentIndex(entry().acompteType == PublishEntry::fixed ? 1 : 0);
    tc->addWidget(HeadingKit::label(T("storefront_publish_advance_type"), HeadingKit::body(Theme::slate, 12, 500), tranchePart));
    tc->addWidget(type);
    auto* advance = new QLineEdit(entry().acompteValeurText, tranchePart);
    advance->setObjectName(QStringLiteral("publishAdvanceValue"));
    advance->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    QLabel* advanceLabel = HeadingKit::label(QString(), HeadingKit::body(Theme::slate, 12, 500), tranchePart);
    advanceLabel->setWordWrap(true);
    tc->addWidget(advanceLabel);
    tc->addWidget(advance);
    oc->addWidget(tranchePart);
    col->addStretch(1);
    scroll->setWidget(body);
    pl->addWidget(scroll, 1);

    auto* save = PrimaryButton::make(T("save"), {}, true);
    save->setObjectName(QStringLiteral("publishSheetSave"));
    auto* foot = new QWidget;
    auto* fl = new QHBoxLayout(foot);
    fl->setContentsMargins(20, 8, 20, 16);
    fl->addWidget(save);
    pl->addWidget(foot);

    // Shows what the entry holds now; the boxes keep what was typed.
    auto sync = [=]() {
        if (!st) return;
        const PublishEntry& e = entry();
        onlinePart->setVisible(e.publieEnLigne);
        promoPart->setVisible(e.promoVitrineActif);
        tranchePart->setVisible(e.paiementTrancheActif);
        const QString strikePrice = Money::moneyFormat(docdb::Value(e.effectiveOnlinePrice()), devise);
        strike->setText(trParams(QStringLiteral("storefront_publish_promo_strike_label"), {{QStringLiteral("price"), strikePrice}}));
        const std::optional<QString> auto_ = e.autoBadge();
        badgeLabel->setText(auto_ ? trParams(QStringLiteral("storefront_publish_promo_badge_auto_hint"), {{QStringLiteral("badge"), *auto_}})
                                  : T("storefront_publish_promo_badge_hint"));
        warning->setVisible(e.promoWarning());
        endButton->setText(e.promoFinVitrine ? trParams(QStringLiteral("storefront_publish_promo_end_value"),
                                                        {{QStringLiteral("date"), e.promoFinVitrine->date().toString(QStringLiteral("dd/MM/yyyy"))}})
                                             : T("storefront_publish_promo_end_empty"));
        endClear->setVisible(e.promoFinVitrine.has_value());
        advanceLabel->setText(e.acompteType == PublishEntry::percent ? T("storefront_publish_advance_percent_hint")
                                                                     : T("storefront_publish_advance_fixed_hint"));
        save->setEnabled(e.isDirty() && !st->saving() && !save->isLoading());
    };
    auto changed = [=]() {
        if (!st) return;
        st->entryChanged(entryRow);
        sync();
    };
    QObject::connect(online, &QCheckBox::toggled, sheet, [=](bool on) { entry().publieEnLigne = on; changed(); });
    QObject::connect(promo, &QCheckBox::toggled, sheet, [=](bool on) { entry().promoVitrineActif = on; changed(); });
    QObject::connect(tranche, &QCheckBox::toggled, sheet, [=](bool on) { entry().paiementTrancheActif = on; changed(); });
    QObject::connect(price, &QLineEdit::textChanged, sheet, [=](const QString& t) { entry().onlinePriceText = t; changed(); });
    QObject::connect(delivery, &QLineEdit::textChanged, sheet, [=](const QString& t) { entry().deliveryTimeText = t; changed(); });
    QObject::connect(promoPrice, &QLineEdit::textChanged, sheet, [=](const QString& t) { entry().prixPromoText = t; changed(); });
    QObject::connect(badgeEdit, &QLineEdit::textChanged, sheet, [=](const QString& t) { entry().promoBadgeText = t.toUpper(); changed(); });
    QObject::connect(advance, &QLineEdit::textChanged, sheet, [=](const QString& t) { entry().acompteValeurText = t; changed(); });
    QObject::connect(type, &QComboBox::currentIndexChanged, sheet, [=](int i) { entry().acompteType = type->itemData(i).toString(); changed(); });
    QObject::connect(endClear, &QToolButton::clicked, sheet, [=] { entry().promoFinVitrine.reset(); changed(); });
    QObject::connect(endButton, &QPushButton::clicked, sheet, [=] {
        if (!st) return;
        const QDate today = sources.clock.now().toLocalTime().date();
        QDate initial = entry().promoFinVitrine ? entry().promoFinVitrine->date() : today.addDays(3);
        if (initial < today) initial = today;
        auto* dialog = new CalendarDialog(initial, false, today, today.addDays(730), sheet);
        dialog->setHelpText(T("storefront_publish_promo_end_hint"));
        dialog->onPicked([=](const QVariant& v) {
            if (!st || !v.toDate().isValid()) return;
            entry().promoFinVitrine = PublishEntry::promoEndOf(v.toDate());
            changed();
        });
        dialog->open();
    });
    auto refreshCounts = [=]() {
        if (!st) return;
        const Produit p = Produit::fromJson(entry().id, entry().data);
        optionsBtn->setText(p.optionsVitrine.empty() ? T("storefront_options_title")
                                                     : T("storefront_options_title") + QStringLiteral("  ") + QString::number(p.optionsVitrine.size()));
        imagesBtn->setText(p.imagesVitrine.isEmpty() ? T("storefront_images_title")
                                                     : T("storefront_images_title") + QStringLiteral("  ") + QString::number(p.imagesVitrine.size()));
    };
    QObject::connect(optionsBtn, &QPushButton::clicked, sheet, [=] {
        if (!st) return;
        ProductOptionsVitrineSheet::show(sources, Produit::fromJson(entry().id, entry().data),
                                         [=](const docdb::Map& patch) {
                                             if (!st) return;
                                             st->applyLocalPatch(entryRow, patch);
                                             refreshCounts();
                                         },
                                         sheet);
    });
    QObject::connect(imagesBtn, &QPushButton::clicked, sheet, [=] {
        if (!st) return;
        ProductImagesVitrineSheet::show(sources, Produit::fromJson(entry().id, entry().data),
                                        [=](const docdb::Map& patch) {
                                            if (!st) return;
                                            st->applyLocalPatch(entryRow, patch);
                                            refreshCounts();
                                        },
                                        sheet);
    });
    QPointer<BottomSheet> self(sheet);
    QObject::connect(save, &QPushButton::clicked, sheet, [=] {
        if (!st || !entry().isDirty() || st->saving()) return;
        save->setLoading(true);
        MakeForm::waitWidget(true);
        auto task = st->saveSingleEntry(entryRow);
        task.then([self, save, sync](bool ok) {
            MakeForm::waitWidget(false);
            if (!self) return;
            save->setLoading(false);
            if (ok) self->close();
            else sync();
        });
    });
    QObject::connect(&state, &PublishProductsState::changed, sheet, [sync] { sync(); });
    sync();
    sheet->open();
    return sheet;
}

}  // namespace PublishProductDetailsSheet
