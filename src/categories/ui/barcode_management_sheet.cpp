/*
 * Shows the products of a category as cards with their barcodes as chips, and lets a tap on a
 * chip's cross start the removal of that code. The state owns the products; the model only reads
 * through to it, and the delegate paints each row from a RowGeometry computed on the spot. The
 * sheet filters the viewport's mouse releases and finds the cross with the same geometry, so
 * drawing and tapping agree without child widgets. When the state changes, the model resets and
 * the list measures its rows again.
 */
#include "categories/ui/barcode_management_sheet.h"

#include "catalogue/ui/pos_produit_image.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "ui/bottom_sheet.h"
#include "ui/card_frame.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/list_page_views.h"
#include "ui/make_form.h"
#include "ui/message_box_ask.h"
#include "ui/theme.h"

#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// A code stored as something other than a string, such as a number, is turned into text. The
// stored order is kept, because chips and codes are matched by index.
QStringList codesOf(const Produit& p) {
    QStringList out;
    for (const docdb::Value& v : p.codeBarres) out << (v.isString() ? v.toString() : v.toVariant().toString());
    return out;
}

// Where a row's parts sit; painting and taps read the same geometry.
struct RowGeometry {
    static constexpr int kOuterX = 16, kOuterY = 6, kPad = 12, kImage = 60, kChipH = 26, kGap = 6, kClose = 18;
    // Used for both measuring and drawing: a different font in either place would make the chips
    // too wide or too narrow for their text.
    static QFont monoFont() {
        QFont f(QStringLiteral("monospace"));
        f.setPixelSize(12);
        return f;
    }
    QRect card, image, badge, heading;
    std::vector<QRect> chips;

    // Lays out one row from its rectangle. Only the left, top and width matter; the row's own
    // height is never used for placing a part, which lets sizeHint call this before the height is
    // known.
    static RowGeometry of(const QRect& row, const Produit& p, const QString& badgeText) {
        RowGeometry g;
        g.card = row.adjusted(kOuterX, kOuterY, -kOuterX, -kOuterY);
        g.image = QRect(g.card.left() + kPad, g.card.top() + kPad, kImage, kImage);
        const QFontMetrics bm(Theme::font(12, 700));
        // The text width plus 10 pixels on each side.
        const int bw = bm.horizontalAdvance(badgeText) + 20;
        g.badge = QRect(g.card.right() - kPad - bw, g.card.top() + kPad, bw, 24);
        const QStringList codes = codesOf(p);
        // Without codes the heading stays a null rectangle and the chips stay empty, which
        // height() takes as its sign to end the card under the image.
        if (codes.isEmpty()) return g;
        g.heading = QRect(g.card.left() + kPad, g.image.bottom() + 10, g.card.width() - 2 * kPad, 18);
        const QFontMetrics fm(monoFont());
        int x = g.heading.left(), y = g.heading.bottom() + 6;
        const int right = g.card.right() - kPad;
        for (const QString& c : codes) {
            // The text, 16 of padding and the cross, but never wider than the card's inner width;
            // paint shortens a longer code.
            const int w = std::min(fm.horizontalAdvance(c) + 16 + kClose, right - g.heading.left());
            // The first chip of a line never wraps, so an over-long code gets a line of its own
            // and no blank one above it. In a row 400 wide the inner edges are 28 and 371: chips
            // of 120 start at 28 and 154, and the third, which would end at 400, goes to the next
            // line.
            if (x > g.heading.left() && x + w > right) {
                x = g.heading.left();
                y += kChipH + kGap;
            }
            g.chips.emplace_back(x, y, w, kChipH);
            x += w + kGap;
        }
        return g;
    }
    // The final 1 makes up for QRect::bottom() being the last pixel inside. Without codes this
    // gives 71 + 12 + 12 + 1 = 96; one line of chips gives 154, and each further line adds 32.
    int height() const {
        const int bottom = chips.empty() ? image.bottom() : chips.back().bottom();
        return bottom - card.top() + kPad + 2 * kOuterY + 1;
    }
    // The cross is 18 high in a chip of 26, so 4 pixels remain above and below.
    static QRect closeOf(const QRect& chip) { return QRect(chip.right() - kClose - 4, chip.top() + 4, kClose, kClose); }
};

// Holds no per-row data: each size or paint call works out the geometry again from the product, so
// nothing needs clearing when codes change.
class BarcodeRowDelegate : public QStyledItemDelegate {
public:
    BarcodeRowDelegate(BarcodeProductsModel& model, ProduitImageLoader& images, QObject* parent)
        : QStyledItemDelegate(parent), model_(model), images_(images) {}

    static QString badge(const Produit& p) { return CategorieBarcodesState::badgeText(p, QStringLiteral("x_codes")); }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const Produit& p = model_.produitAt(index.row());
        // The option may come without a width before the view is laid out; 600 then stands in. The
        // width matters because it decides how many lines the chips take.
        const int width = option.rect.width() > 0 ? option.rect.width() : 600;
        return QSize(width, RowGeometry::of(QRect(0, 0, width, 1000), p, badge(p)).height());
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const Produit& p = model_.produitAt(index.row());
        const QString badgeText = badge(p);
        const RowGeometry g = RowGeometry::of(option.rect, p, badgeText);
        QPainter& pt = *painter;
        pt.save();
        CardFrame::paintFlat(pt, g.card);
        PosProduitImage::Spec spec;
        spec.url = p.image;
        spec.fit = Qt::KeepAspectRatioByExpanding;
        spec.placeholderIcon = 28;
        spec.radius = 10;
        // The callback may run after the list has been destroyed, so it holds a guarded pointer
        // and repaints only if the view still exists.
        QPointer<QWidget> view(qobject_cast<QWidget*>(option.widget ? const_cast<QWidget*>(option.widget) : nullptr));
        PosProduitImage::paint(pt, g.image, spec, [view] {
            if (view) view->update();
        }, images_);
        const bool has = !p.codeBarres.empty();
        const QColor tone = has ? Theme::successGreen : Theme::errorRed;
        pt.setPen(Qt::NoPen);
        pt.setBrush(Theme::alpha(tone, 0.12));
        pt.drawRoundedRect(QRectF(g.badge), 12, 12);
        pt.setFont(Theme::font(12, 700));
        pt.setPen(tone);
        pt.drawText(g.badge, Qt::AlignCenter, badgeText);
        const int textLeft = g.image.right() + 12;
        // The name and price get the space between image and badge, less a gap of 8, so a long
        // name is cut with dots before it reaches the badge.
        const int textWidth = g.badge.left() - 8 - textLeft;
        QFont nameFont = Theme::font(15, 800);
        pt.setFont(nameFont);
        pt.setPen(Theme::darkText);
        pt.drawText(QRect(textLeft, g.image.top() + 6, textWidth, 22), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(nameFont).elidedText(p.nom, Qt::ElideRight, textWidth));
        pt.setFont(Theme::font(13, 500));
        pt.setPen(Theme::slate);
        pt.drawText(QRect(textLeft, g.image.top() + 32, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                    QStringLiteral("Prix: ") + Money::moneyFormat(docdb::Value(p.prixVente), model_.shop().devise));
        if (has) {
            pt.setFont(Theme::font(13, 700));
            pt.setPen(Theme::darkText);
            pt.drawText(g.heading, Qt::AlignLeft | Qt::AlignVCenter, T("barcodes") + QStringLiteral(":"));
            const QStringList codes = codesOf(p);
            const QFont mono = RowGeometry::monoFont();
            // Chip i belongs to code i, as the geometry made one chip per code in the same order.
            for (size_t i = 0; i < g.chips.size(); ++i) {
                const QRect& chip = g.chips[i];
                pt.setPen(QPen(Theme::alpha(Theme::brand, 0.3), 1));
                pt.setBrush(Theme::alpha(Theme::brand, 0.08));
                pt.drawRoundedRect(QRectF(chip).adjusted(0.5, 0.5, -0.5, -0.5), 13, 13);
                pt.setFont(mono);
                pt.setPen(Theme::brandDark);
                // Stops 24 pixels short of the chip's right edge, just left of the cross. A long
                // code is cut in the middle so that both its start and its end stay readable.
                const QRect textRect = chip.adjusted(8, 0, -(RowGeometry::kClose + 6), 0);
                pt.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                            QFontMetrics(mono).elidedText(codes[int(i)], Qt::ElideMiddle, textRect.width()));
                const QRect close = RowGeometry::closeOf(chip);
                pt.drawPixmap(close, Icons::icon(QStringLiteral("close"), Theme::errorRed, RowGeometry::kClose)
                                         .pixmap(RowGeometry::kClose, RowGeometry::kClose));
            }
        }
        pt.restore();
    }

private:
    BarcodeProductsModel& model_;
    ProduitImageLoader& images_;
};
}  // namespace

// Keeps a reference, not a copy: the state must outlive the model.
BarcodeProductsModel::BarcodeProductsModel(const CategorieBarcodesState& state, QObject* parent)
    : QAbstractListModel(parent), state_(state) {}

// A flat list: a valid parent has no children.
int BarcodeProductsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : state_.count(); }

QVariant BarcodeProductsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= state_.count()) return {};
    if (role == Qt::DisplayRole) return produitAt(index.row()).nom;
    return {};
}

// Does no range check; the row must be below the state's count, as it is for an index taken from
// this model.
const Produit& BarcodeProductsModel::produitAt(int row) const { return state_.products()[size_t(row)]; }

// There is no data to swap, since the rows are read from the state. The bare reset makes the view
// ask again for counts and sizes, as a removed code can change a row's height.
void BarcodeProductsModel::reload() {
    beginResetModel();
    endResetModel();
}

// The returned object belongs to its bottom sheet, so the caller must not delete it.
BarcodeManagementSheet* BarcodeManagementSheet::open(const SessionUserSource& session, docdb::Database db, WriteGuardService& guard, std::vector<Produit> products, Boutique shop,
                                                     ProduitImageLoader& images, ToastCenter& toasts, QWidget* host) {
    return new BarcodeManagementSheet(session, std::move(db), guard, std::move(products), std::move(shop), images, toasts, host);
}

BarcodeManagementSheet::BarcodeManagementSheet(const SessionUserSource& session, docdb::Database db, WriteGuardService& guard, std::vector<Produit> products, Boutique shop,
                                               ProduitImageLoader& images, ToastCenter& toasts, QWidget* host)
    : toasts_(toasts) {
    sheet_ = new BottomSheet(host, 0.9, BottomSheet::Height::Exact);
    sheet_->setObjectName(QStringLiteral("barcodeManagementSheet"));
    // Ties this object's life to the sheet's; the state and the model, its children, go with it.
    setParent(sheet_);
    state_ = new CategorieBarcodesState(session, std::move(db), guard, std::move(products), std::move(shop), *this, this);
    model_ = new BarcodeProductsModel(*state_, this);
    QVBoxLayout* l = sheet_->panelLayout();
    l->addWidget(HeadingKit::sheetHandle());
    l->addWidget(HeadingKit::sheetHeader(QStringLiteral("qr_code"), QString::number(state_->count()) + QLatin1Char(' ') + T("articles"),
                                         T("barcode_management"), [this] { sheet_->close(); }));
    list_ = ListPageViews::plainList(QStringLiteral("barcodeProducts"), true);
    // Row heights differ with the number of chip lines, so the view must ask for each one.
    list_->setUniformItemSizes(false);
    // A new width can wrap the chips differently, so the rows are laid out again on resize.
    list_->setResizeMode(QListView::Adjust);
    list_->setItemDelegate(new BarcodeRowDelegate(*model_, images, list_));
    list_->setModel(model_);
    // Mouse events of a list arrive at its viewport, not at the list itself.
    list_->viewport()->installEventFilter(this);
    l->addWidget(list_, 1);
    auto* footer = new QWidget;
    Theme::setLook(footer, "footerBar");
    auto* fl = new QVBoxLayout(footer);
    fl->setContentsMargins(16, 12, 16, 12);
    auto* close = new QPushButton(T("close"));
    close->setObjectName(QStringLiteral("close"));
    Theme::setLook(close, "secondary");
    close->setMinimumHeight(48);
    connect(close, &QPushButton::clicked, this, [this] { sheet_->close(); });
    fl->addWidget(close);
    l->addWidget(footer);
    connect(state_, &CategorieBarcodesState::changed, model_, &BarcodeProductsModel::reload);
    connect(state_, &CategorieBarcodesState::toast, this, [this](bool ok, const QString& m, const QString& title) {
        ok ? MakeForm::successMessage(toasts_, m, title) : MakeForm::errorMessage(toasts_, m, title);
    });
    sheet_->open();
}

// Finds the cross of one code in viewport coordinates by rebuilding the row's geometry from its
// current place, scrolling included. An unknown row or code gives an empty rectangle.
QRect BarcodeManagementSheet::chipCloseRect(int row, const QString& code) const {
    const QModelIndex index = model_->index(row);
    const QRect rect = list_->visualRect(index);
    if (!index.isValid() || rect.isEmpty()) return {};
    const Produit& p = model_->produitAt(row);
    const RowGeometry g = RowGeometry::of(rect, p, BarcodeRowDelegate::badge(p));
    const QStringList codes = codesOf(p);
    const qsizetype at = codes.indexOf(code);
    if (at < 0 || size_t(at) >= g.chips.size()) return {};
    return RowGeometry::closeOf(g.chips[size_t(at)]);
}

bool BarcodeManagementSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QModelIndex index = list_->indexAt(at);
        if (index.isValid()) {
            const Produit& p = model_->produitAt(index.row());
            for (const QString& code : codesOf(p)) {
                // The cross is widened by 4 on each side, which makes a target of 26 by 26, as
                // high as the chip.
                if (!chipCloseRect(index.row(), code).adjusted(-4, -4, 4, 4).contains(at)) continue;
                state_->startRemoval(p.id, code);
                // Swallows the release so the list does not also handle it as a click on the row.
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

// The strings are taken by value because a coroutine keeps its parameters in its frame; references
// could dangle while the question is open.
QCoro::Task<bool> BarcodeManagementSheet::confirm(QString title, QString message) {
    // The message box takes the message first and the title second, the reverse of this method.
    co_return co_await MessageBox::ask(std::move(message), std::move(title), sheet_ ? sheet_->window() : nullptr);
}
