/*
 * Shows one product full screen: the constructor builds the fixed frame, and render() fills the
 * scrolled column with cards that ProduitDetailSections makes from the state. Nothing is drawn
 * before the first show; after it, a change signal from the state or a crossing of the phone limit
 * rebuilds the cards. Card buttons call back into the page, which opens the unit sheet or asks for
 * confirmation before calling the state. The picture box can outlive a redraw, moving from the old
 * card to the new.
 */
#include "stock/ui/produit_detail_page.h"

#include "catalogue/produit_detail_args.h"

#include "catalogue/catalogue_routes.h"
#include "catalogue/ui/produit_image_box.h"
#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "foundation/navigator.h"
#include "stock/ui/produit_detail_sections.h"
#include "stock/ui/sale_unit_sheet.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/modal_overlay.h"
#include "ui/offline_wifi_app_bar_button.h"
#include "ui/page_back.h"
#include "ui/route_table.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The button has no parent yet; the layout it is added to hands it to the bar, which then owns it.
QToolButton* barButton(const QString& icon, const QString& tooltip, const QString& name) {
    auto* b = new QToolButton;
    Theme::setLook(b, "icon");
    b->setObjectName(name);
    b->setIcon(Icons::icon(icon, Theme::darkText, 24));
    b->setIconSize(QSize(24, 24));
    b->setFixedSize(40, 40);
    b->setToolTip(tooltip);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The product's name on one line, cut with an ellipsis.
class TitleLabel : public QLabel {
public:
    using QLabel::QLabel;
    void setFullText(const QString& t) {
        full_ = t;
        setToolTip(t);
        refit();
    }
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        refit();
    }

private:
    void refit() { setText(fontMetrics().elidedText(full_, Qt::ElideRight, width())); }
    QString full_;
};
}  // namespace

// images_ is declared before state_ in the class, so it is taken from sources before sources is
// moved into the state. Keep that order, or images_ would come from a moved-from object.
ProduitDetailPage::ProduitDetailPage(StockSources sources, ToastCenter& toasts, Produit produit, Boutique boutique, Navigator& nav, QWidget* parent)
    : QWidget(parent), nav_(nav), toasts_(toasts), images_(sources.images), state_(new ProduitDetailState(std::move(sources), std::move(produit), std::move(boutique), nav, this)) {
    setObjectName(QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("detailBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    Theme::setLook(bar, "headerBar");
    bar->setFixedHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 8, 0);
    auto* back = PageBack::button(Theme::darkText);
    back->setObjectName(QStringLiteral("detail_back"));
    connect(back, &QToolButton::clicked, this, [this] { nav_.back(); });
    row->addWidget(back);
    auto* title = new TitleLabel;
    title->setObjectName(QStringLiteral("detail_title"));
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Theme::setLook(title, "title");
    title_ = title;
    row->addWidget(title_, 1);
    // The leading :: picks the application's own tr(); inside a QObject class a bare tr would find
    // QObject::tr.
    edit_ = barButton(QStringLiteral("edit"), ::tr(QStringLiteral("edit")), QStringLiteral("detail_edit"));
    connect(edit_, &QToolButton::clicked, this, [this] { state_->openEditor(); });
    row->addWidget(edit_);
    row->addWidget(new OfflineWifiAppBarButton(bar));
    col->addWidget(bar);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("detailScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::setLook(scroll, "clear");
    scroll->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget;
    inner->setAttribute(Qt::WA_TranslucentBackground);
    auto* centred = new QHBoxLayout(inner);
    centred->setContentsMargins(16 - 6, 12, 16 - 6, 16);  // the cards' shadow margins make up the rest
    content_ = new QWidget;
    // The extra 12 is 6 of shadow margin on each side, so the cards themselves look 960 wide at
    // most.
    content_->setMaximumWidth(maxContentWidth + 12);
    sections_ = new QVBoxLayout(content_);
    sections_->setContentsMargins(0, 0, 0, 0);
    sections_->setSpacing(4);
    content_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centred->addStretch(0);
    centred->addWidget(content_, 1);
    centred->addStretch(0);
    scroll->setWidget(inner);
    col->addWidget(scroll, 1);

    // Changes before the first show need no drawing, since showEvent() reads the state as it is by
    // then.
    connect(state_, &ProduitDetailState::changed, this, [this] {
        if (shown_) render();
    });
    connect(state_, &ProduitDetailState::toast, this, [this](bool ok, const QString& message, const QString& title) {
        if (ok) MakeForm::successMessage(toasts_, message, title);
        else MakeForm::errorMessage(toasts_, message, title);
    });
}

void ProduitDetailPage::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (shown_) return;
    // Drawn once the page has its size, so the picture is fetched once at its height.
    shown_ = true;
    // Must be set before render(), because pictureBox() picks its height from lastPhone_.
    lastPhone_ = phoneLayout();
    render();
}

bool ProduitDetailPage::phoneLayout() const {
    const QWidget* w = window();
    return isMobile(ScreenMetrics{QSizeF(w->size()), 1.0});
}

// Plain resizing is left to the layouts; the cards are rebuilt only when the window passes from
// phone to wide layout or back.
void ProduitDetailPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (shown_ && phoneLayout() != lastPhone_) {
        lastPhone_ = phoneLayout();
        render();
    }
}

// Rebuilds the cards instead of updating them, so each drawing follows the state's present data.
// The main and units cards are there at every drawing; tiles, lots and barcodes depend on the
// state.
void ProduitDetailPage::render() {
    const bool canEdit = state_->canEdit();
    const Produit& p = state_->produit();
    static_cast<TitleLabel*>(title_)->setFullText(p.nom);
    edit_->setVisible(canEdit);

    QWidget* picture = pictureBox();
    picture->setParent(nullptr);  // out of the old card before it goes
    // Later, not now: the button that asked for this drawing may be among the old cards.
    while (QLayoutItem* item = sections_->takeAt(0)) {
        // The closing stretch is an item without a widget. Old widgets are hidden because they
        // live on until the event loop deletes them, while the layout item is freed here.
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    namespace S = ProduitDetailSections;
    sections_->addWidget(S::mainCard(p, picture));
    if (const auto tiles = state_->tiles(); !tiles.empty()) sections_->addWidget(S::tilesCard(tiles));
    if (state_->showsLots()) sections_->addWidget(S::lotsCard(state_->lotsLoaded(), state_->lotLines()));
    if (!state_->barcodes().isEmpty())
        sections_->addWidget(S::barcodesCard(state_->barcodes(), canEdit, [this](const QString& c) { confirmBarcodeRemoval(c); }));
    sections_->addWidget(S::unitsCard(
        state_->unitLines(), canEdit, [this] { openUnitSheet(); }, [this](const QString& id) { openUnitSheet(id); },
        [this](const QString& id) { confirmUnitDeletion(id); }));
    sections_->addStretch();
}

QWidget* ProduitDetailPage::pictureBox() {
    const Produit& p = state_->produit();
    const std::optional<QString> url = ProduitDetailRules::hasPicture(p) ? std::optional<QString>(p.image) : std::nullopt;
    const int height = lastPhone_ ? 220 : 280;
    // The key joins address and height: a picture at x.png gives x.png|220 on a phone and
    // x.png|280 in a wide window, so crossing the limit makes a new box while a mere change of
    // stock keeps the old one. Without a picture the key is |220 or |280.
    const QString key = url.value_or(QString()) + QLatin1Char('|') + QString::number(height);
    if (!picture_ || key != pictureKey_) {
        if (picture_) picture_->deleteLater();
        picture_ = createImageContainer(images_, Qt::KeepAspectRatio, url, height);
        picture_->setObjectName(QStringLiteral("detail_image"));
        pictureKey_ = key;
    }
    picture_->show();
    return picture_;
}

// Looks the id up in the state's present lines, because the card that was clicked may be older
// than the data. Without an id, edited stays empty.
void ProduitDetailPage::openUnitSheet(const std::optional<QString>& unitId) {
    std::optional<docdb::Map> edited;
    if (unitId) {
        for (const auto& line : state_->unitLines())
            if (line.id == *unitId) edited = line.unit;
        if (!edited) return;  // gone meanwhile
    }
    SaleUnitSheet::open(*state_, edited, this);
}

// The callback takes its own copy of the code, as the answer can come after this method has
// returned. It closes the question first and then calls the state.
void ProduitDetailPage::confirmBarcodeRemoval(const QString& code) {
    MessageBox::confirm(
        ::tr(QStringLiteral("confirm_delete_barcode")).replace(QStringLiteral("{barcode}"), code),
        [this, code] {
            ModalOverlay::closeTop(QVariant(), this);
            state_->removeBarcode(code);
        },
        ::tr(QStringLiteral("delete_barcode")), {}, this);
}

void ProduitDetailPage::confirmUnitDeletion(const QString& unitId) {
    MessageBox::confirm(
        ::tr(QStringLiteral("confirm_delete_unit")),
        [this, unitId] {
            ModalOverlay::closeTop(QVariant(), this);
            state_->deleteUnit(unitId);
        },
        ::tr(QStringLiteral("confirm_deletion")), {}, this);
}

// Serves both ways to the screen, typed arguments and a plain map. Each page gets its own copy of
// sources, while toasts is held by reference and must outlive the registered functions.
void registerProduitDetailRoutes(StockSources sources, ToastCenter& toasts) {
    RoutePages<ProduitDetailArgs>::add([sources, &toasts](const ProduitDetailArgs& args, Navigator& nav) -> QWidget* {
        return new ProduitDetailPage(sources, toasts, args.produit, args.boutique, nav);
    });
    RouteTable::add(ProduitDetailArgs::route, [sources, &toasts](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const std::optional<ProduitDetailArgs> a = ProduitDetailArgs::fromMap(args);
        // A map that cannot be read as arguments gives no page, so the caller must accept a null
        // pointer.
        return a ? new ProduitDetailPage(sources, toasts, a->produit, a->boutique, nav) : nullptr;
    });
}
