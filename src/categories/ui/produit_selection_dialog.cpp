/*
 * Builds a bottom sheet in which a person ticks products and switches one of their fields on or
 * off in bulk. ProduitSelectionState holds the ticks and the products; the model and the row
 * delegate only read it, by reference. A click changes the state, the state emits changed, and
 * refresh() copies the result back into the check box, the count, the buttons and the rows. The
 * two footer buttons start the state's update in the background, and the state answers through
 * signals for the wait display, toasts and closing. The dialog object is a child of its sheet and
 * is destroyed with it.
 */
#include "categories/ui/produit_selection_dialog.h"

#include "catalogue/ui/pos_produit_image.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "ui/bottom_sheet.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/list_page_views.h"
#include "ui/make_form.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {
// Holds a card of 75 px (84 less 4.5 above and below); the third text line ends 70 px below the
// card's top, so a lower row would cut it off.
constexpr int kRowHeight = 84;

// Paints straight from the model's state instead of asking for roles, so index.row() must be the
// position in products(). A sorting or filtering proxy between model and view would pair rows with
// the wrong products.
class SelectionRowDelegate : public QStyledItemDelegate {
public:
    SelectionRowDelegate(const ProduitSelectionModel& model, ProduitImageLoader& images, QObject* parent)
        : QStyledItemDelegate(parent), model_(model), images_(images) {}

    // The height is the same for every row; the width is taken from the rectangle the view offers.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), kRowHeight};
    }

    // Works from the edges inwards: card, tick box on the left, picture on the right, then three
    // lines of text in the space between them.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const ProduitSelectionState& s = model_.state();
        const Produit& p = s.products()[size_t(index.row())];
        const bool ticked = s.isSelected(p.id);
        QPainter& pt = *painter;
        // The view uses the same painter for the other rows, so pen, brush, font and render hint
        // must be put back by the restore() at the end.
        pt.save();
        pt.setRenderHint(QPainter::Antialiasing);
        // The half pixels put a 1 px antialiased border in the middle of a pixel, which keeps it
        // sharp.
        const QRectF card = QRectF(option.rect).adjusted(16.5, 4.5, -16.5, -4.5);
        pt.setPen(QPen(ticked ? Theme::brand : Theme::border, ticked ? 2 : 1));
        pt.setBrush(ticked ? Theme::alpha(Theme::brand, 0.06) : Theme::surface);
        pt.drawRoundedRect(card, 12, 12);
        // The box on one side, the picture on the other.
        const QRectF box(card.left() + 14, card.center().y() - 11, 22, 22);
        pt.setPen(QPen(ticked ? Theme::brand : Theme::grey, 2));
        pt.setBrush(ticked ? Theme::brand : Theme::surface);
        pt.drawRoundedRect(box, 5, 5);
        if (ticked) {
            pt.setFont(QFont(Theme::iconFamily(), 16));
            pt.setPen(Theme::onBrand);
            pt.drawText(box, Qt::AlignCenter, Icons::glyph(QStringLiteral("check")));
        }
        // The picture is 50 px square, 14 px in from the card's right edge and centred on its
        // height.
        const QRectF picture(card.right() - 14 - 50, card.center().y() - 25, 50, 50);
        PosProduitImage::Spec spec;
        spec.url = p.image;
        spec.fit = Qt::KeepAspectRatioByExpanding;
        spec.placeholderIcon = 24;
        spec.radius = 8;
        // The repaint callback may be called after this paint has returned, so it holds a
        // QPointer, which turns null when the view is destroyed. The cast is needed because the
        // style option gives a const widget and update() is not const.
        QPointer<QWidget> view(const_cast<QWidget*>(option.widget));
        PosProduitImage::paint(pt, picture, spec, [view] {
            if (view) view->update();
        }, images_);
        // In a row 400 px wide starting at 0, the card runs from 16.5 to 383.5 and the box ends at
        // 52.5, so the text starts at 66. The picture starts at 319.5, which leaves 319 - 12 - 66
        // = 241 px for the text.
        const int left = int(box.right()) + 14;
        const int width = int(picture.left()) - 12 - left;
        const QFont name = Theme::font(15, 800);
        pt.setFont(name);
        pt.setPen(Theme::darkText);
        // Elided with the metrics of the font it is drawn in, so a long name ends in an ellipsis
        // before the picture.
        pt.drawText(QRect(left, int(card.top()) + 10, width, 22), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(name).elidedText(p.nom, Qt::ElideRight, width));
        pt.setFont(Theme::font(13, 500));
        pt.setPen(Theme::slate);
        pt.drawText(QRect(left, int(card.top()) + 32, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
                    QStringLiteral("Prix: ") + Money::moneyFormat(docdb::Value(p.prixVente), s.shop().devise));
        const CategorieSwitchTexts& t = CategorieSwitches::texts(s.which());
        const QString label = t.rowLabel;
        // Measured from the painter's current font, so this must stay after the setFont of the
        // price line; the label is drawn in that same font.
        const QFontMetrics lm(pt.font());
        const int labelWidth = lm.horizontalAdvance(label);
        pt.drawText(QRect(left, int(card.top()) + 52, labelWidth + 2, 18), Qt::AlignLeft | Qt::AlignVCenter, label);
        // The badge shows the field's present value for this product, which is independent of
        // whether the row is ticked.
        const bool on = s.valueOf(p);
        const QString badge = on ? t.badgeOn : t.badgeOff;
        const QColor tone = on ? Theme::successGreen : Theme::errorRed;
        const QFont bf = Theme::font(11, 800);
        // The badge follows the label at a gap of 4 px. Its text gets 14 px of extra width, 7 on
        // each side, and the corner radius of 9 is half the height of 18, which gives round ends.
        const QRect badgeRect(left + labelWidth + 4, int(card.top()) + 52, QFontMetrics(bf).horizontalAdvance(badge) + 14, 18);
        pt.setPen(Qt::NoPen);
        pt.setBrush(Theme::alpha(tone, 0.14));
        pt.drawRoundedRect(badgeRect, 9, 9);
        pt.setFont(bf);
        pt.setPen(tone);
        pt.drawText(badgeRect, Qt::AlignCenter, badge);
        pt.restore();
    }

private:
    // Neither reference is owned: the model and the image loader must outlive the delegate.
    const ProduitSelectionModel& model_;
    ProduitImageLoader& images_;
};

// The button is returned without a parent; it gets its owner when the footer's layout takes it in.
QPushButton* outlinedButton(const QString& text, const QString& tone, const QString& name) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    Theme::setLook(b, "outlined");
    b->setProperty("tone", tone);
    b->setMinimumHeight(48);
    return b;
}
}  // namespace

// Keeps a reference to the state, not a copy, so the state must exist before the model and stay
// valid while the model is read.
ProduitSelectionModel::ProduitSelectionModel(const ProduitSelectionState& state, QObject* parent)
    : QAbstractListModel(parent), state_(state) {}

// A valid parent has no rows, as Qt expects of a flat list.
int ProduitSelectionModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(state_.products().size());
}

// Gives the name and the tick to whoever asks by role; an invalid index, a row past the end or
// another role gives an empty value.
QVariant ProduitSelectionModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Produit& p = state_.products()[size_t(index.row())];
    if (role == Qt::DisplayRole) return p.nom;
    if (role == Qt::CheckStateRole) return state_.isSelected(p.id) ? Qt::Checked : Qt::Unchecked;
    return {};
}

// Announces that the contents of all rows may have changed, which makes the view repaint them. It
// does not announce added or removed rows, so the product list must keep its length. With no
// products there is no valid first or last index, hence the check.
void ProduitSelectionModel::refresh() {
    if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1));
}

// The caller receives a pointer but no ownership, because the sheet owns the dialog.
ProduitSelectionDialog* ProduitSelectionDialog::open(CategorieSwitch which, std::vector<Produit> products, Boutique shop,
                                                     ProduitBulkWriter writer, ProduitImageLoader& images, ToastCenter& toasts,
                                                     QWidget* host, std::function<void()> onUpdated) {
    // The constructor already opens the sheet, so onUpdated is connected to a dialog that is on
    // its way to the screen.
    auto* d = new ProduitSelectionDialog(which, std::move(products), std::move(shop), std::move(writer), images, toasts, host);
    // An empty function is not connected, since calling it would throw. With the dialog as
    // context, the connection ends when the dialog does.
    if (onUpdated) connect(d->state_, &ProduitSelectionState::updated, d, std::move(onUpdated));
    return d;
}

ProduitSelectionDialog::ProduitSelectionDialog(CategorieSwitch which, std::vector<Produit> products, Boutique shop,
                                               ProduitBulkWriter writer, ProduitImageLoader& images, ToastCenter& toasts,
                                               QWidget* host)
    : toasts_(toasts) {
    sheet_ = new BottomSheet(host, 0.9, BottomSheet::Height::Exact);
    sheet_->setObjectName(QStringLiteral("produitSelectionDialog"));
    // Ties the dialog's life to the sheet's; the state and the model, children of the dialog, go
    // with it.
    setParent(sheet_);
    state_ = new ProduitSelectionState(which, std::move(products), std::move(shop), std::move(writer), this);
    model_ = new ProduitSelectionModel(*state_, this);
    QVBoxLayout* l = sheet_->panelLayout();
    l->addWidget(HeadingKit::sheetHandle());
    // The header and the line below it are filled once here; refresh() does not touch them.
    l->addWidget(HeadingKit::sheetHeader(CategorieSwitches::texts(which).icon, state_->availableText(),
                                         QStringLiteral("Sélectionner des articles"), [this] { sheet_->close(); }));
    auto* line = new QLabel(state_->headerLine());
    line->setObjectName(QStringLiteral("selectionHeaderLine"));
    line->setContentsMargins(80, 0, 16, 8);
    Theme::setText(line, 13, 700, Theme::Tone::brand);
    l->addWidget(line);

    auto* allCard = new QWidget;
    allCard->setObjectName(QStringLiteral("selectAllCard"));
    Theme::setLook(allCard, "card");
    auto* al = new QHBoxLayout(allCard);
    al->setContentsMargins(14, 10, 14, 10);
    all_ = new QCheckBox(QStringLiteral("Sélectionner tout"));
    all_->setObjectName(QStringLiteral("selectAll"));
    Theme::setLook(all_, "choice");
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(all_);
    count_ = new QLabel;
    count_->setObjectName(QStringLiteral("selectedCount"));
    Theme::setText(count_, 13, 500, Theme::Tone::slate);
    texts->addWidget(count_);
    al->addLayout(texts, 1);
    auto* allRow = new QWidget;
    auto* ar = new QVBoxLayout(allRow);
    ar->setContentsMargins(16, 0, 16, 8);
    ar->addWidget(allCard);
    l->addWidget(allRow);
    // Listens to clicked, not toggled: refresh() calls setChecked, which emits toggled but not
    // clicked, so updating the box from the state never comes back as a user's choice.
    connect(all_, &QCheckBox::clicked, state_, [this](bool on) { state_->setSelectAll(on); });

    list_ = ListPageViews::plainList(QStringLiteral("selectionProducts"), true);
    // A view does not take ownership of its delegate or its model, so the delegate is given the
    // list as parent and the model stays with the dialog.
    list_->setItemDelegate(new SelectionRowDelegate(*model_, images, list_));
    list_->setModel(model_);
    // The row is turned into a product id before toggling, as ticks are kept by id. Clicks on rows
    // are ignored while an update is running.
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && !state_->isUpdating()) state_->toggle(state_->products()[size_t(index.row())].id);
    });
    l->addWidget(list_, 1);

    auto* footer = new QWidget;
    Theme::setLook(footer, "footerBar");
    auto* fl = new QVBoxLayout(footer);
    fl->setContentsMargins(16, 12, 16, 12);
    fl->setSpacing(10);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    const CategorieSwitchTexts& t = CategorieSwitches::texts(which);
    enable_ = outlinedButton(t.enableButton, QStringLiteral("success"), QStringLiteral("enableSelected"));
    disable_ = outlinedButton(t.disableButton, QStringLiteral("error"), QStringLiteral("disableSelected"));
    row->addWidget(enable_, 1);
    row->addWidget(disable_, 1);
    fl->addLayout(row);
    auto* cancel = new QPushButton(QStringLiteral("Annuler"));
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setMinimumHeight(48);
    connect(cancel, &QPushButton::clicked, this, [this] { sheet_->close(); });
    fl->addWidget(cancel);
    l->addWidget(footer);
    // The inner lambda captures nothing and takes its values as parameters, because parameters are
    // copied into the coroutine's frame while captures would die with the temporary lambda. The
    // QPointer lets the task end at once if the state is already gone.
    const auto update = [this](bool value) {
        runInBackground([](QPointer<ProduitSelectionState> s, bool v) -> QCoro::Task<void> {
            if (s) co_await s->update(v);
        }(state_, value), logBackgroundFailure(QStringLiteral("selected products update")));
    };
    connect(enable_, &QPushButton::clicked, this, [update] { update(true); });
    connect(disable_, &QPushButton::clicked, this, [update] { update(false); });

    // Every visible effect of a change goes through this connection; the click handlers above
    // alter only the state.
    connect(state_, &ProduitSelectionState::changed, this, &ProduitSelectionDialog::refresh);
    connect(state_, &ProduitSelectionState::waitRequested, this, [](bool shown) { MakeForm::waitWidget(shown); });
    connect(state_, &ProduitSelectionState::toast, this, [this](bool ok, const QString& m, const QString& title) {
        ok ? MakeForm::successMessage(toasts_, m, title) : MakeForm::errorMessage(toasts_, m, title);
    });
    // The sheet may already be gone when the state asks for closing, hence the check on the
    // QPointer.
    connect(state_, &ProduitSelectionState::closeRequested, this, [this] {
        if (sheet_) sheet_->close();
    });
    // Called once by hand, because the count has no text and the buttons have no proper enabled
    // state until then. It comes before open() so that the sheet appears already filled.
    refresh();
    sheet_->open();
}

// Copies the state into the widgets and changes nothing in the state, so it can be called at any
// time once the constructor has built them. Both buttons follow the same condition.
void ProduitSelectionDialog::refresh() {
    all_->setChecked(state_->selectAll());
    count_->setText(state_->selectedText());
    enable_->setEnabled(state_->canUpdate());
    disable_->setEnabled(state_->canUpdate());
    model_->refresh();
}
