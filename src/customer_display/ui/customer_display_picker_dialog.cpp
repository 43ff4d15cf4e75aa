/*
 * Shows a modal list of screens and hands back the one the user confirms.
 * pickCustomerDisplayTarget() opens the dialog and waits for its closing value. Meanwhile a tap on
 * a tile runs select(), which stores the screen's id and repaints the tiles, and confirm() closes
 * with that id in a QVariant. targetOf() then looks the id up in the same list to get the whole
 * target back. The id is the one link between tile, selection and result, so two screens sharing
 * an id would both look selected and the first would be returned.
 */
#include "customer_display/ui/customer_display_picker_dialog.h"

#include "customer_display/customer_display_picker_model.h"
#include "foundation/app_translations.h"
#include "ui/clear_scroll.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace Model = CustomerDisplayPickerModel;

namespace {

// One screen: its icon, name and size; a thicker green border, a pale green fill, a green icon
// and a check when selected.
class ScreenTile : public QWidget {
public:
    ScreenTile(const CustomerDisplayTarget& target, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), target_(target), onTap_(std::move(onTap)) {
        setObjectName(QStringLiteral("screenTile"));
        // select() and tile() match tiles by this property, as they hold them as plain QWidget
        // pointers.
        setProperty("screenId", target.id);
        setCursor(Qt::PointingHandCursor);
        title_ = Model::title(target);
        subtitle_ = Model::subtitle(target);
        setMinimumHeight(subtitle_.isEmpty() ? 56 : 66);
    }
    void setSelected(bool on) {
        selected_ = on;
        update();
    }
    const QString& title() const { return title_; }
    const QString& subtitle() const { return subtitle_; }

protected:
    // Accepting the press makes this tile receive the release as well; QWidget's default would
    // ignore it and pass it on to the parent.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    // The tap counts on release and only inside the tile, so dragging off before letting go
    // cancels it.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (rect().contains(e->position().toPoint()) && onTap_) onTap_();
    }
    void paintEvent(QPaintEvent*) override {
        const auto& t = Theme::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal pen = selected_ ? 1.6 : 1.0;
        // The stroke is centred on the outline, so the box shrinks by half the pen on each side to
        // keep it from being clipped: 0.8 px when selected, 0.5 px otherwise.
        const QRectF box = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
        p.setPen(QPen(selected_ ? Theme::brand : Theme::border, pen));
        p.setBrush(selected_ ? Theme::alpha(Theme::brand, 0.08) : Theme::surface);
        p.drawRoundedRect(box, t.radii.large, t.radii.large);
        const int pad = t.spacing.l;
        QFont icon(Theme::iconFamily());
        icon.setPixelSize(26);
        p.setFont(icon);
        p.setPen(selected_ ? Theme::brand : Theme::slate);
        const QRect iconBox(pad, 0, 30, height());
        p.drawText(iconBox, Qt::AlignCenter, Icons::glyph(target_.isPrimary ? QStringLiteral("laptop") : QStringLiteral("desktop_windows")));
        // Right limit of the text. The check mark, when drawn, moves it left by its own 26 px and
        // a gap, so a long title is elided before reaching it.
        int right = width() - pad;
        if (selected_) {
            p.setPen(Theme::brand);
            p.drawText(QRect(right - 26, 0, 26, height()), Qt::AlignCenter, Icons::glyph(QStringLiteral("check_circle")));
            right -= 26 + t.spacing.m;
        }
        const int left = iconBox.right() + t.spacing.l;
        const QFont titleFont = Theme::font(t.type.control, 700);
        const QFont subFont = Theme::font(t.type.small, 500);
        const int titleH = QFontMetrics(titleFont).height();
        // The 2 px gap between the lines is counted here so that the pair is centred as one block.
        // With a height of 66, a title of 20 and a subtitle font of 16, subH is 18, top is 14 and
        // the subtitle starts at 36. Without a subtitle the title is centred alone.
        const int subH = subtitle_.isEmpty() ? 0 : QFontMetrics(subFont).height() + 2;
        const int top = (height() - titleH - subH) / 2;
        p.setFont(titleFont);
        p.setPen(Theme::darkText);
        p.drawText(QRect(left, top, right - left, titleH), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(titleFont).elidedText(title_, Qt::ElideRight, right - left));
        if (!subtitle_.isEmpty()) {
            p.setFont(subFont);
            p.setPen(Theme::slate);
            p.drawText(QRect(left, top + titleH + 2, right - left, subH), Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetrics(subFont).elidedText(subtitle_, Qt::ElideRight, right - left));
        }
    }

private:
    CustomerDisplayTarget target_;
    std::function<void()> onTap_;
    QString title_;
    QString subtitle_;
    bool selected_ = false;
};

}  // namespace

// The list is moved into targets_, so everything below must read the member and not the emptied
// parameter.
CustomerDisplayPickerDialog::CustomerDisplayPickerDialog(CustomerDisplayTargets targets, QWidget* host)
    : ModalOverlay(host), targets_(std::move(targets)) {
    setObjectName(QStringLiteral("customerDisplayPicker"));
    const auto& t = Theme::tokens();
    card_ = new QWidget(this);
    auto* l = new QVBoxLayout(card_);
    l->setContentsMargins(t.spacing.x4, t.spacing.x4, t.spacing.x4, t.spacing.l);
    l->setSpacing(t.spacing.m);
    auto* title = new QLabel(AppTranslations::tr(QStringLiteral("customer_display_pick_title")), card_);
    title->setObjectName(QStringLiteral("pickTitle"));
    title->setWordWrap(true);
    Theme::setText(title, t.type.title, 800, Theme::Tone::ink);
    auto* help = new QLabel(AppTranslations::tr(QStringLiteral("customer_display_pick_help")), card_);
    help->setObjectName(QStringLiteral("pickHelp"));
    help->setWordWrap(true);
    Theme::setText(help, t.type.body, 500, Theme::Tone::slate);
    l->addWidget(title);
    l->addWidget(help);

    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    for (const CustomerDisplayTarget& target : targets_) {
        // The callback keeps its own copy of the id, as it is called long after this loop has
        // ended.
        const QString id = target.id;
        auto* tile = new ScreenTile(target, [this, id] { select(id); }, list);
        tiles_ << tile;
        rows->addWidget(tile);
    }
    auto* scroll = new QScrollArea(card_);
    scroll->setObjectName(QStringLiteral("pickList"));
    scroll->setFrameShape(QFrame::NoFrame);
    showPageThrough(scroll);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of list, which was created without a parent.
    scroll->setWidget(list);
    scroll->setMaximumHeight(kMaxListHeight);
    // The list is as tall as its tiles up to kMaxListHeight, then scrolls. Three tiles of 66 with
    // gaps of 8 need 214 and show in full; five need 362 and are held to 320.
    scroll->setMinimumHeight(qMin(kMaxListHeight, list->sizeHint().height()));
    l->addSpacing(t.spacing.xs);
    l->addWidget(scroll);

    auto* actions = new QHBoxLayout;
    auto* cancel = new QPushButton(AppTranslations::tr(QStringLiteral("cancel")), card_);
    cancel->setObjectName(QStringLiteral("pickCancel"));
    Theme::setLook(cancel, "text");
    Theme::setTone(cancel, Theme::Tone::slate);
    show_ = new QPushButton(AppTranslations::tr(QStringLiteral("customer_display_show_on_screen")), card_);
    show_->setObjectName(QStringLiteral("pickShow"));
    Theme::setLook(show_, "primary");
    actions->addWidget(cancel);
    actions->addStretch(1);
    actions->addWidget(show_);
    l->addSpacing(t.spacing.xs);
    l->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, [this] { close(); });
    connect(show_, &QPushButton::clicked, this, [this] { confirm(); });
    // Runs last because select() marks the tiles already in tiles_; a tile added later would not
    // show the selection.
    select(Model::preselectedId(targets_));
}

// Every tile is set again, which also clears the earlier selection. An id that matches no tile is
// still stored, but leaves all tiles unselected. The cast holds because only the constructor fills
// tiles_, and only with ScreenTile objects.
void CustomerDisplayPickerDialog::select(const QString& id) {
    selected_ = id;
    for (QWidget* w : tiles_) static_cast<ScreenTile*>(w)->setSelected(w->property("screenId").toString() == id);
}

void CustomerDisplayPickerDialog::confirm() {
    // When the model finds no target for the stored id, the dialog closes with an invalid
    // QVariant, which targetOf() reads as no choice.
    const auto target = Model::chosen(targets_, selected_);
    close(target ? QVariant(target->id) : QVariant());
}

QWidget* CustomerDisplayPickerDialog::tile(const QString& id) const {
    for (QWidget* w : tiles_)
        if (w->property("screenId").toString() == id) return w;
    return nullptr;
}

// An invalid value means nothing was chosen. An id missing from the list also gives none, so the
// caller has a single empty case to handle.
std::optional<CustomerDisplayTarget> CustomerDisplayPickerDialog::targetOf(const QVariant& result,
                                                                          const CustomerDisplayTargets& targets) {
    if (!result.isValid()) return std::nullopt;
    const QString id = result.toString();
    for (const CustomerDisplayTarget& t : targets)
        if (t.id == id) return t;
    return std::nullopt;
}

void CustomerDisplayPickerDialog::layoutContent() { centreCard(card_, kMaxWidth); }

bool CustomerDisplayPickerDialog::onScrim(const QPoint& pos) const { return !card_->geometry().contains(pos); }

// The base class paints first so that the card lies on top of what it draws.
void CustomerDisplayPickerDialog::paintEvent(QPaintEvent* e) {
    ModalOverlay::paintEvent(e);
    paintCard(card_);
}

// The list is taken by value so that it stays in the coroutine while the dialog is open. The
// dialog gets a copy, because targetOf() needs the list again after the wait. host is used only
// before the wait, so it need not outlive it here.
QCoro::Task<std::optional<CustomerDisplayTarget>> pickCustomerDisplayTarget(CustomerDisplayTargets targets,
                                                                            QWidget* host) {
    if (targets.empty()) co_return std::nullopt;
    auto* dialog = new CustomerDisplayPickerDialog(targets, host);
    dialog->open();
    const QVariant result = co_await dialog->result();
    co_return CustomerDisplayPickerDialog::targetOf(result, targets);
}
