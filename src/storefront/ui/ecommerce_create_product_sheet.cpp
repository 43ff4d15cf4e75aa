#include "storefront/ui/ecommerce_create_product_sheet.h"

#include "foundation/app_translations.h"
#include "foundation/file_picker.h"
#include "foundation/offline_safe.h"
#include "storefront/ecommerce_create_product_state.h"
#include "ui/bottom_sheet.h"
#include "ui/fit_scroll.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/primary_button.h"
#include "ui/settings_card_kit.h"
#include "ui/theme.h"
#include "ui/toast_layer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QWidget* createSheetStep(QStackedWidget* stack, QVBoxLayout** column) {
    auto* body = new QWidget;
    Theme::setLook(body, "clear");
    auto* c = new QVBoxLayout(body);
    c->setContentsMargins(20, 8, 20, 8);
    c->setSpacing(Theme::tokens().spacing.m);
    auto* scroll = new FitScroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::setLook(scroll, "clear");
    scroll->setWidget(body);
    stack->addWidget(scroll);
    *column = c;
    return body;
}

QLineEdit* createSheetField(QVBoxLayout* column, QWidget* parent, const QString& name, const QString& label, const QString& icon,
                            const QString& text = {}) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    column->addWidget(HeadingKit::fieldDecoration(edit, icon, label));
    return edit;
}

}  // namespace

namespace EcommerceCreateProductSheet {

BottomSheet* show(const StorefrontUiSources& sources, const Boutique& shop, QWidget* host, std::function<void()> onCreated) {
    ToastCenter& toasts = sources.toasts;
    if (!EcommerceCreateProductState::mayOpen(sources.session)) {
        MakeForm::errorMessage(toasts, T("permission_denied"), T("error"));
        return nullptr;
    }
    auto* sheet = new BottomSheet(host, 0.92);
    sheet->setObjectName(QStringLiteral("ecommerceCreateSheet"));
    sheet->setMaxPanelWidth(560);
    auto* state = new EcommerceCreateProductState(sources.session, sources.guard, sources.db, sources.files, shop, sheet);
    QObject::connect(state, &EcommerceCreateProductState::toast, sheet, [&toasts](bool ok, const QString& m, const QString& t) {
        if (ok) MakeForm::successMessage(toasts, m, t);
        else MakeForm::errorMessage(toasts, m, t);
    });
    QObject::connect(sheet, &QObject::destroyed, state, [state] { state->close(); });
    QObject::connect(state, &EcommerceCreateProductState::finished, sheet, [sheet, onCreated](bool created) {
        sheet->close();
        if (created && onCreated) onCreated();
    });
    const auto& tk = Theme::tokens();

    QVBoxLayout* pl = sheet->panelLayout();
    pl->addWidget(HeadingKit::sheetHandle());
    QLabel* stepOf = nullptr;
    pl->addWidget(HeadingKit::sheetHeader(QStringLiteral("add_business"), QString(), T("ma_vitrine_create_article"), [sheet, state] {
        if (!state->submitting()) sheet->close();
    }));
    stepOf = HeadingKit::label(QString(), HeadingKit::body(Theme::slate, 13, 500));
    stepOf->setObjectName(QStringLiteral("createStepOf"));
    auto* progress = new QProgressBar;
    progress->setRange(0, EcommerceCreateProductState::kSteps);
    progress->setTextVisible(false);
    progress->setFixedHeight(tk.radii.tiny * 2);
    QLabel* stepTitle = HeadingKit::label(QString(), HeadingKit::body(Theme::darkText, 16, 700));
    stepTitle->setObjectName(QStringLiteral("createStepTitle"));
    auto* top = new QWidget;
    auto* tl = new QVBoxLayout(top);
    tl->setContentsMargins(20, 0, 20, 0);
    tl->setSpacing(tk.spacing.s);
    tl->addWidget(stepOf);
    tl->addWidget(progress);
    tl->addWidget(stepTitle);
    pl->addWidget(top);
    auto* stack = new QStackedWidget;
    pl->addWidget(stack, 1);

    // Information.
    QVBoxLayout* ic = nullptr;
    QWidget* info = createSheetStep(stack, &ic);
    QLineEdit* name = createSheetField(ic, info, QStringLiteral("createName"), T("product_name_required"), QStringLiteral("inventory"));
    ic->addWidget(HeadingKit::label(T("product_description"), HeadingKit::body(Theme::slate, 12, 500), info));
    auto* description = new QPlainTextEdit(info);
    description->setObjectName(QStringLiteral("createDescription"));
    description->setFixedHeight(QFontMetrics(description->font()).lineSpacing() * 3 + 16);
    ic->addWidget(description);
    ic->addWidget(HeadingKit::label(T("category"), HeadingKit::body(Theme::slate, 12, 500), info));
    auto* category = new QComboBox(info);
    category->setObjectName(QStringLiteral("createCategory"));
    category->setPlaceholderText(T("category"));
    ic->addWidget(category);
    auto* newCategory = new QPushButton(Icons::icon(QStringLiteral("add"), Theme::brand, 18), T("create_category"), info);
    newCategory->setObjectName(QStringLiteral("createCategoryButton"));
    Theme::setLook(newCategory, "outlined");
    ic->addWidget(newCategory);
    auto* inlinePart = new QWidget(info);
    auto* il = new QVBoxLayout(inlinePart);
    il->setContentsMargins(0, 0, 0, 0);
    QLineEdit* categoryName = createSheetField(il, inlinePart, QStringLiteral("createCategoryName"), T("category_name"), QStringLiteral("category"));
    auto* inlineButtons = new QHBoxLayout;
    auto* inlineCancel = new QPushButton(T("cancel"), inlinePart);
    Theme::setLook(inlineCancel, "outlined");
    auto* inlineSave = new QPushButton(T("save"), inlinePart);
    inlineSave->setObjectName(QStringLiteral("createCategorySave"));
    Theme::setLook(inlineSave, "primary");
    inlineButtons->addWidget(inlineCancel);
    inlineButtons->addWidget(inlineSave);
    il->addLayout(inlineButtons);
    ic->addWidget(inlinePart);
    ic->addStretch(1);

    // Price.
    QVBoxLayout* prc = nullptr;
    QWidget* priceStep = createSheetStep(stack, &prc);
    QLineEdit* sale = createSheetField(prc, priceStep, QStringLiteral("createSalePrice"), T("sale_price_optional_entry"), QStringLiteral("payments"));
    sale->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    QLineEdit* purchase = createSheetField(prc, priceStep, QStringLiteral("createPurchasePrice"), T("purchase_price"), QStringLiteral("shopping_cart"));
    purchase->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    QCheckBox* track = SettingsCardKit::addSwitch(prc, priceStep, QStringLiteral("createTrackStock"), T("track_stock_required"));
    track->setChecked(state->trackStock);
    QWidget* stockPart = new QWidget(priceStep);
    auto* spl = new QVBoxLayout(stockPart);
    spl->setContentsMargins(0, 0, 0, 0);
    QLineEdit* stock = createSheetField(spl, stockPart, QStringLiteral("createStock"), T("initial_stock"), QStringLiteral("inventory"), state->stock);
    stock->setInputMethodHints(Qt::ImhDigitsOnly);
    prc->addWidget(stockPart);
    prc->addStretch(1);

    // Photo.
    QVBoxLayout* phc = nullptr;
    QWidget* photoStep = createSheetStep(stack, &phc);
    auto* preview = new QLabel(T("ecommerce_create_photo_hint"), photoStep);
    preview->setObjectName(QStringLiteral("createPhotoPreview"));
    preview->setAlignment(Qt::AlignCenter);
    preview->setWordWrap(true);
    preview->setMinimumHeight(160);
    Theme::setLook(preview, "card");
    phc->addWidget(preview);
    auto* gallery = new QPushButton(Icons::icon(QStringLiteral("image"), Theme::brand, 18), T("from_gallery"), photoStep);
    gallery->setObjectName(QStringLiteral("createFromGallery"));
    Theme::setLook(gallery, "outlined");
    phc->addWidget(gallery);
    QCheckBox* publish = SettingsCardKit::addSwitch(phc, photoStep, QStringLiteral("createPublishOnline"), T("visible_en_ligne"),
                                                    T("ecommerce_create_publish_hint"));
    publish->setChecked(state->publishOnline);
    phc->addStretch(1);

    auto* back = new QPushButton;
    back->setObjectName(QStringLiteral("createBack"));
    Theme::setLook(back, "outlined");
    auto* next = PrimaryButton::make(T("next"), {}, true);
    next->setObjectName(QStringLiteral("createNext"));
    auto* foot = new QWidget;
    auto* fl = new QHBoxLayout(foot);
    fl->setContentsMargins(20, 8, 20, 16);
    fl->addWidget(back, 1);
    fl->addWidget(next, 2);
    pl->addWidget(foot);

    auto sync = [=] {
        const int step = state->step();
        stack->setCurrentIndex(step);
        stepOf->setText(trParams(QStringLiteral("ecommerce_create_step_of"),
                                 {{QStringLiteral("current"), QString::number(step + 1)}, {QStringLiteral("total"), QString::number(EcommerceCreateProductState::kSteps)}}));
        progress->setValue(step + 1);
        stepTitle->setText(AppTranslations::tr(state->stepTitleKey()));
        back->setText(step == 0 ? T("cancel") : T("back"));
        back->setEnabled(!state->submitting());
        next->setLabel(step < EcommerceCreateProductState::kSteps - 1 ? T("next") : state->submitting() ? T("loading") : T("save"));
        next->setEnabled(!state->submitting() && !state->categoriesLoading());
        {
            const QSignalBlocker block(category);
            category->clear();
            for (const Categorie& c : state->categories()) category->addItem(c.nom, c.id);
            category->setCurrentIndex(state->chosenCategoryId() ? category->findData(*state->chosenCategoryId()) : -1);
        }
        newCategory->setVisible(!state->inlineCategoryOpen());
        inlinePart->setVisible(state->inlineCategoryOpen());
        inlineSave->setText(state->creatingCategory() ? T("loading") : T("save"));
        inlineSave->setEnabled(!state->creatingCategory());
        inlineCancel->setEnabled(!state->creatingCategory());
        stockPart->setVisible(state->trackStock);
        if (state->photo) {
            const QImage img(*state->photo);
            if (!img.isNull()) preview->setPixmap(QPixmap::fromImage(img.scaled(QSize(preview->width(), int(preview->width() / 1.4)), Qt::KeepAspectRatioByExpanding)));
        }
    };
    QObject::connect(state, &EcommerceCreateProductState::changed, sheet, sync);
    QObject::connect(name, &QLineEdit::textChanged, state, [state](const QString& t) { state->nom = t; });
    QObject::connect(description, &QPlainTextEdit::textChanged, state, [state, description] { state->description = description->toPlainText(); });
    QObject::connect(category, &QComboBox::currentIndexChanged, state, [state, category](int i) {
        if (i >= 0) state->chooseCategory(category->itemData(i).toString());
    });
    QObject::connect(newCategory, &QPushButton::clicked, state, [state] { state->setInlineCategoryOpen(true); });
    QObject::connect(inlineCancel, &QPushButton::clicked, state, [state, categoryName] {
        categoryName->clear();
        state->setInlineCategoryOpen(false);
    });
    QObject::connect(categoryName, &QLineEdit::textChanged, state, [state, categoryName](const QString& t) {
        state->newCategoryName = t;
        // Shown in capitals as it will be stored.
        if (t != t.toUpper()) categoryName->setText(t.toUpper());
    });
    QObject::connect(inlineSave, &QPushButton::clicked, state, [state, categoryName] {
        runInBackground(state->createCategoryInline(), logBackgroundFailure(QStringLiteral("inline category")));
        categoryName->clear();
    });
    QObject::connect(sale, &QLineEdit::textChanged, state, [state](const QString& t) { state->prixVente = t; });
    QObject::connect(purchase, &QLineEdit::textChanged, state, [state](const QString& t) { state->prixAchat = t; });
    QObject::connect(stock, &QLineEdit::textChanged, state, [state](const QString& t) { state->stock = t; });
    QObject::connect(track, &QCheckBox::toggled, state, [state, sync](bool on) {
        state->trackStock = on;
        sync();
    });
    QObject::connect(publish, &QCheckBox::toggled, state, [state](bool on) { state->publishOnline = on; });
    FilePicker& picker = sources.picker;
    QObject::connect(gallery, &QPushButton::clicked, state, [state, &picker, sync] {
        FilePick pick;
        pick.kind = FilePick::Kind::picture;
        pick.titleKey = QStringLiteral("from_gallery");
        QPointer<EcommerceCreateProductState> guard(state);
        auto task = FilePicks::chosen(picker, pick, QStringLiteral("new product photo"));
        task.then([guard, sync](const std::vector<PickedFile>& files) {
            if (!guard || files.empty()) return;
            guard->photo = files.front().path;
            sync();
        });
    });
    QObject::connect(back, &QPushButton::clicked, state, [state] { state->back(); });
    QObject::connect(next, &QPushButton::clicked, state, [state] { runInBackground(state->next(), logBackgroundFailure(QStringLiteral("online product creation"))); });
    runInBackground(state->loadCategories(), logBackgroundFailure(QStringLiteral("categories of the creation sheet")));
    sync();
    sheet->open();
    return sheet;
}

}  // namespace EcommerceCreateProductSheet
