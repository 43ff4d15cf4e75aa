/*
 * Shows one category's products as a grid of tiles under a heading with its name and count. The
 * panel makes a new list view, delegate and status view whenever the state announces a replaced
 * grid; a change of selection or counts refreshes only the heading. The delegate takes the product
 * of a row from the state, not from the model's data, and reports a right click or long press
 * through held, which the panel passes on as produitHeld. The cell size is worked out from the
 * available width, stored as the view's grid size, and given back by the delegate as its size
 * hint.
 */
#include "categories/ui/categorie_produits_panel.h"

#include "catalogue/ui/pos_produit_image.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/query_list_model.h"
#include "shell/shell_icons.h"
#include "ui/icons.h"
#include "ui/model_status_view.h"
#include "ui/module_page_ui.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QStyle>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace R = CategorieProduitsRules;

namespace {
// Gap between tiles. Each card is drawn half of this inside its cell on every side, so two
// neighbours stand 5 + 5 = 10 pixels apart.
constexpr int kSpacing = 10;

QColor toneColor(CategorieStockBadge::Tone t) {
    switch (t) {
    case CategorieStockBadge::Tone::red: return Theme::errorRed;
    case CategorieStockBadge::Tone::orange: return Theme::orange;
    case CategorieStockBadge::Tone::green: return Theme::successGreen;
    }
    // Reached only by a value outside the three tones; without it such a call would end with no
    // return value.
    return Theme::successGreen;
}
}  // namespace

// The state and the image loader are kept by reference, so both must outlive the delegate.
CategorieProduitDelegate::CategorieProduitDelegate(const CategorieProduitsState& state, ProduitImageLoader& images, bool phone,
                                                   QObject* parent)
    : QStyledItemDelegate(parent), state_(state), images_(images), phone_(phone) {}

void CategorieProduitDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // A row the state has no product for is left blank. This return comes before save(), so save
    // and restore stay paired.
    const std::optional<Produit> found = state_.produitAt(index.row());
    if (!found) return;
    const Produit& p = *found;
    QPainter& pt = *painter;
    pt.save();
    pt.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(option.rect).adjusted(kSpacing / 2.0, kSpacing / 2.0, -kSpacing / 2.0, -kSpacing / 2.0);
    pt.setPen(QPen(Theme::border, 1));
    pt.setBrush(Theme::surface);
    pt.drawRoundedRect(card, 12, 12);
    const int nameSize = phone_ ? 14 : 15;
    const QFont nameFont = Theme::font(nameSize, 700);
    const QFontMetrics nm(nameFont);
    // Room under the picture: two name lines, and 40 for the gap of 8 above the name, the 6 below
    // it, the pill's 24 and 2 to spare. With a line spacing of 18 this is 76, so a card 200 high
    // gets a picture of 200 - 76 - 12 = 112. A very low card still gets one of 20.
    const double bottomHeight = nm.lineSpacing() * 2 + 40;
    const QRectF picture(card.left() + 6, card.top() + 6, card.width() - 12, std::max(20.0, card.height() - bottomHeight - 12));
    pt.setPen(Qt::NoPen);
    pt.setBrush(Theme::paleField);
    pt.drawRoundedRect(picture, 10, 10);
    PosProduitImage::Spec spec;
    spec.url = p.image;
    spec.fit = Qt::KeepAspectRatio;
    spec.radius = 10;
    // The callback holds a guarded pointer because a rebuilt grid deletes its view: if the
    // callback runs after that, the pointer is null and nothing is repainted. The cast is there
    // because the option gives a const widget, and update() is not const.
    QPointer<QWidget> view(const_cast<QWidget*>(option.widget));
    PosProduitImage::paint(pt, picture.adjusted(6, 6, -6, -6), spec, [view] {
        if (view) view->update();
    }, images_);
    // Painted after the picture so that it lies on top. The width follows the text, with 7 free on
    // either side.
    if (const std::optional<CategorieStockBadge> badge = R::stockBadge(p)) {
        const QFont bf = Theme::font(11, 800);
        const QRectF b(picture.left() + 6, picture.top() + 6, QFontMetrics(bf).horizontalAdvance(badge->text) + 14, 20);
        pt.setBrush(toneColor(badge->tone));
        pt.drawRoundedRect(b, 10, 10);
        pt.setFont(bf);
        pt.setPen(Theme::onBrand);
        pt.drawText(b, Qt::AlignCenter, badge->text);
    }
    const QRectF nameRect(card.left() + 10, picture.bottom() + 8, card.width() - 20, nm.lineSpacing() * 2);
    pt.setFont(nameFont);
    pt.setPen(Theme::darkText);
    QString name = p.nom;
    // Two lines at most, the rest cut.
    const QString second = nm.elidedText(name, Qt::ElideRight, int(nameRect.width() * 2 - nm.averageCharWidth() * 2));
    // The name was cut to two line widths less two average characters, because word wrap rarely
    // fills the first line: at a width of 150 and an average of 8 that is 300 - 16 = 284. What
    // still runs over is clipped by the two-line rectangle.
    pt.drawText(nameRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, second);
    const QString text = Money::moneyFormat(docdb::Value(p.prixVente), state_.shop().devise);
    const QFont pf = Theme::font(13, 800);
    const QFontMetrics pm(pf);
    // The pill is as wide as the price plus 10 on each side, but never wider than the name's
    // column; a price too long for that is elided when drawn.
    const QRectF pill(card.left() + 10, nameRect.bottom() + 6, std::min(card.width() - 20, double(pm.horizontalAdvance(text) + 20)), 24);
    pt.setPen(Qt::NoPen);
    pt.setBrush(Theme::alpha(Theme::brand, 0.12));
    pt.drawRoundedRect(pill, 12, 12);
    pt.setFont(pf);
    pt.setPen(Theme::brand);
    pt.drawText(pill, Qt::AlignCenter, pm.elidedText(text, Qt::ElideRight, int(pill.width()) - 12));
    pt.restore();
}

QSize CategorieProduitDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (const auto* view = qobject_cast<const QListView*>(option.widget); view && view->gridSize().isValid())
        return view->gridSize();
    // Used while the view has no valid grid size, or when the widget is not a list view.
    return QStyledItemDelegate::sizeHint(option, index);
}

// A right press reports at once. A left press only notes its row and time and returns false, so
// the view still handles it; the decision falls on release, and nothing is reported while the
// button is down. Pressed at 1000 and released at 1500 on the same row is a long press, released
// at 1499 it is not.
bool CategorieProduitDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::RightButton) {
            emit held(index.row());
            return true;
        }
        if (me->button() == Qt::LeftButton) {
            pressedRow_ = index.row();
            pressedAt_ = me->timestamp();
        }
        return false;
    }
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() != Qt::LeftButton) return false;
    // The row is compared too, so a press dragged onto another tile asks for nothing.
    const bool longPress = pressedRow_ == index.row() && me->timestamp() >= pressedAt_ + kLongPressMs;
    // Back to -1, which no row has, so a later release without its own press cannot match.
    pressedRow_ = -1;
    // A tap does nothing.
    if (longPress) emit held(index.row());
    return true;
}

CategorieProduitsPanel::CategorieProduitsPanel(CategorieProduitsState& state, const CategoriePageState& page, bool phone,
                                               QWidget* parent)
    : QWidget(parent), state_(state), page_(page), phone_(phone) {
    setObjectName(QStringLiteral("categorieProduitsPanel"));
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("produitsPanelCard"));
    Theme::setLook(card, "card");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    auto* l = new QVBoxLayout(card);
    l->setContentsMargins(14, 12, 14, 12);
    l->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(Icons::label(QStringLiteral("inventory"), Theme::brand, 26));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* caption = new QLabel(T("category_label").toUpper());
    Theme::setText(caption, 11, 700, Theme::Tone::slate);
    name_ = new QLabel;
    name_->setObjectName(QStringLiteral("panelCategoryName"));
    Theme::setText(name_, 16, 800, Theme::Tone::ink);
    texts->addWidget(caption);
    texts->addWidget(name_);
    header->addLayout(texts, 1);
    count_ = new QLabel;
    count_->setObjectName(QStringLiteral("panelCount"));
    Theme::setLook(count_, "pill");
    count_->setProperty("tone", QStringLiteral("success"));
    header->addWidget(count_);
    l->addLayout(header);
    auto* rule = new QWidget;
    rule->setFixedHeight(1);
    Theme::setLook(rule, "divider");
    l->addWidget(rule);
    gridHost_ = new QVBoxLayout;
    gridHost_->setContentsMargins(0, 0, 0, 0);
    l->addLayout(gridHost_, 1);
    connect(&state_, &CategorieProduitsState::gridReplaced, this, &CategorieProduitsPanel::rebuildGrid);
    connect(&page_, &CategoriePageState::countsChanged, this, &CategorieProduitsPanel::refreshHeader);
    connect(&page_, &CategoriePageState::selectionChanged, this, &CategorieProduitsPanel::refreshHeader);
    // Signals sent before the connections above were never received, so the first grid is built by
    // hand.
    rebuildGrid();
}

// Without the right to add, the button stays null and the empty view shows its texts alone. The
// right is read once for each rebuilt grid.
QWidget* CategorieProduitsPanel::emptyState() {
    QPushButton* add = nullptr;
    if (state_.mayAddProduct()) {
        add = new QPushButton(T("add_product"));
        add->setObjectName(QStringLiteral("panelAddProduct"));
        Theme::setLook(add, "primary");
        connect(add, &QPushButton::clicked, this, &CategorieProduitsPanel::addProduct);
    }
    auto* empty = new EmptyState(ShellIcons::articles, T("no_article_in_category"), T("add_articles_to_category"), add);
    empty->setObjectName(QStringLiteral("panelEmpty"));
    return empty;
}

void CategorieProduitsPanel::rebuildGrid() {
    // The old view leaves the screen and the layout now but is deleted from the event loop, so an
    // event it is still handling can finish. grid_ is dropped together with it, as the list view
    // was handed to that status view.
    if (status_) {
        status_->hide();
        gridHost_->removeWidget(status_);
        status_->deleteLater();
        status_ = nullptr;
        grid_ = nullptr;
    }
    // Done before the check for a missing grid, so the heading is right even when there is nothing
    // to list.
    refreshHeader();
    if (!state_.grid()) return;
    grid_ = new QListView;
    grid_->setObjectName(QStringLiteral("panelGrid"));
    grid_->setViewMode(QListView::IconMode);
    grid_->setFlow(QListView::LeftToRight);
    grid_->setWrapping(true);
    grid_->setResizeMode(QListView::Adjust);
    grid_->setMovement(QListView::Static);
    // Hints follow the grid size, which changes with the width: never cached.
    grid_->setUniformItemSizes(false);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->setFrameShape(QFrame::NoFrame);
    grid_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid_->viewport()->setAutoFillBackground(false);
    grid_->viewport()->installEventFilter(this);
    // Parented to the list view, so each rebuilt view takes its own delegate with it.
    auto* delegate = new CategorieProduitDelegate(state_, page_.sources().images, phone_, grid_);
    connect(delegate, &CategorieProduitDelegate::held, this, &CategorieProduitsPanel::produitHeld);
    grid_->setItemDelegate(delegate);
    grid_->setModel(state_.grid());
    status_ = new ModelStatusView(state_.grid(), grid_, {}, emptyState());
    status_->setObjectName(QStringLiteral("panelStatus"));
    gridHost_->addWidget(status_, 1);
    // Gives the new view a cell size at once; the resize of its viewport sets it again from the
    // real width.
    applyShape();
}

void CategorieProduitsPanel::refreshHeader() {
    const std::optional<Categorie>& c = page_.selected();
    name_->setText(c ? c->nom.toUpper() : QString());
    count_->setText(state_.countText());
}

void CategorieProduitsPanel::applyShape() {
    // Worked out before the grid check, so shape() is current even without a grid.
    shape_ = R::gridShape(phone_, width());
    if (!grid_) return;
    // The scroll bar's room is kept whether it shows or not: its coming and going never
    // changes the cells.
    const int outer = grid_->width() > 50 ? grid_->width() : width() - 28;
    // A view of 50 or less counts as not yet laid out, and the panel's width less the card's side
    // margins (14 + 14) stands in. With a grid 400 wide, a scroll bar of 16 and three columns: 400
    // - 16 - 4 = 380, a cell of 126, and at a ratio of 0.75 a height of 168. The lower bounds
    // prevent a division by zero and cells under 60.
    const int available = std::max(1, outer - grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid_) - 4);
    const int cell = std::max(60, available / std::max(1, shape_.columns));
    grid_->setGridSize(QSize(cell, int(cell / shape_.aspectRatio)));
}

bool CategorieProduitsPanel::eventFilter(QObject* watched, QEvent* event) {
    if (grid_ && watched == grid_->viewport() && event->type() == QEvent::Resize) {
        const QSize before = grid_->gridSize();
        applyShape();
        // A scroll bar that comes or goes resizes the viewport but not the grid's outer width, so
        // the cell stays the same and no new layout is made.
        if (grid_->gridSize() != before) grid_->doItemsLayout();
    }
    // The event is only observed: it still goes on to the viewport.
    return QWidget::eventFilter(watched, event);
}

void CategorieProduitsPanel::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    applyShape();
}
