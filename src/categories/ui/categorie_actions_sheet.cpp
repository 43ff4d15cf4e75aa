/*
 * Shows the quick actions of a category as tiles on two tabbed pages, and builds the smaller
 * sheets for one switch or for barcodes. No action is carried out here: a tab click goes to the
 * state, whose changed signal comes back and rebuilds the tiles of the current page. A tapped tile
 * closes its sheet first, then gives the work to the state. In the smaller sheets that work is a
 * background coroutine, and an exception from it ends as an error toast. Tap handlers hold sheet
 * and state weakly, because either may be gone when they run.
 */
#include "categories/ui/categorie_actions_sheet.h"

#include "catalogue/failure_text.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "ui/bottom_sheet.h"
#include "ui/clear_layout.h"
#include "ui/entrance_animation.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/tap_widgets.h"
#include "ui/theme.h"

#include <QApplication>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace S = CategorieSwitches;

namespace {

// The tinted square is painted into the picture, so the label needs no sheet of its own.
QLabel* tintedIcon(const QString& icon, const QColor& tint, int box) {
    // The pixmap is sized in device pixels but drawn in logical ones: a box of 46 at ratio 2 gives
    // 92 by 92 pixels, while the painter below still works from 0 to 46.
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap picture(QSize(box, box) * ratio);
    picture.setDevicePixelRatio(ratio);
    // A new pixmap holds undefined pixels, which would show at the rounded corners.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::alpha(tint, 0.12));
    p.drawRoundedRect(QRectF(0, 0, box, box), 12, 12);
    // Integer division throughout: a box of 46 gives a glyph of 23, placed 11 from the left and
    // top.
    const int glyph = box / 2;
    p.drawPixmap((box - glyph) / 2, (box - glyph) / 2, Icons::icon(icon, tint, glyph).pixmap(glyph, glyph));
    // Painting has to end before the label takes the pixmap, which must not be copied under an
    // active painter.
    p.end();
    auto* l = new QLabel;
    l->setFixedSize(box, box);
    l->setPixmap(picture);
    return l;
}
}  // namespace

ActionPageTabs::ActionPageTabs(QStringList labels, QWidget* parent) : QWidget(parent), labels_(std::move(labels)) {
    setObjectName(QStringLiteral("actionPageTabs"));
    setMinimumHeight(48);
    setCursor(Qt::PointingHandCursor);
    slide_ = new QVariantAnimation(this);
    slide_->setDuration(200);
    slide_->setEasingCurve(QEasingCurve::InOutCubic);
    // at_ holds fractions during a slide, and paintEvent derives both the fill's place and the
    // text colours from it.
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        at_ = v.toDouble();
        update();
    });
}

// Moves the fill without emitting picked, so the state can drive the tabs without a loop. The
// sheet calls it at every state change; the early return keeps an unchanged page from restarting a
// running slide.
void ActionPageTabs::setCurrent(int index) {
    if (index == current_) return;
    current_ = index;
    slide_->stop();
    // Starts from where the fill stands now, not from the last tab. Going back when the fill has
    // reached 0.4 slides from 0.4 to 0 and doesn't jump.
    slide_->setStartValue(at_);
    slide_->setEndValue(double(index));
    slide_->start();
}

void ActionPageTabs::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset keeps the smoothed edge inside the widget.
    const QRectF all = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::paleField);
    p.drawRoundedRect(all, 12, 12);
    // Four pixels stay free on either side. A width of 320 leaves 319 after the inset, so two
    // labels get 155.5 each and the second fill starts at 160. The floor of 1 avoids dividing by
    // zero without labels.
    const double w = (all.width() - 8) / std::max<qsizetype>(1, labels_.size());
    p.setBrush(Theme::brand);
    p.drawRoundedRect(QRectF(all.left() + 4 + at_ * w, all.top() + 4, w, all.height() - 8), 10, 10);
    for (int i = 0; i < labels_.size(); ++i) {
        const QRectF cell(all.left() + 4 + i * w, all.top(), w, all.height());
        // The text turns white as the fill comes under it.
        const double under = std::clamp(1.0 - std::abs(at_ - i), 0.0, 1.0);
        // The colour blends gradually but the weight flips at half cover. With at_ at 0.25 the
        // first label has 0.75 under it and is drawn at 800, the second has 0.25 and stays at 600.
        p.setFont(Theme::font(14, under > 0.5 ? 800 : 600));
        const QColor off = Theme::slateDark, on = Theme::onBrand;
        p.setPen(QColor::fromRgbF(off.redF() + (on.redF() - off.redF()) * under, off.greenF() + (on.greenF() - off.greenF()) * under,
                                  off.blueF() + (on.blueF() - off.blueF()) * under));
        // Measured after setFont, so the wider bold text is the one that gets shortened.
        p.drawText(cell, Qt::AlignCenter, QFontMetrics(p.font()).elidedText(labels_[i], Qt::ElideRight, int(w) - 12));
    }
}

// Only reports the tab; the fill moves once the owner calls setCurrent. A release outside the
// widget, after dragging away, counts for nothing.
void ActionPageTabs::mouseReleaseEvent(QMouseEvent* e) {
    if (labels_.isEmpty() || !rect().contains(e->position().toPoint())) return;
    // The full width is shared evenly, margins included: x of 200 in 320 with two labels gives
    // 1.25, hence tab 1. The clamp keeps the index in the list at the outer edges.
    const int index = std::clamp(int(e->position().x() * labels_.size() / std::max(1, width())), 0, int(labels_.size()) - 1);
    emit picked(index);
}

namespace {
// A fitting sheet sizes itself by its content's size hints, which know nothing of the width a
// wrapped label ends with: at each resize the label asks for the height its lines need there.
class WrapHeight : public QObject {
public:
    // The label is also the parent, so the filter is deleted with it and callers need not keep the
    // pointer.
    explicit WrapHeight(QLabel* label) : QObject(label), label_(label) { label->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == label_ && event->type() == QEvent::Resize) {
            // heightForWidth gives -1 where height doesn't depend on width, which the first test
            // skips. The second ends the cycle: a new minimum height can cause another resize, and
            // nothing more is set once the height has settled.
            const int h = label_->heightForWidth(label_->width());
            if (h > 0 && h != label_->minimumHeight()) label_->setMinimumHeight(h);
        }
        // The event is only watched; the label must still handle its own resize.
        return false;
    }

private:
    QLabel* label_;
};
}  // namespace

// Returns a card without a parent, for the caller's layout to take over. The whole row sits in the
// ink well that receives onTap, while the look and the object name belong to the outer card.
QWidget* categorieActionTile(const QString& icon, const QColor& tint, const QString& title, const QString& subtitle,
                             std::function<void()> onTap, const QString& objectName) {
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(14, 12, 14, 12);
    l->setSpacing(14);
    l->addWidget(tintedIcon(icon, tint, 46));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* t = new QLabel(title);
    t->setWordWrap(true);
    Theme::setText(t, 15, 800, Theme::Tone::ink);
    auto* s = new QLabel(subtitle);
    s->setWordWrap(true);
    Theme::setText(s, 13, 500, Theme::Tone::slate);
    new WrapHeight(t);
    new WrapHeight(s);
    texts->addWidget(t);
    texts->addWidget(s);
    // The stretch gives the texts all spare width, which keeps the chevron at the right edge.
    l->addLayout(texts, 1);
    l->addWidget(Icons::label(QStringLiteral("chevron_right"), Theme::grey, 22));
    auto* card = new QWidget;
    card->setObjectName(objectName.isEmpty() ? QStringLiteral("actionTile") : objectName);
    Theme::setLook(card, "card");
    auto* cl = new QVBoxLayout(card);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(new DebouncedInkWell(row, std::move(onTap), 12));
    return card;
}

// The caller doesn't own the result: the constructor makes it a child of its bottom sheet, and it
// is deleted with that.
CategorieActionsSheet* CategorieActionsSheet::open(CategorieActionsState& state, platform::Clock& clock, QWidget* host) {
    return new CategorieActionsSheet(state, clock, host);
}

CategorieActionsSheet::CategorieActionsSheet(CategorieActionsState& state, platform::Clock& clock, QWidget* host)
    : state_(&state) {
    sheet_ = new BottomSheet(host, 0.85, BottomSheet::Height::FitContent);
    sheet_->setObjectName(QStringLiteral("categorieActionsSheet"));
    setParent(sheet_);
    // Every opening starts on the first page.
    state_->setPage(0);
    auto* content = new QWidget;
    auto* l = new QVBoxLayout(content);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(HeadingKit::sheetHandle());
    l->addWidget(HeadingKit::sheetHeader(QStringLiteral("category"), state_->categorie().nom, T("category_quick_actions"),
                                         [this] { sheet_->close(); }));
    auto* tabsRow = new QWidget;
    auto* tr = new QHBoxLayout(tabsRow);
    tr->setContentsMargins(16, 0, 16, 10);
    tabs_ = new ActionPageTabs({T("category_tab_articles_stock"), T("settings")});
    tr->addWidget(tabs_);
    l->addWidget(tabsRow);
    auto* inner = new QWidget;
    tiles_ = new QVBoxLayout(inner);
    tiles_->setContentsMargins(16, 4, 16, 16);
    tiles_->setSpacing(10);
    auto* scroll = new QScrollArea;
    // Lets the tiles follow the width of the sheet, so long texts wrap to it.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(inner);
    l->addWidget(scroll, 1);
    sheet_->panelLayout()->addWidget(content);
    // Connected after the page reset and once tabs_ and tiles_ exist, so a change can't reach
    // refresh while they are null. The direct call below fills the first page.
    connect(tabs_, &ActionPageTabs::picked, state_.data(), &CategorieActionsState::setPage);
    connect(state_.data(), &CategorieActionsState::changed, this, &CategorieActionsSheet::refresh);
    refresh();
    // The tiles are in place by now, so a sheet that fits its content has something to measure.
    sheet_->open();
    EntranceAnimation::play(clock, content, l, EntranceAnimation::Timing{300, 300, 0.3});
}

// Rebuilds the page from the state at each change instead of patching tiles, so it can be called
// at any time after construction.
void CategorieActionsSheet::refresh() {
    tabs_->setCurrent(state_->page());
    // Without this each change would add another set of tiles below the old ones.
    clearLayout(tiles_);
    for (const CategorieActionsState::Tile& tile : state_->tiles(state_->page())) {
        // Copied because the tile ends with the loop, while the handler runs at a later tap.
        const CategorieActionsState::Action action = tile.action;
        // The handler captures these two and not this, as this object is deleted together with its
        // sheet.
        QPointer<CategorieActionsState> st(state_);
        QPointer<BottomSheet> sheet(sheet_);
        // The Latin-1 bytes are temporaries that last until the whole call is done, long enough
        // for T. Keys must therefore stay within Latin-1. The title key also serves as the tile's
        // object name.
        tiles_->addWidget(categorieActionTile(tile.icon, tile.tint, T(tile.titleKey.toLatin1().constData()),
                                              T(tile.subtitleKey.toLatin1().constData()),
                                              [st, sheet, action] {
                                                  // Closing comes first because the action may open a
                                                  // sheet or dialog of its own. The action still runs
                                                  // if the sheet is already gone.
                                                  if (sheet) sheet->close();
                                                  if (st) st->run(action);
                                              },
                                              tile.titleKey));
    }
    // Takes the spare height, so a short page keeps its tiles at the top.
    tiles_->addStretch(1);
}

namespace CategorieActionSheets {

namespace {
// Opens the common frame of a sub-sheet, with header and notice, and hands back through tiles the
// layout below the notice. The caller adds its tiles there after the sheet is open; the layout
// belongs to the sheet's body.
BottomSheet* subSheet(const QString& icon, const QString& title, const QString& categorie, const QString& information,
                      const QColor& tint, const QString& objectName, QWidget* host, QVBoxLayout** tiles) {
    auto* sheet = new BottomSheet(host, 0.85, BottomSheet::Height::FitContent);
    sheet->setObjectName(objectName);
    QVBoxLayout* l = sheet->panelLayout();
    l->addWidget(HeadingKit::sheetHandle());
    l->addWidget(HeadingKit::sheetHeader(icon, QStringLiteral("Catégorie: ") + categorie, title, [sheet] { sheet->close(); }));
    auto* body = new QWidget;
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(16, 0, 16, 16);
    bl->setSpacing(10);
    auto* info = new QLabel(information);
    info->setObjectName(QStringLiteral("sheetInformation"));
    info->setWordWrap(true);
    Theme::setLook(info, "notice");
    info->setProperty("tone", QStringLiteral("brand"));
    Theme::setText(info, 13, 600, Theme::Tone::brandDark);
    Q_UNUSED(tint);
    bl->addWidget(info);
    l->addWidget(body);
    *tiles = bl;
    sheet->open();
    return sheet;
}

// Runs a task of the state once the sub-sheet is closed.
void closeThen(QPointer<BottomSheet> sheet, QPointer<CategorieActionsState> state,
               std::function<QCoro::Task<void>(CategorieActionsState&)> work) {
    if (sheet) sheet->close();
    if (!state) return;
    // The pointers go in as parameters, not captures: a coroutine copies its parameters into its
    // frame, while captures would vanish with this temporary lambda at the first suspension. The
    // frame also keeps the work's own captures alive until it is done.
    runInBackground([](QPointer<CategorieActionsState> st, std::function<QCoro::Task<void>(CategorieActionsState&)> w)
                        -> QCoro::Task<void> {
        if (st) co_await w(*st);
    }(state, std::move(work)),
                    [state](std::exception_ptr e) {
                        // Checked again, since the failure may arrive long after the sheet closed.
                        if (state) emit state->toast(false, CatalogueFeedback::failureText(e), S::errorTitle);
                    });
}
}  // namespace

// Offers three ways to apply one switch: on for all products, off for all, or on chosen ones.
BottomSheet* switchSheet(CategorieActionsState& state, CategorieSwitch which, QWidget* host) {
    const CategorieSwitchTexts& t = S::texts(which);
    QVBoxLayout* tiles = nullptr;
    BottomSheet* sheet = subSheet(t.icon, t.sheetTitle, state.categorie().nom, S::information(which, state.shop()), Theme::brand,
                                  QStringLiteral("categorieSwitchSheet"), host, &tiles);
    QPointer<BottomSheet> guard(sheet);
    QPointer<CategorieActionsState> st(&state);
    // Makes a tap handler for one value, so both tiles share the same path: writeAll(true) gives
    // the enabling one, writeAll(false) the disabling one.
    const auto writeAll = [guard, st, which](bool value) {
        return [guard, st, which, value] {
            // A plain function that returns the task, not a coroutine, so its captures are read
            // before it ends.
            closeThen(guard, st, [which, value](CategorieActionsState& s) { return s.switchAll(which, value); });
        };
    };
    tiles->addWidget(categorieActionTile(QStringLiteral("check_circle"), Theme::successGreen, t.enableTitle, t.enableDescription,
                                         writeAll(true), QStringLiteral("enableAll")));
    tiles->addWidget(categorieActionTile(QStringLiteral("remove"), Theme::errorRed, t.disableTitle, t.disableDescription,
                                         writeAll(false), QStringLiteral("disableAll")));
    tiles->addWidget(categorieActionTile(QStringLiteral("check_box"), Theme::brand, QStringLiteral("Sélectionner des articles"),
                                         QStringLiteral("Choisir spécifiquement les articles à modifier"),
                                         [guard, st, which] {
                                             // Writes nothing itself; the state goes on with the
                                             // selection for the same switch.
                                             closeThen(guard, st, [which](CategorieActionsState& s) { return s.openSelection(which); });
                                         },
                                         QStringLiteral("selectProducts")));
    return sheet;
}

// Both tiles call openBarcodes after closing the sheet, and its flag tells them apart: false for
// scanning, true for managing existing codes.
BottomSheet* barcodeSheet(CategorieActionsState& state, QWidget* host) {
    QVBoxLayout* tiles = nullptr;
    BottomSheet* sheet = subSheet(QStringLiteral("qr_code"), QStringLiteral("Gestion des codes-barres"), state.categorie().nom,
                                  QStringLiteral("Les codes-barres permettent d'identifier rapidement les articles lors des ventes"),
                                  Theme::brand, QStringLiteral("categorieBarcodeSheet"), host, &tiles);
    QPointer<BottomSheet> guard(sheet);
    QPointer<CategorieActionsState> st(&state);
    tiles->addWidget(categorieActionTile(QStringLiteral("qr_code_scanner"), QColor(0x21, 0x96, 0xF3),
                                         QStringLiteral("Scanner des codes-barres"),
                                         QStringLiteral("Scanner et assigner des codes-barres aux articles"),
                                         [guard, st] {
                                             closeThen(guard, st, [](CategorieActionsState& s) { return s.openBarcodes(false); });
                                         },
                                         QStringLiteral("scanBarcodes")));
    tiles->addWidget(categorieActionTile(QStringLiteral("edit"), QColor(0xFF, 0x98, 0x00),
                                         QStringLiteral("Gérer les codes-barres existants"),
                                         QStringLiteral("Voir et modifier les codes-barres des articles"),
                                         [guard, st] {
                                             closeThen(guard, st, [](CategorieActionsState& s) { return s.openBarcodes(true); });
                                         },
                                         QStringLiteral("manageBarcodes")));
    return sheet;
}

}  // namespace CategorieActionSheets
