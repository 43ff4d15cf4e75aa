/*
 * Lets the user choose a payslip layout from a grid of miniatures, look at a sample PDF and save
 * the choice. The state object holds the choice and the loading, saving and previewing flags, and
 * its changed signal drives refresh(), which copies them into the widgets. build() makes the
 * content for one of three situations: loading, no company, or the full picker. It runs in the
 * constructor and once more when loading ends. Saving and previewing run as coroutines that check
 * whether the page still exists before using it after a wait.
 */
#include "hr/ui/bulletin_template_picker_page.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "hr/bulletin_template_picker_state.h"
#include "hr/bulletin_templates.h"
#include "hr/ui/bulletin_template_preview.h"
#include "pdf/file_handle_api.h"
#include "pdf/ui/pdf_preview_view.h"
#include "ui/bottom_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "ui/icons.h"
#include "ui/list_page_views.h"
#include "ui/make_form.h"
#include "ui/module_page_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString btppTr(const QString& key) { return AppTranslations::tr(key); }

// A tile is its A4 miniature (width to height 1 : √2) within its margins, and the name's row.
constexpr double kBtppPageRatio = 0.7071;
// Must equal the left and right margins of 6 set in the tile's layout, and likewise the top and
// bottom ones.
constexpr int kBtppTileMargins = 12;
// The spacing of 6 between miniature and label, plus 18 for the label's row.
constexpr int kBtppLabelRow = 6 + 18;
// Takes the margins off the width, scales the rest to the page's height, then adds margins and
// label row back. A width of 152 leaves 140, which gives 197 after truncation, and 197 + 12 + 24 =
// 233.
int btppTileHeight(int width) { return int((width - kBtppTileMargins) / kBtppPageRatio) + kBtppTileMargins + kBtppLabelRow; }
constexpr int kBtppGap = 10;

// One layout of the grid: its miniature over its name, framed green when chosen.
class BtppTile : public QWidget {
public:
    // Only the layout's id is kept for later comparison. The tap callback is passed in, so the
    // tile knows nothing of the state and does not mark itself as chosen.
    BtppTile(const BulletinTemplateDefinition& layout, std::function<void()> onTap) : id_(layout.id), onTap_(std::move(onTap)) {
        setObjectName(QStringLiteral("bulletinTemplateTile%1").arg(layout.id));
        setCursor(Qt::PointingHandCursor);
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(6, 6, 6, 6);
        v->setSpacing(6);
        v->addWidget(new BulletinTemplatePreview(layout, true, this), 1);
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        label_ = new QLabel(layout.label(), this);
        label_->setObjectName(QStringLiteral("bulletinTemplateTileLabel"));
        Theme::setText(label_, 12, 600, Theme::Tone::ink);
        row->addWidget(label_, 1);
        check_ = Icons::label(QStringLiteral("check_circle"), Theme::brand, 16, this);
        check_->setObjectName(QStringLiteral("bulletinTemplateTileCheck"));
        row->addWidget(check_);
        v->addLayout(row);
        setSelected(false);
    }
    int id() const { return id_; }
    void setSelected(bool on) {
        selected_ = on;
        check_->setVisible(on);
        update();
    }
    bool selected() const { return selected_; }
    // Uses the same formula as layTiles(), so a layout that asks for the height gets the value
    // that is fixed there.
    int heightForWidth(int w) const override { return btppTileHeight(w); }
    bool hasHeightForWidth() const override { return true; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(selected_ ? Theme::brand : Theme::border, selected_ ? 2 : 1));
        p.setBrush(Theme::surface);
        // The inset of 1 pixel keeps the 2 pixel frame inside the widget, since a pen draws half
        // its width on each side of the path.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Other mouse buttons and an empty callback are ignored.
        if (e->button() == Qt::LeftButton && onTap_) onTap_();
    }

private:
    int id_;
    std::function<void()> onTap_;
    QLabel* label_;
    QLabel* check_;
    bool selected_ = false;
};
}  // namespace

BulletinTemplatePickerPage::BulletinTemplatePickerPage(HrUiSources sources, const BulletinTemplatePickerScreen::Args& args,
                                                       Navigator& nav, Answer answer, QWidget* parent)
    : ModuleSheetPage(nav, QStringLiteral("bulletinTemplatePicker"), QStringLiteral("layers"),
                  btppTr(QStringLiteral("bulletin_templates")), btppTr(QStringLiteral("bulletin_templates_subtitle")), parent),
      sources_(sources),
      state_(std::make_unique<BulletinTemplatePickerState>(sources.hr, sources.http, args.shop)),
      answer_(std::move(answer)) {
    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("bulletinTemplateScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body()->addWidget(scroll_, 1);
    build();
    // Connected before the load starts, so that a change reported during loading reaches
    // refresh(), which replaces the spinner.
    connect(state_.get(), &BulletinTemplatePickerState::changed, this, &BulletinTemplatePickerPage::refresh);
    if (state_->loading()) {
        QPointer<BulletinTemplatePickerPage> self(this);
        runInBackground([](QPointer<BulletinTemplatePickerPage> page) -> QCoro::Task<void> {
            // From here load() runs in the background and its result is not read: the page learns
            // of it through the changed signal.
            if (!page) co_return;
            auto loading = page->state_->load();
            co_await loading;
        }(self));
    }
}

// Placed where the state type is complete, as the unique_ptr member requires.
BulletinTemplatePickerPage::~BulletinTemplatePickerPage() = default;

void BulletinTemplatePickerPage::build() {
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("bulletinTemplateContent"));
    auto* v = new QVBoxLayout(content_);
    v->setContentsMargins(16, 8, 16, 16);
    v->setSpacing(12);
    // These pointers refer to widgets of the previous content, which the scroll area deletes when
    // it is given a new widget. Clearing them also tells refresh() and layTiles() that the
    // picker's parts do not exist yet.
    panelMiniature_ = nullptr;
    panelLabel_ = panelDescription_ = nullptr;
    previewButton_ = saveButton_ = nullptr;
    grid_ = nullptr;
    tiles_.clear();
    // Zero matches no real column count, so the next layTiles() is forced to place the new tiles
    // in the grid.
    columns_ = 0;
    // Remembers which kind of content was built, so refresh() can tell when the spinner is out of
    // date.
    builtLoading_ = state_->loading();
    if (builtLoading_) {
        auto* wait = new Spinner(32, 3, Theme::brand, content_);
        wait->setObjectName(QStringLiteral("bulletinTemplateLoading"));
        v->addStretch(1);
        v->addWidget(wait, 0, Qt::AlignCenter);
        v->addStretch(1);
        scroll_->setWidget(content_);
        return;
    }
    // Without a company there is no panel, grid or save button. The pointers cleared above stay
    // null, and later refreshes and resizes pass over them.
    if (!state_->hasEntreprise()) {
        QWidget* empty = ModulePageUi::emptyState(QStringLiteral("apartment"), btppTr(QStringLiteral("rh_no_entreprise_warning")));
        empty->setObjectName(QStringLiteral("bulletinTemplateNoCompany"));
        v->addWidget(empty, 1);
        scroll_->setWidget(content_);
        return;
    }
    const BulletinTemplateDefinition& chosen = state_->selectedTemplate();
    auto* card = new Card;
    card->setObjectName(QStringLiteral("bulletinTemplatePanel"));
    auto* cv = new QVBoxLayout(card);
    // The card's shadow is painted within its own margins, so the padding is added to them rather
    // than set in their place.
    cv->setContentsMargins(Card::shadowMargins() + QMargins(14, 12, 14, 12));
    cv->setSpacing(8);
    auto* top = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* caption = new QLabel(btppTr(QStringLiteral("preview")), card);
    Theme::setText(caption, 12, 500, Theme::Tone::slate);
    texts->addWidget(caption);
    panelLabel_ = new QLabel(chosen.label(), card);
    panelLabel_->setObjectName(QStringLiteral("bulletinTemplateChosen"));
    Theme::setText(panelLabel_, 16, 700, Theme::Tone::ink);
    texts->addWidget(panelLabel_);
    top->addLayout(texts, 1);
    previewButton_ = new QPushButton(Icons::icon(QStringLiteral("picture_as_pdf"), Theme::brand, 18),
                                     btppTr(QStringLiteral("bulletin_preview_pdf")), card);
    previewButton_->setObjectName(QStringLiteral("bulletinTemplatePreviewPdf"));
    previewButton_->setFlat(true);
    previewButton_->setCursor(Qt::PointingHandCursor);
    Theme::setLook(previewButton_, "textButton");
    connect(previewButton_, &QPushButton::clicked, this, &BulletinTemplatePickerPage::previewPdf);
    top->addWidget(previewButton_, 0, Qt::AlignTop);
    cv->addLayout(top);
    // The same preview class as in the tiles, with its second argument false here and true there.
    // refresh() later swaps the layout in this one widget instead of creating another.
    panelMiniature_ = new BulletinTemplatePreview(chosen, false, card);
    panelMiniature_->setFixedHeight(200);
    cv->addWidget(panelMiniature_);
    panelDescription_ = new QLabel(chosen.description(), card);
    panelDescription_->setObjectName(QStringLiteral("bulletinTemplateDescription"));
    panelDescription_->setWordWrap(true);
    Theme::setText(panelDescription_, 13, 500, Theme::Tone::slate);
    cv->addWidget(panelDescription_);
    v->addWidget(card);

    auto* heading = new QLabel(btppTr(QStringLiteral("choose_template")), content_);
    heading->setObjectName(QStringLiteral("bulletinTemplateHeading"));
    Theme::setText(heading, 15, 700, Theme::Tone::ink);
    v->addWidget(heading);
    auto* gridHost = new QWidget(content_);
    gridHost->setObjectName(QStringLiteral("bulletinTemplateGrid"));
    grid_ = new QGridLayout(gridHost);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(kBtppGap);
    BulletinTemplatePickerState* st = state_.get();
    for (const BulletinTemplateDefinition& layout : BulletinTemplates::all()) {
        const int id = layout.id;
        // The id is captured by value, and the tap goes to the state alone. The frame and tick
        // move when refresh() runs, so the tiles and the panel follow the same choice.
        auto* tile = new BtppTile(layout, [st, id] { st->select(id); });
        // The tile is created without a parent; this gives it to the grid's host, which deletes it
        // together with the content.
        tile->setParent(gridHost);
        tiles_ << tile;
    }
    v->addWidget(gridHost);
    layTiles();
    // Without permission to save, saveButton_ stays null, which is why refresh() tests it before
    // setting its text.
    if (state_->canSave()) {
        saveButton_ = new QPushButton(btppTr(QStringLiteral("save")), content_);
        saveButton_->setObjectName(QStringLiteral("bulletinTemplateSave"));
        saveButton_->setMinimumHeight(46);
        saveButton_->setCursor(Qt::PointingHandCursor);
        Theme::setLook(saveButton_, "primary");
        connect(saveButton_, &QPushButton::clicked, this, &BulletinTemplatePickerPage::save);
        v->addWidget(saveButton_);
    }
    v->addStretch(1);
    scroll_->setWidget(content_);
    // Marks the chosen tile and sets the button states on the new widgets. builtLoading_ is false
    // by now, so this call cannot lead back into build().
    refresh();
}

// Fits the tiles to the present width. It runs after a build and on each resize, and returns at
// once while there is no grid.
void BulletinTemplatePickerPage::layTiles() {
    if (!grid_) return;
    const int cols = BulletinTemplatePickerState::columnsFor(window()->width());
    // 32 is the content's left and right margins of 16. The page width is capped at the panel's
    // maximum, and the result never falls below 120, so a page that has no real size yet still
    // gives usable tiles.
    const int inner = std::max(120, std::min(width(), BottomSheet::maxPanelWidth) - 32);
    // An inner width of 368 with two columns gives (368 - 10) / 2 = 179 per tile, and so a tile
    // height of 272.
    const int tileWidth = (inner - (cols - 1) * kBtppGap) / cols;
    // Tiles are placed again only when the column count changes; an ordinary resize just adjusts
    // their heights.
    if (cols != columns_) {
        columns_ = cols;
        // removeWidget() takes a tile out of the layout without deleting it, so the same tiles can
        // be added again in new cells.
        for (QWidget* t : tiles_) grid_->removeWidget(t);
        // Fills the grid row by row: with three columns, index 4 lands in row 1, column 1.
        for (int i = 0; i < tiles_.size(); ++i) grid_->addWidget(tiles_[i], i / cols, i % cols);
        // Columns no longer in use go back to a stretch of 0, or they would keep taking a share of
        // the width. The loop covers up to three columns, so a larger count from columnsFor()
        // would need it extended.
        for (int c = 0; c < 3; ++c) grid_->setColumnStretch(c, c < cols ? 1 : 0);
    }
    // Done even when the columns stay the same, since the tile width, and with it the height,
    // follows the page.
    for (QWidget* t : tiles_) t->setFixedHeight(btppTileHeight(tileWidth));
}

void BulletinTemplatePickerPage::refresh() {
    // The content is built once the company's layout is known; a tap only moves the choice.
    if (builtLoading_ && !state_->loading()) {
        // build() ends with its own refresh where there is a picker to update, so nothing more is
        // needed here.
        build();
        return;
    }
    // Null while the spinner or the no-company message is shown; there is nothing to update then.
    if (!panelLabel_) return;
    const BulletinTemplateDefinition& chosen = state_->selectedTemplate();
    panelLabel_->setText(chosen.label());
    panelDescription_->setText(chosen.description());
    panelMiniature_->setLayoutDefinition(chosen);
    for (QWidget* t : tiles_) {
        // The cast is valid because build() puts nothing but BtppTile objects into tiles_. The
        // class has no Q_OBJECT, so qobject_cast is not available for it.
        auto* tile = static_cast<BtppTile*>(t);
        tile->setSelected(tile->id() == chosen.id);
    }
    // The button is off while a sample is being built, and the hourglass icon shows why.
    previewButton_->setEnabled(!state_->previewing());
    previewButton_->setIcon(Icons::icon(state_->previewing() ? QStringLiteral("hourglass_empty") : QStringLiteral("picture_as_pdf"),
                                        Theme::brand, 18));
    if (saveButton_) saveButton_->setText(btppTr(state_->saving() ? QStringLiteral("saving") : QStringLiteral("save")));
}

// Saves the chosen layout, then answers its id and leaves the page. A call made while a save is
// running is dropped.
void BulletinTemplatePickerPage::save() {
    if (state_->saving()) return;
    QPointer<BulletinTemplatePickerPage> self(this);
    runInBackground([](QPointer<BulletinTemplatePickerPage> page) -> QCoro::Task<void> {
        // The reference is taken while the page is known to exist, since the toasts below are
        // shown even if it closes during the wait.
        ToastCenter& toasts = page->sources_.toasts;
        auto saving = page->state_->save();
        const BulletinTemplatePickerState::Outcome out = co_await saving;
        using Kind = BulletinTemplatePickerState::Outcome::Kind;
        if (out.kind == Kind::ignored) co_return;
        // After a failure the page stays open with the choice intact, so the user can try again.
        if (out.kind == Kind::failed) {
            MakeForm::errorMessage(toasts, out.message, out.title);
            co_return;
        }
        if (page) {
            // The answer is a string, so the number is converted: layout 3 is answered as "3". It
            // is delivered before back() takes the page off the stack.
            const QString id = QString::number(page->state_->selectedId());
            if (page->answer_) page->answer_(id);
            page->nav().back();
        }
        MakeForm::successMessage(toasts, out.message, out.title);
    }(self));
}

// Builds a sample PDF of the chosen layout and shows it in a sheet over the page. It does nothing
// without a company or while another sample is being built.
void BulletinTemplatePickerPage::previewPdf() {
    if (state_->previewing() || !state_->hasEntreprise()) return;
    QPointer<BulletinTemplatePickerPage> self(this);
    runInBackground([](QPointer<BulletinTemplatePickerPage> page) -> QCoro::Task<void> {
        ToastCenter& toasts = page->sources_.toasts;
        MakeForm::waitWidget(true);
        auto building = page->state_->preview();
        BulletinTemplatePickerState::Preview out = co_await building;
        // The wait dialog is closed before the outcome is examined, so the ignored, failed and
        // closed-page exits below do not leave it on screen.
        MakeForm::waitWidget(false);
        if (out.ignored) co_return;
        if (!out.built()) {
            MakeForm::errorMessage(toasts, out.error, btppTr(QStringLiteral("error")));
            co_return;
        }
        // The sheet needs the page as its parent, so a page closed in the meantime means no
        // preview.
        if (!page) co_return;
        auto* sheet = new BottomSheet(page, 0.92, BottomSheet::Height::Exact);
        sheet->setObjectName(QStringLiteral("bulletinTemplatePdfSheet"));
        QVBoxLayout* l = sheet->panelLayout();
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        auto* head = new QHBoxLayout;
        head->setContentsMargins(0, 0, 12, 0);
        // The title comes from the layout that was actually built, as the user may have tapped
        // another tile during the wait.
        head->addWidget(CheckoutUiTheme::sheetHeader(QStringLiteral("picture_as_pdf"), BulletinTemplates::byId(out.layoutId).label()), 1);
        auto* close = new QToolButton;
        close->setObjectName(QStringLiteral("sheetClose"));
        close->setAutoRaise(true);
        close->setIcon(Icons::icon(QStringLiteral("close"), Theme::closeGrey, 22));
        QObject::connect(close, &QToolButton::clicked, sheet, [sheet] { sheet->close(); });
        head->addWidget(close);
        l->addLayout(head);
        const QString name = out.fileName;
        const pdf::Document document = out.document;
        // Name and document are captured by value because the print action is used after this
        // coroutine has finished and its frame is gone.
        const auto printIt = [name, document] {
            runInBackground(FileHandleApi::printDocument(name, document, false), logBackgroundFailure(QStringLiteral("payslip sample print")));
        };
        PdfPreviewView::Actions tools{printIt, Icons::icon(QStringLiteral("print"), Theme::slateDark, 22),
                                      Icons::icon(QStringLiteral("file_upload"), Theme::slateDark, 22), btppTr(QStringLiteral("print")),
                                      btppTr(QStringLiteral("share"))};
        auto* view = new PdfPreviewView(out.bytes, name, tools);
        view->setObjectName(QStringLiteral("bulletinTemplatePdf"));
        l->addWidget(view, 1);
        page->previewSheet_ = sheet;
        sheet->open();
    }(self));
}

void BulletinTemplatePickerPage::resizeEvent(QResizeEvent* event) {
    ModuleSheetPage::resizeEvent(event);
    // The column count depends on the window's width and the tile height on the page's, so both
    // are worked out again after the base class has handled the resize.
    layTiles();
}

void registerBulletinTemplatePickerScreen(HrUiSources sources) {
    ScreenPages<BulletinTemplatePickerScreen>::add([sources](const BulletinTemplatePickerScreen::Args& args, Navigator& nav,
                                                             ScreenPages<BulletinTemplatePickerScreen>::Answer answer) -> QWidget* {
        // Opening the page checks no right here; canSave() decides whether it offers a save
        // button. The wrapper lambda turns the screen's answer into the page's own callback type.
        return new BulletinTemplatePickerPage(sources, args, nav, [answer](QString id) { answer(std::move(id)); });
    });
}
