/*
 * Builds the editor's three questions as bottom sheets: a new category, what to do with a product
 * of the same name, and where a picture comes from. Each function creates its widgets, opens the
 * sheet and suspends until it closes, so the caller reads the answer as a return value. The
 * duplicate and source sheets close with their enum as an integer, and an invalid result means
 * dismissed. The category sheet hands its record over through a shared optional, because it is
 * filled by a separate save coroutine.
 */
#include "catalogue/editor/ui/editor_sheets.h"

#include "catalogue/categorie_keys.h"
#include "catalogue/editor/category_sheet_state.h"
#include "catalogue/ui/produit_image_box.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "ui/bottom_sheet.h"
#include "ui/field_box.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace K = ProduitKeys;

namespace {

// For texts that use a named look of the theme; the overload below sets size, weight and tone one
// by one.
QLabel* text(const QString& s, const char* look, QWidget* parent) {
    auto* l = new QLabel(s, parent);
    l->setWordWrap(true);
    Theme::setLook(l, look);
    return l;
}

QLabel* text(const QString& s, int size, int weight, Theme::Tone tone, QWidget* parent) {
    auto* l = new QLabel(s, parent);
    l->setWordWrap(true);
    Theme::setText(l, size, weight, tone);
    return l;
}

const Theme::TypeScale& type() { return Theme::tokens().type; }

// Knows "filled" and "outlined"; any other word, such as "text", gives the bare look, so a
// misspelt one shows up as a plain button and not as an error.
QPushButton* button(const QString& label, const char* look, QWidget* parent) {
    auto* b = new QPushButton(label, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(46);
    if (qstrcmp(look, "filled") == 0) {
        Theme::setLook(b, "primary");
    } else if (qstrcmp(look, "outlined") == 0) {
        Theme::setLook(b, "bordered light");
        Theme::setTone(b, Theme::Tone::brand);
    } else {
        Theme::setLook(b, "bare");
        Theme::setTone(b, Theme::Tone::slate);
    }
    return b;
}

QWidget* handle(QWidget* parent) {
    auto* h = new QWidget(parent);
    h->setFixedSize(40, 4);
    Theme::setLook(h, "handle");
    return h;
}

// One product in the duplicate sheet.
QWidget* mergeCard(ProduitImageLoader& images, const QString& label, const QString& name, const QString& category, const QString& price,
                   const QColor& accent, std::optional<qint64> stock, const QString& imageUrl, QWidget* parent) {
    // The tone of the card's frame is derived from accent, the colour that also tints the
    // placeholder icon.
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("mergeCard"));
    Theme::setLook(card, "accentCard");
    Theme::setTone(card, Theme::toneOf(accent));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    // The stored picture when there is one, else the accent's placeholder.
    if (!imageUrl.trimmed().isEmpty() && !imageUrl.contains(QStringLiteral("default.jpg"))) {
        // An address containing default.jpg is treated like an empty one and never reaches this
        // branch, so no image is requested for it.
        QWidget* pic = createImageContainer(images, Qt::KeepAspectRatioByExpanding, imageUrl, 52, 52, card);
        pic->setObjectName(QStringLiteral("mergeCardPicture"));
        row->addWidget(pic, 0, Qt::AlignTop);
    } else {
        auto* pic = Icons::label(QStringLiteral("inventory_2"), accent, 28, card);
        pic->setFixedSize(52, 52);
        pic->setAlignment(Qt::AlignCenter);
        Theme::setLook(pic, "iconTile");
        row->addWidget(pic, 0, Qt::AlignTop);
    }
    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    col->addWidget(text(label, "note", card));
    auto* n = text(name, "value", card);
    // The name wraps, so its height is capped to keep a long one from stretching the card.
    n->setMaximumHeight(44);
    col->addWidget(n);
    if (!category.isEmpty()) col->addWidget(text(category, "subtitle", card));
    col->addWidget(text(price, type().small, 600, Theme::Tone::ink, card));
    // None means the stock is not tracked or not known, and the row is left out; a stock of 0 is
    // still shown.
    if (stock)
        col->addWidget(text(T("stock_label") + QStringLiteral(": ") + QString::number(*stock),
                            "subtitle", card));
    row->addLayout(col, 1);
    return card;
}
}  // namespace

namespace EditorSheets {

// Returns the created category, or none when the sheet closes without one. The session, the write
// service and the toasts are held by reference while the sheet is open, so they must outlive it.
QCoro::Task<std::optional<Categorie>> showCreateCategorySheet(const SessionUserSource& session, WriteGuardService& writes, docdb::Database db, Boutique shop,
                                                              ToastCenter& toasts, QWidget* host, QString hintKey) {
    auto* sheet = new BottomSheet(host, 0.9, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("createCategorySheet"));
    // Owned by the sheet, so it goes away with the fields and buttons that use it.
    auto* state = new CategorySheetState(session, std::move(db), writes, shop, sheet);
    QVBoxLayout* l = sheet->panelLayout();
    l->setContentsMargins(20, 10, 20, 20);
    l->setSpacing(10);
    l->addWidget(handle(sheet->panel()), 0, Qt::AlignHCenter);
    l->addWidget(text(T("create_category"), "title", sheet->panel()));
    l->addWidget(text(AppTranslations::tr(hintKey), "subtitle", sheet->panel()));
    auto* name = new QLineEdit(sheet->panel());
    name->setObjectName(QStringLiteral("categoryName"));
    FieldLook::decorate(name, T("category_name"));
    // textEdited fires for the user's typing only, so the setText() here does not call the handler
    // again. setText() moves the cursor to the end, so its place is put back: typing b between A
    // and C gives "ABC" with the cursor still after the B.
    QObject::connect(name, &QLineEdit::textEdited, name, [name](const QString& s) {
        const int at = name->cursorPosition();
        name->setText(s.toUpper());
        name->setCursorPosition(at);
    });
    auto* description = new QLineEdit(sheet->panel());
    description->setObjectName(QStringLiteral("categoryDescription"));
    FieldLook::decorate(description, T("description"));
    l->addWidget(new FieldBox(T("category_name"), name, FieldBox::Look::Module, sheet->panel()));
    l->addWidget(new FieldBox(T("description"), description, FieldBox::Look::Module, sheet->panel()));
    auto* save = button(T("save"), "filled", sheet->panel());
    save->setObjectName(QStringLiteral("categorySave"));
    l->addWidget(save);
    QObject::connect(state, &CategorySheetState::toast, sheet, [&toasts](bool ok, const QString& m, const QString& title) {
        ok ? MakeForm::successMessage(toasts, m, title) : MakeForm::errorMessage(toasts, m, title);
    });
    // The button follows the state: disabled with a loading text while a save runs, back to normal
    // once it ends, also after a refusal.
    QObject::connect(state, &CategorySheetState::changed, save, [state, save] {
        save->setEnabled(!state->isSaving());
        save->setText(state->isSaving() ? T("loading") : T("save"));
    });
    // Shared between this coroutine and the submit one, whose frames end at different times.
    auto chosen = std::make_shared<std::optional<Categorie>>();
    QPointer<BottomSheet> guard(sheet);
    const auto submit = [state, name, description, chosen, guard] {
        // The lambda captures nothing and takes everything as parameters: these are copied into
        // the coroutine frame, whereas captures live in the temporary lambda object, which is gone
        // once the call returns at its first wait.
        runInBackground([](CategorySheetState* st, QString n, QString d, std::shared_ptr<std::optional<Categorie>> out,
                           QPointer<BottomSheet> g) -> QCoro::Task<void> {
            auto made = co_await st->submit(n, d);
            // Without a created category the sheet stays open with the typed texts, so the user
            // can correct them. The guard is tested because the sheet may have been closed during
            // the save.
            if (made && g) {
                *out = std::move(made);
                // Closing lets the outer coroutine continue and read chosen, so it comes after the
                // assignment.
                g->close(true);
            }
        }(state, name->text(), description->text(), chosen, guard));
    };
    QObject::connect(save, &QPushButton::clicked, sheet, submit);
    // Enter in the name only moves on to the description; Enter there submits, like the save
    // button.
    QObject::connect(name, &QLineEdit::returnPressed, description, [description] { description->setFocus(); });
    QObject::connect(description, &QLineEdit::returnPressed, sheet, submit);
    sheet->open();
    // A zero timer runs on the next turn of the event loop, once the sheet has been opened.
    QTimer::singleShot(0, name, [name] { name->setFocus(); });
    co_await sheet->result();
    co_return *chosen;
}

QCoro::Task<std::optional<ProduitDuplicateAction>> showProductDuplicateMergeSheet(
    ProduitImageLoader& images, Boutique shop, Produit existing, QStringList incomingBarcodes, docdb::Map incoming, QWidget* host) {
    // Worked out from the same arguments that a merge would use, before any widget exists.
    const auto lines = ProduitMerge::buildMergePreviewLines(shop.devise, existing, incomingBarcodes, incoming);
    auto* sheet = new BottomSheet(host, 0.82, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("duplicateMergeSheet"));
    sheet->setMaxPanelWidth(640);
    QVBoxLayout* l = sheet->panelLayout();
    l->setContentsMargins(20, 10, 20, 16);
    l->setSpacing(10);
    l->addWidget(handle(sheet->panel()), 0, Qt::AlignHCenter);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    auto* icon = Icons::label(QStringLiteral("warning"), Theme::orange, 28, sheet->panel());
    head->addWidget(icon, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->addWidget(text(T("duplicate_product_found_title"), "title", sheet->panel()));
    titles->addWidget(text(T("duplicate_product_found_subtitle"), "subtitle", sheet->panel()));
    head->addLayout(titles, 1);
    l->addLayout(head);

    // The cards and the preview scroll, while the heading above and the answers below stay in view
    // on a small screen.
    auto* scroll = new QScrollArea(sheet->panel());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("mergeBody"));
    auto* b = new QVBoxLayout(body);
    b->setContentsMargins(0, 0, 0, 0);
    b->setSpacing(8);
    const auto money = [&](const docdb::Value& v) { return Money::moneyFormat(v, shop.devise); };
    b->addWidget(mergeCard(images, T("product_merge_existing"), existing.nom,
                           records::textForm(existing.categorie.value(CategorieKeys::nom)).value_or(QString()),
                           money(docdb::Value(existing.prixVente)), Theme::grey,
                           existing.suivreStock ? std::optional<qint64>(existing.stock) : std::nullopt, existing.image, body));
    b->addWidget(Icons::label(QStringLiteral("call_merge"), Theme::slate, 24, body), 0, Qt::AlignHCenter);
    const docdb::Value cat = incoming.value(K::categorie);
    // The entry's stock shows unless tracking is explicitly false. A missing stock key is read as
    // "0" and shown as 0; a value that is no whole number gives none, so the card has no stock
    // row.
    std::optional<qint64> inStock;
    const docdb::Value track = incoming.value(K::suivreStock);
    if (!(track.isBool() && !track.toBool()))
        inStock = ProduitMerge::mergeIntField(incoming.contains(K::stock) ? incoming.value(K::stock) : docdb::Value(QStringLiteral("0")));
    // The new entry is given an empty picture address, so its card shows the placeholder. Its
    // category name appears only when the payload holds the category as a map; otherwise that row
    // is left out.
    b->addWidget(mergeCard(images, T("product_merge_new_entry"), records::textForm(incoming.value(K::nom)).value_or(QString()),
                           cat.isMap() ? records::textForm(cat.toMap().value(CategorieKeys::nom)).value_or(QString()) : QString(),
                           money(incoming.contains(K::prixVente) ? incoming.value(K::prixVente) : docdb::Value(0)),
                           Theme::brand, inStock, QString(), body));
    auto* preview = text(T("product_merge_preview"), "value", body);
    preview->setContentsMargins(0, Theme::tokens().spacing.s, 0, 0);
    b->addWidget(preview);
    // An empty preview gets a sentence of its own, so that the heading does not stand above
    // nothing.
    if (lines.empty()) {
        auto* none = text(T("product_merge_no_changes"), "infoBox", body);
        const int pad = Theme::tokens().spacing.l;
        none->setContentsMargins(pad, pad, pad, pad);
        none->setObjectName(QStringLiteral("mergeNoChanges"));
        b->addWidget(none);
    }
    for (const ProduitMergePreviewLine& line : lines) {
        auto* row = new QWidget(body);
        row->setObjectName(QStringLiteral("mergePreviewRow"));
        auto* r = new QHBoxLayout(row);
        r->setContentsMargins(0, 4, 0, 4);
        r->addWidget(text(AppTranslations::tr(line.labelKey), "subtitle", row), 2);
        // Both figures go into one translated phrase as named parameters, so each language sets
        // its own order for them.
        auto* value = text(AppTranslations::trParams(QStringLiteral("product_merge_value_result"),
                                                     {{QStringLiteral("before"), line.before}, {QStringLiteral("after"), line.after}}),
                           type().small, 700, Theme::Tone::brand, row);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        r->addWidget(value, 3);
        b->addWidget(row);
    }
    b->addStretch(1);
    scroll->setWidget(body);
    l->addWidget(scroll, 1);

    // The answer travels as an integer in the sheet's QVariant result and is turned back into the
    // enum at the end.
    const auto add = [&](const char* key, const char* look, ProduitDuplicateAction answer, const char* name) {
        auto* btn = button(T(key), look, sheet->panel());
        btn->setObjectName(QString::fromUtf8(name));
        QObject::connect(btn, &QPushButton::clicked, sheet, [sheet, answer] { sheet->close(int(answer)); });
        l->addWidget(btn);
    };
    add("product_merge_action", "filled", ProduitDuplicateAction::merge, "mergeAction");
    add("product_save_separately", "outlined", ProduitDuplicateAction::saveSeparately, "saveSeparatelyAction");
    // Cancel closes with a valid answer, unlike dismissing the sheet, which gives none; save()
    // treats the two alike.
    add("cancel", "text", ProduitDuplicateAction::cancel, "cancelAction");
    sheet->open();
    const QVariant answer = co_await sheet->result();
    // Must be tested before the conversion: an invalid QVariant converts to 0, which is the value
    // of cancel, and the difference would be lost.
    if (!answer.isValid()) co_return std::nullopt;
    co_return ProduitDuplicateAction(answer.toInt());
}

// Gives the chosen source, or none for both the cancel button and a dismissed sheet.
QCoro::Task<std::optional<PictureSource>> chooseSource(bool cameraOffered, QWidget* host) {
    auto* sheet = new BottomSheet(host, 0.6, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("pictureSourceSheet"));
    QVBoxLayout* l = sheet->panelLayout();
    l->setContentsMargins(20, 14, 20, 14);
    l->setSpacing(8);
    auto* title = text(T("choose_source"), type().control, 700, Theme::Tone::slate, sheet->panel());
    title->setAlignment(Qt::AlignCenter);
    l->addWidget(title);
    const auto add = [&](const char* key, const char* look, int answer, const char* name) {
        auto* btn = button(T(key), look, sheet->panel());
        btn->setObjectName(QString::fromUtf8(name));
        QObject::connect(btn, &QPushButton::clicked, sheet, [sheet, answer] { sheet->close(answer); });
        l->addWidget(btn);
    };
    add("from_gallery", "filled", int(PictureSource::gallery), "fromGallery");
    // The caller decides whether a camera is on offer; without one the gallery is the only source
    // listed.
    if (cameraOffered) add("from_camera", "outlined", int(PictureSource::camera), "fromCamera");
    // Built apart from the add helper because it closes without a value, which is what makes the
    // result invalid below.
    auto* cancel = button(T("cancel"), "text", sheet->panel());
    Theme::setLook(cancel, "bare");
    Theme::setTone(cancel, Theme::Tone::error);
    QObject::connect(cancel, &QPushButton::clicked, sheet, [sheet] { sheet->close(); });
    l->addWidget(cancel);
    sheet->open();
    const QVariant answer = co_await sheet->result();
    if (!answer.isValid()) co_return std::nullopt;
    co_return PictureSource(answer.toInt());
}

}  // namespace EditorSheets
