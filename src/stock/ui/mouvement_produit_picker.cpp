/*
 * Shows a product chooser whose data lives in ProduitPickerState, while the widgets here are only
 * a picture of it. Taps, typing and scans become calls on that state; its signals come back and
 * rebuild the chips, attach the list model or repaint the rows. The list area is a stack of three
 * pages, and showListOrEmpty alone decides which one is visible. A delegate paints each row
 * straight from the model's roles, so no widget exists per product. The constructor connects the
 * signals first and then fills each part once by hand.
 */
#include "stock/ui/mouvement_produit_picker.h"

#include "catalogue/ui/barcode_wedge_filter.h"
#include "catalogue/ui/pos_produit_image.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/module_page_ui.h"
#include "ui/surfaces.h"
#include "ui/tap_widgets.h"
#include "ui/theme.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kLightGreen{0xE8, 0xF5, 0xE9};
constexpr int kCardHeight = 72;
// The gap belongs to the row itself: a row is 72 + 8 = 80 pixels high, and paint leaves the lowest
// 8 empty. Changing one of the two constants therefore needs no change in the view.
constexpr int kGap = 8;

// One product as a card: picture, name on two lines at most, "category · Stock: n", check mark.
class PickerDelegate : public QStyledItemDelegate {
public:
    PickerDelegate(ProduitImageLoader& images, QObject* parent) : QStyledItemDelegate(parent), images_(images) {}

    // The height is the same for each index, which the view relies on because it is set to uniform
    // item sizes.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(option.rect.width(), kCardHeight + kGap);
    }

    // Reads everything from the index, so a repaint is enough to show a changed selection, stock
    // or picture. The painter is shared with the other rows, hence the save at the start and the
    // restore at the end.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QPainter& p = *painter;
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        const bool selected = index.data(ProduitPickerState::SelectedRole).toBool();
        // Takes off the gap and then 0.75 on each side, half of the thickest pen, so the outline
        // stays inside the row. A row of 300 by 80 gives a card of 296.5 by 70.5.
        const QRectF card = QRectF(option.rect.adjusted(1, 0, -1, -kGap)).adjusted(0.75, 0.75, -0.75, -0.75);
        p.setPen(selected ? QPen(Theme::brand, 1.5) : QPen(Theme::greyLight, 1));
        p.setBrush(selected ? kLightGreen : QColor(Qt::white));
        p.drawRoundedRect(card, 12, 12);

        const QRectF image(card.left() + 12, card.center().y() - 24, 48, 48);
        // The style option hands out a const widget, but update() is not const. The callback may
        // run after this paint has ended, so it holds a QPointer, which turns null if the view is
        // deleted first.
        auto* view = const_cast<QWidget*>(option.widget);
        QPointer<QWidget> viewGuard(view);
        PosProduitImage::paint(p, image,
                               {index.data(ProduitPickerState::ImageRole).toString(), Qt::KeepAspectRatioByExpanding, 24, 8.0},
                               [viewGuard] {
                                   if (viewGuard) viewGuard->update();
                               },
                               images_);

        const QRectF check(card.right() - 12 - 26, card.center().y() - 13, 26, 26);
        Icons::icon(selected ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"),
                    selected ? Theme::brand : Theme::grey, 26)
            .paint(&p, check.toRect());

        // The text takes what is left between picture and check mark, 12 pixels clear of both. In
        // a row 300 wide the picture ends at 61.75 and the mark starts at 260.25, so the text
        // starts at 73.75 and is 174.5 wide.
        const QRectF text(image.right() + 12, card.top() + 8, check.left() - image.right() - 24, card.height() - 16);
        const QFont nameFont = Theme::font(14, 700);
        const QFont subFont = Theme::font(12, 500);
        const QFontMetrics nf(nameFont), sf(subFont);
        // At most two lines of name, the second cut with an ellipsis.
        const QString name = index.data(Qt::DisplayRole).toString();
        QStringList lines;
        {
            const int width = int(text.width());
            int cut = int(name.size());
            // Starts with the whole name and steps back to the previous space until the front part
            // fits. If only "Riz parfumé" of "Riz parfumé 5 kg" fits, cut goes 16, 13, 11 and "5
            // kg" becomes the second line. With no space left to step to, it drops one character
            // at a time, so a single long word is split and the loop still ends at zero.
            while (cut > 0 && nf.horizontalAdvance(name.left(cut)) > width) {
                const int space = int(name.lastIndexOf(QLatin1Char(' '), cut - 1));
                cut = space > 0 ? space : cut - 1;
            }
            // The whole name fits, which includes an empty name; it then makes one line.
            if (cut >= name.size()) {
                lines << name;
            } else {
                lines << name.left(cut).trimmed();
                lines << nf.elidedText(name.mid(cut).trimmed(), Qt::ElideRight, width);
            }
        }
        const qreal block = lines.size() * nf.height() + 2 + sf.height();
        qreal y = text.center().y() - block / 2;
        p.setFont(nameFont);
        p.setPen(Theme::darkText);
        for (const QString& l : lines) {
            p.drawText(QRectF(text.left(), y, text.width(), nf.height()), Qt::AlignLeft | Qt::AlignVCenter, l);
            y += nf.height();
        }
        y += 2;
        p.setFont(subFont);
        p.setPen(Theme::slate);
        p.drawText(QRectF(text.left(), y, text.width(), sf.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   sf.elidedText(index.data(QueryListModel::SubtitleRole).toString(), Qt::ElideRight, int(text.width())));
        p.restore();
    }

private:
    // Held by reference, so the loader must outlive the delegate.
    ProduitImageLoader& images_;
};

// Returns a button without a parent; the caller has to put it in a layout, whose widget then owns
// it. The tap goes through guardedTap, and the button is the context of the connection, so the
// callback goes away with it.
QPushButton* pill(const QString& text, bool filled, const QString& icon, std::function<void()> onTap) {
    auto* b = new QPushButton(text);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    if (!icon.isEmpty()) {
        b->setIcon(Icons::icon(icon, filled ? Theme::onBrand : Theme::darkText, 16));
        // Mirrors the button so that the icon stands after the text.
        b->setLayoutDirection(Qt::RightToLeft);
    }
    Theme::setLook(b, filled ? "pillButton filled" : "pillButton");
    QObject::connect(b, &QPushButton::clicked, b, [cb = std::move(onTap)] { guardedTap(cb); });
    return b;
}

// Makes a strip of fixed height that scrolls sideways only. Being resizable, it stretches its
// content to the full width, and the stretch at the end of each chip row then keeps the chips to
// the left.
QScrollArea* sidewaysScroll(int height) {
    auto* s = new QScrollArea;
    s->setWidgetResizable(true);
    s->setFrameShape(QFrame::NoFrame);
    s->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    s->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    s->setFixedHeight(height);
    Theme::setLook(s, "strip");
    s->viewport()->setAutoFillBackground(false);
    return s;
}

}  // namespace

MouvementProduitPicker::MouvementProduitPicker(StockSources sources, ToastCenter& toasts, Boutique shop, std::vector<Produit> selection,
                                               ProduitPickerState::SelectionChanged onSelectionChanged,
                                               std::optional<EmplacementStock> location, BarcodeWedgeFilter* scanner,
                                               QWidget* parent)
    : QWidget(parent),
      state_(new ProduitPickerState(std::move(sources), std::move(shop), std::move(selection), std::move(onSelectionChanged), std::move(location), this)) {
    setObjectName(QStringLiteral("MouvementProductPicker"));
    // The toast centre is captured by reference and must outlive the picker. The state passes
    // title then text, while errorMessage takes the text first.
    state_->errorToast = [&toasts](const QString& title, const QString& text) { MakeForm::errorMessage(toasts, text, title); };
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);

    header_ = new QLabel(this);
    header_->setObjectName(QStringLiteral("pickerHeader"));
    Theme::setText(header_, Theme::tokens().type.body, 700, Theme::Tone::ink);
    l->addWidget(header_);

    selectedScroll_ = sidewaysScroll(52);
    l->addWidget(selectedScroll_);
    categoryScroll_ = sidewaysScroll(44);
    l->addWidget(categoryScroll_);

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("pickerSearch"));
    search_->setPlaceholderText(T("search_article"));
    search_->addAction(Icons::icon(QStringLiteral("search"), Theme::slate, 20), QLineEdit::LeadingPosition);
    auto* clear = search_->addAction(Icons::icon(QStringLiteral("close"), Theme::slate, 18), QLineEdit::TrailingPosition);
    clear->setVisible(false);
    search_->setFixedHeight(44);
    Theme::setLook(search_, "search");
    connect(search_, &QLineEdit::textChanged, this, [this, clear](const QString& text) {
        clear->setVisible(!text.isEmpty());
        state_->setSearch(text);
    });
    // clear() fires textChanged, so the handler above also resets the search in state_ and hides
    // the cross.
    connect(clear, &QAction::triggered, this, [this] {
        search_->clear();
        dismissKeyboard();
    });
    connect(search_, &QLineEdit::returnPressed, this, &MouvementProduitPicker::dismissKeyboard);
    searchRow->addWidget(search_, 1);
    auto* hide = new QToolButton(this);
    hide->setObjectName(QStringLiteral("pickerHideKeyboard"));
    hide->setIcon(Icons::icon(QStringLiteral("keyboard_hide"), Theme::slate, 22));
    hide->setIconSize(QSize(22, 22));
    hide->setFixedSize(44, 44);
    hide->setFocusPolicy(Qt::NoFocus);
    Theme::setLook(hide, "fieldIcon");
    connect(hide, &QToolButton::clicked, this, &MouvementProduitPicker::dismissKeyboard);
    searchRow->addWidget(hide);
    l->addLayout(searchRow);

    auto* listHolder = new QWidget(this);
    listStack_ = new QStackedLayout(listHolder);
    // First page of the stack, shown while there is no model or the model has not loaded yet.
    loading_ = new QWidget(listHolder);
    auto* ll = new QVBoxLayout(loading_);
    ll->addWidget(new Spinner(28, 3, Theme::brand), 0, Qt::AlignCenter);
    listStack_->addWidget(loading_);
    empty_ = new QWidget(listHolder);
    empty_->setObjectName(QStringLiteral("pickerEmpty"));
    auto* el = new QVBoxLayout(empty_);
    el->addStretch(1);
    el->addWidget(Icons::label(QStringLiteral("inventory_2"), Theme::greyLight, 64, empty_), 0, Qt::AlignHCenter);
    emptyText_ = new QLabel(empty_);
    emptyText_->setObjectName(QStringLiteral("pickerEmptyText"));
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyText_->setWordWrap(true);
    emptyText_->setTextFormat(Qt::PlainText);
    Theme::setText(emptyText_, Theme::tokens().type.body, 400, Theme::Tone::slate);
    el->addWidget(emptyText_);
    auto* create = new QPushButton(T("add_article"), empty_);
    create->setObjectName(QStringLiteral("pickerCreateProduct"));
    create->setProperty("look", QStringLiteral("primary"));
    create->setCursor(Qt::PointingHandCursor);
    connect(create, &QPushButton::clicked, this, [this] {
        if (openEditor_) openEditor_();
    });
    // Hidden until showListOrEmpty finds both an editor callback and the state's consent.
    create->hide();
    createProduct_ = create;
    el->addSpacing(8);
    el->addWidget(create, 0, Qt::AlignHCenter);
    el->addStretch(1);
    listStack_->addWidget(empty_);
    list_ = new QListView(listHolder);
    list_->setObjectName(QStringLiteral("pickerList"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setUniformItemSizes(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view keeps no selection of its own; the check marks come from SelectedRole, which the
    // state's model supplies.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->viewport()->setAutoFillBackground(false);
    Theme::setLook(list_, "clear");
    // setItemDelegate does not take ownership, so list_ is given as the parent to free the
    // delegate.
    list_->setItemDelegate(new PickerDelegate(state_->sources().images, list_));
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& i) { tapRow(i.row()); });
    // Scrolling puts the keyboard away.
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (search_->hasFocus()) dismissKeyboard();
    });
    listStack_->addWidget(list_);
    l->addWidget(listHolder, 1);

    connect(state_, &ProduitPickerState::selectionChanged, this, &MouvementProduitPicker::rebuildSelected);
    connect(state_, &ProduitPickerState::categoriesChanged, this, &MouvementProduitPicker::rebuildCategories);
    connect(state_, &ProduitPickerState::listChanged, this, &MouvementProduitPicker::attachModel);
    connect(state_, &ProduitPickerState::loadedChanged, this, &MouvementProduitPicker::showListOrEmpty);
    // New stock figures change only what the rows show, so a repaint of the viewport is enough and
    // the scroll position stays.
    connect(state_, &ProduitPickerState::stocksChanged, list_->viewport(), qOverload<>(&QWidget::update));

    // The scanner is optional; without one, products are chosen by tapping only. The subscription
    // holds the state through a QPointer, so a code that arrives after its deletion is ignored.
    if (BarcodeWedgeFilter* wedge = scanner) {
        QPointer<ProduitPickerState> state(state_);
        scanSubscription_ = wedge->subscribe(this, [state](const QString& code) {
            if (state) runInBackground(state->scan(code), logBackgroundFailure(QStringLiteral("picker scan")));
        });
    }
    // The state was created before the signals were connected, so anything it announced until now
    // went unheard. These calls draw its present condition.
    rebuildSelected();
    rebuildCategories();
    attachModel();
}

MouvementProduitPicker::~MouvementProduitPicker() = default;

// Clears the focus of the search field and then of any other widget inside the picker. Focus
// elsewhere on the page is left alone.
void MouvementProduitPicker::dismissKeyboard() {
    search_->clearFocus();
    if (QWidget* f = QApplication::focusWidget(); f && isAncestorOf(f)) f->clearFocus();
}

void MouvementProduitPicker::tapRow(int row) {
    guardedTap([this, row] { state_->toggleRow(row); });
}

// Redraws the header and the chips from the state's selection on each selectionChanged. With
// nothing selected, a hint takes the place of the chips and of "clear all".
void MouvementProduitPicker::rebuildSelected() {
    header_->setText(state_->headerText());
    auto* host = new QWidget;
    host->setObjectName(QStringLiteral("pickerSelected"));
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(8);
    if (state_->selection().empty()) {
        auto* hint = new QLabel(T("search_product_or_scan_barcode"), host);
        hint->setObjectName(QStringLiteral("pickerHint"));
        Theme::setText(hint, Theme::tokens().type.caption, 400, Theme::Tone::grey);
        row->addWidget(hint);
    } else {
        for (const Produit& p : state_->selection()) {
            // The product is captured by value, as the selection this loop runs over changes when
            // a chip is tapped.
            auto* chip = pill(p.nom, true, QStringLiteral("close"), [this, p] { state_->toggle(p); });
            chip->setObjectName(QStringLiteral("pickerSelectedChip"));
            row->addWidget(chip);
        }
        auto* all = pill(T("clear_all"), false, QString(), [this] { state_->clearAll(); });
        all->setObjectName(QStringLiteral("pickerClearAll"));
        row->addWidget(all);
    }
    row->addStretch(1);
    // setWidget takes ownership of the new host and deletes the previous one with its chips, so
    // selectedHost_ has to be renewed along with it.
    selectedScroll_->setWidget(host);
    selectedHost_ = host;
}

void MouvementProduitPicker::rebuildCategories() {
    auto* host = new QWidget;
    host->setObjectName(QStringLiteral("pickerCategories"));
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(8);
    const auto add = [&](const QString& label, std::optional<QString> id) {
        // An empty optional stands for all categories, so the first chip is lit when no category
        // is chosen.
        const bool on = id == state_->categoryId();
        auto* chip = pill(label, on, QString(), [this, id] {
            dismissKeyboard();
            state_->chooseCategory(id);
            // Moves the highlight to the chosen chip. It comes last because it replaces the very
            // chip whose handler is running.
            rebuildCategories();
        });
        chip->setObjectName(QStringLiteral("pickerCategoryChip"));
        chip->setProperty("selected", on);
        row->addWidget(chip);
    };
    add(T("storefront_all_categories"), std::nullopt);
    for (const Categorie& c : state_->categories()) add(c.nom, c.id);
    row->addStretch(1);
    categoryScroll_->setWidget(host);
    categoryHost_ = host;
}

// Runs at construction and on each listChanged, since the state may then offer another model. A
// null model is allowed and leads to the loading page. The row signals switch between the list and
// the empty page as products come and go.
void MouvementProduitPicker::attachModel() {
    list_->setModel(state_->products());
    if (QueryListModel* m = state_->products()) {
        connect(m, &QAbstractItemModel::rowsInserted, this, &MouvementProduitPicker::showListOrEmpty);
        connect(m, &QAbstractItemModel::rowsRemoved, this, &MouvementProduitPicker::showListOrEmpty);
        connect(m, &QAbstractItemModel::modelReset, this, &MouvementProduitPicker::showListOrEmpty);
    }
    showListOrEmpty();
}

// Can be called after the list has loaded; the second call below lets an empty page that is
// already visible gain its button.
void MouvementProduitPicker::offerProductCreation(std::function<void()> open) {
    openEditor_ = std::move(open);
    showListOrEmpty();
}

void MouvementProduitPicker::showListOrEmpty() {
    QueryListModel* m = state_->products();
    // Must be tested before the row count: a model still loading has no rows either and would pass
    // for an empty shop.
    if (!m || !m->isLoaded()) {
        listStack_->setCurrentWidget(loading_);
    } else if (m->rowCount() == 0) {
        emptyText_->setText(state_->emptyText());
        createProduct_->setVisible(openEditor_ && state_->offersProductCreation());
        listStack_->setCurrentWidget(empty_);
    } else {
        listStack_->setCurrentWidget(list_);
    }
}
