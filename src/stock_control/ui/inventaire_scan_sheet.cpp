/*
 * Builds the scan sheet's widgets around a state object that holds the count, and keeps the two in
 * step. Clicks, typed text and scanned codes go to the state as calls; its signals come back to
 * refresh, rebuildLines and syncDialog, which read it anew and set the widgets, so no handler here
 * changes what is shown by itself. Questions to the user work the same way: the state names the
 * dialog it wants and syncDialog opens, keeps or closes one. The static open wraps the view in a
 * bottom sheet and turns its two closing signals into a saved or not saved result.
 */
#include "stock_control/ui/inventaire_scan_sheet.h"

#include "catalogue/ui/barcode_wedge_filter.h"
#include "foundation/app_translations.h"
#include "stock_control/inventaire_new_product_state.h"
#include "stock_control/inventaire_scan_line_model.h"
#include "stock_control/inventaire_scan_sheet_state.h"
#include "stock_control/ui/inventaire_scan_dialogs.h"
#include "ui/bottom_sheet.h"
#include "ui/chip.h"
#include "ui/field_box.h"
#include "ui/form_dialog.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/list_page_views.h"
#include "ui/make_form.h"
#include "ui/primary_button.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
using ScanSheetDialog = InventaireScanSheetState::Dialog;
// Windows narrower than this give the sheet a larger share of their height.
constexpr int kScanSheetNarrow = 700;

QLabel* scanSheetLabel(const QString& text, const HeadingKit::TextStyle& style, QWidget* parent = nullptr, const QString& name = {}) {
    auto* l = HeadingKit::label(text, style, parent);
    // Labels here can show scanned codes and the state's messages; as plain text, a "<" in them is
    // shown and not read as markup.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (!name.isEmpty()) l->setObjectName(name);
    return l;
}

QToolButton* scanSheetIcon(const QString& icon, const QString& tip, const QString& name, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(Icons::icon(icon, Theme::darkText, 22));
    b->setIconSize(QSize(22, 22));
    b->setToolTip(tip);
    b->setCursor(Qt::PointingHandCursor);
    Theme::setLook(b, "roundIcon");
    return b;
}

QPushButton* scanSheetButton(const QString& text, const QString& name, const char* look, QWidget* parent = nullptr) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    Theme::setLook(b, look);
    return b;
}

}  // namespace

// The widgets are built before the state's signals are connected, because refresh touches nearly
// all of them without a null check.
InventaireScanSheet::InventaireScanSheet(StockControlSources sources, ToastCenter& toasts, BarcodeWedgeFilter* scanner, Boutique shop,
                                         QWidget* parent, std::optional<LedgerCommitter> committer)
    : QWidget(parent), state_(new InventaireScanSheetState(sources, std::move(shop), std::move(committer), this)), toasts_(toasts),
      scanner_(scanner) {
    setObjectName(QStringLiteral("inventaireScanSheet"));
    const Theme::Spacing& sp = Theme::tokens().spacing;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(sp.x4, sp.m, sp.x4, sp.x4);
    outer->setSpacing(sp.l);
    buildHeader(outer);
    buildLocation(outer);
    // This build has no camera: the reader's hint stands in its place.
    outer->addWidget(scanSheetLabel(T("inventory_scan_hid_hint"), HeadingKit::body(Theme::grey, Theme::tokens().type.small), this,
                                    QStringLiteral("scanHidHint")));

    // Stands only while the state holds a code waiting to be attached; refresh shows it and writes
    // the code into its text.
    attachBanner_ = new QWidget(this);
    attachBanner_->setObjectName(QStringLiteral("attachBanner"));
    auto* ab = new QHBoxLayout(attachBanner_);
    ab->setContentsMargins(0, 0, 0, 0);
    ab->setSpacing(sp.m);
    attachText_ = scanSheetLabel(QString(), HeadingKit::body(Theme::orange, Theme::tokens().type.body, 600), attachBanner_,
                                 QStringLiteral("attachText"));
    Theme::setLook(attachText_, "notice");
    attachText_->setMargin(sp.m);
    Theme::setTone(attachText_, Theme::Tone::orange);
    ab->addWidget(attachText_, 1);
    QPushButton* cancelAttach = scanSheetButton(T("inventory_cancel_attach"), QStringLiteral("cancelAttach"), "sheetCancel", attachBanner_);
    connect(cancelAttach, &QPushButton::clicked, this, [this] { state_->cancelAttach(); });
    ab->addWidget(cancelAttach);
    outer->addWidget(attachBanner_);

    feedback_ = scanSheetLabel(QString(), HeadingKit::body(Theme::darkText, Theme::tokens().type.body, 600), this, QStringLiteral("scanFeedback"));
    Theme::setLook(feedback_, "notice");
    feedback_->setMargin(sp.m);
    outer->addWidget(feedback_);

    empty_ = scanSheetLabel(T("inventory_scan_empty"), HeadingKit::body(Theme::slate, Theme::tokens().type.body), this,
                            QStringLiteral("scanEmpty"));
    empty_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The empty text and the list have the same stretch and rebuildLines shows just one of them,
    // so they take turns in the same place.
    outer->addWidget(empty_, 1);
    list_ = ListPageViews::plainList(QStringLiteral("scanLines"), true);
    // Model and delegate get the same state, so a row number in the view is a position in the
    // state's lines, which tapLine relies on.
    list_->setModel(new InventaireScanLineModel(*state_, list_));
    delegate_ = new InventaireScanLineDelegate(*state_, list_);
    list_->setItemDelegate(delegate_);
    // The viewport, not the list, receives the mouse events and has the width the rows are drawn
    // in. The filter reads the delegate, so it is installed after the delegate is made.
    list_->viewport()->installEventFilter(this);
    outer->addWidget(list_, 1);

    note_ = new QLineEdit(this);
    note_->setObjectName(QStringLiteral("scanNote"));
    FieldLook::decorate(note_, T("comment"), QString(), QString(), FieldBox::Look::Module);
    // Each edit goes to the state at once, so the save button has no need to read the field.
    connect(note_, &QLineEdit::textChanged, this, [this](const QString& t) { state_->setNote(t); });
    outer->addWidget(note_);
    buildFooter(outer);

    connect(state_, &InventaireScanSheetState::changed, this, &InventaireScanSheet::refresh);
    connect(state_, &InventaireScanSheetState::linesChanged, this, &InventaireScanSheet::rebuildLines);
    connect(state_, &InventaireScanSheetState::dialogChanged, this, &InventaireScanSheet::syncDialog);
    // Passes the save on to the opener: savedAndDone makes open's handler close the sheet with
    // true.
    connect(state_, &InventaireScanSheetState::saved, this, [this] {
        MakeForm::successMessage(toasts_, T("inventory_scan_saved"), T("operation_successful"));
        emit savedAndDone();
    });
    // Without a scanner no subscription is made, and codes can still be typed through the code
    // button.
    if (scanner) subscription_ = scanner->subscribe(this, [this](const QString& code) { state_->enqueue(code); });
    // Shows whatever the state already held before its signals were connected.
    refresh();
    rebuildLines();
}

InventaireScanSheet::~InventaireScanSheet() {
    // The subscribed callback captures this sheet, so it must not be called once the sheet is
    // gone. A zero subscription means none was made.
    if (scanner_ && subscription_) scanner_->unsubscribe(subscription_);
    // A question still open goes with the sheet that could answer it.
    if (dialog_) dialog_->close();
}

BottomSheet* InventaireScanSheet::open(StockControlSources sources, ToastCenter& toasts, BarcodeWedgeFilter* scanner, Boutique shop,
                                       QWidget* context, std::function<void(bool saved)> onClosed,
                                       std::optional<LedgerCommitter> committer) {
    QWidget* window = context ? context->window() : nullptr;
    // A window 699 wide gives 0.96 and one 700 wide 0.92; without a context there is no window to
    // measure and 0.92 holds.
    const double factor = window && window->width() < kScanSheetNarrow ? 0.96 : 0.92;
    auto* sheet = new BottomSheet(window, factor, BottomSheet::Height::Exact);
    sheet->setObjectName(QStringLiteral("inventaireScanBottomSheet"));
    // A tap beside the panel would lose the count: only its buttons leave.
    sheet->setDismissible(false);
    auto* view = new InventaireScanSheet(std::move(sources), toasts, scanner, std::move(shop), sheet->panel(), std::move(committer));
    sheet->panelLayout()->addWidget(HeadingKit::sheetHandle());
    sheet->panelLayout()->addWidget(view, 1);
    // Both handlers hold the sheet weakly, so a signal that comes after it is gone does nothing.
    QPointer<BottomSheet> s(sheet);
    connect(view, &InventaireScanSheet::closeRequested, sheet, [s] {
        if (s) s->close(false);
    });
    connect(view, &InventaireScanSheet::savedAndDone, sheet, [s] {
        if (s) s->close(true);
    });
    // The caller hears true only after a save: cancel and the close button give false, and so does
    // a close without a value, since toBool of an empty variant is false.
    if (onClosed) sheet->onClosed([onClosed](const QVariant& v) { onClosed(v.toBool()); });
    sheet->open();
    return sheet;
}

FormDialog* InventaireScanSheet::dialog() const { return dialog_; }

void InventaireScanSheet::buildHeader(QVBoxLayout* outer) {
    auto* row = new QHBoxLayout;
    row->setSpacing(Theme::tokens().spacing.m);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Theme::tokens().spacing.xxs);
    texts->addWidget(scanSheetLabel(T("inventory_scan"), HeadingKit::heading(Theme::tokens().type.title), this, QStringLiteral("scanTitle")));
    QLabel* hint = scanSheetLabel(T("inventory_scan_hint"), HeadingKit::body(Theme::slate, Theme::tokens().type.small), this,
                                  QStringLiteral("scanHint"));
    // Two lines and 2 pixels of slack: a line spacing of 15 allows 32. A longer translation is cut
    // instead of taking height from the list.
    hint->setMaximumHeight(hint->fontMetrics().lineSpacing() * 2 + 2);
    texts->addWidget(hint);
    row->addLayout(texts, 1);
    codeButton_ = scanSheetIcon(QStringLiteral("qr_code_scanner"), T("scan_barcode"), QStringLiteral("scanManualButton"), this);
    connect(codeButton_, &QToolButton::clicked, this, [this] { state_->enterManually(); });
    row->addWidget(codeButton_, 0, Qt::AlignTop);
    closeButton_ = scanSheetIcon(QStringLiteral("close"), T("close"), QStringLiteral("scanCloseButton"), this);
    connect(closeButton_, &QToolButton::clicked, this, &InventaireScanSheet::closeRequested);
    row->addWidget(closeButton_, 0, Qt::AlignTop);
    outer->addLayout(row);
}

void InventaireScanSheet::buildLocation(QVBoxLayout* outer) {
    const Theme::Spacing& sp = Theme::tokens().spacing;
    outer->addWidget(scanSheetLabel(T("inventory_location"), {Theme::font(Theme::tokens().type.body, 700), Theme::darkText, 0}, this,
                                    QStringLiteral("scanLocationTitle")));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(sp.m);
    // The selection given here is only a first look; refresh sets both chips from onEntrepot(), so
    // they can't both stay selected.
    rayonChip_ = new Chip(T("location_rayon"), true, this);
    rayonChip_->setObjectName(QStringLiteral("chipRayon"));
    connect(rayonChip_, &Chip::clicked, this, [this] { state_->chooseRayon(); });
    chips->addWidget(rayonChip_);
    entrepotChip_ = new Chip(T("location_entrepot"), false, this);
    entrepotChip_->setObjectName(QStringLiteral("chipEntrepot"));
    connect(entrepotChip_, &Chip::clicked, this, [this] { state_->chooseEntrepotChip(); });
    chips->addWidget(entrepotChip_);
    chips->addStretch(1);
    outer->addLayout(chips);

    entrepots_ = new QComboBox;
    entrepots_->setObjectName(QStringLiteral("scanEntrepots"));
    entrepots_->setPlaceholderText(T("select_warehouse"));
    // activated fires only when the user picks an entry, so the index that refresh sets doesn't
    // come back as a choice.
    connect(entrepots_, &QComboBox::activated, this, [this](int i) {
        if (i >= 0) state_->chooseEntrepot(entrepots_->itemData(i).toString());
    });
    entrepotBox_ = new FieldBox(T("select_warehouse"), entrepots_, FieldBox::Look::Module, this);
    outer->addWidget(entrepotBox_);

    loading_ = new QProgressBar(this);
    loading_->setObjectName(QStringLiteral("scanEntrepotsLoading"));
    // A range of 0 to 0 makes the bar a busy indicator, as there is no progress to measure.
    loading_->setRange(0, 0);
    loading_->setTextVisible(false);
    loading_->setFixedHeight(sp.xs);
    Theme::setLook(loading_, "meter");
    outer->addWidget(loading_);
}

void InventaireScanSheet::buildFooter(QVBoxLayout* outer) {
    auto* bar = new QHBoxLayout;
    bar->setSpacing(Theme::tokens().spacing.base);
    total_ = scanSheetLabel(QString(), {Theme::font(Theme::tokens().type.control, 700), Theme::darkText, 0}, this, QStringLiteral("scanTotal"));
    // Turns off the wrapping scanSheetLabel sets, to keep the total on one line beside the
    // buttons.
    total_->setWordWrap(false);
    bar->addWidget(total_, 1);
    cancel_ = scanSheetButton(T("cancel"), QStringLiteral("scanCancel"), "sheetCancel", this);
    cancel_->setMinimumHeight(Theme::tokens().controls.tallButton);
    // Same signal as the header's close button, so both leave by one path and report not saved.
    connect(cancel_, &QPushButton::clicked, this, &InventaireScanSheet::closeRequested);
    bar->addWidget(cancel_);
    save_ = PrimaryButton::make(T("save"), [this] { state_->save(); }, false);
    save_->setObjectName(QStringLiteral("scanSave"));
    bar->addWidget(save_);
    outer->addLayout(bar);
}

// Sets the widgets from the state and never writes to it, so it can run after any change and as
// often as needed. While a save runs, the buttons, chips and warehouse box are disabled.
void InventaireScanSheet::refresh() {
    const InventaireScanSheetState& s = *state_;
    const bool saving = s.saving();
    codeButton_->setEnabled(!saving);
    closeButton_->setEnabled(!saving);
    rayonChip_->setSelected(!s.onEntrepot());
    entrepotChip_->setSelected(s.onEntrepot());
    rayonChip_->setEnabled(!saving);
    entrepotChip_->setEnabled(!saving);
    // The chip appears only once there is a warehouse to choose. While the list loads the bar
    // stands instead; if it loads empty, both stay hidden.
    entrepotChip_->setVisible(!s.entrepots().empty());
    loading_->setVisible(!s.onEntrepot() && !s.entrepotsLoaded());
    entrepotBox_->setVisible(s.onEntrepot());
    entrepots_->setEnabled(!saving);
    // The entries are filled again only when their number differs from the last build, so the
    // refreshes that come with each count leave the box alone.
    if (entrepotsBuilt_ != int(s.entrepots().size())) {
        const QSignalBlocker quiet(entrepots_);
        entrepots_->clear();
        for (const Entrepot& e : s.entrepots()) entrepots_->addItem(e.nom, e.id);
        entrepotsBuilt_ = int(s.entrepots().size());
    }
    {
        const QSignalBlocker quiet(entrepots_);
        // Runs on each refresh, since the chosen id can change while the entries stay. No id, or
        // one findData doesn't find, gives -1, which shows the placeholder.
        entrepots_->setCurrentIndex(s.entrepotId() ? entrepots_->findData(*s.entrepotId()) : -1);
    }
    attachBanner_->setVisible(bool(s.pendingAttachCode()));
    if (s.pendingAttachCode())
        attachText_->setText(AppTranslations::trParams(QStringLiteral("inventory_waiting_attach"), {{QStringLiteral("code"), *s.pendingAttachCode()}}));
    // The delegate reads counts and the saving flag from the state as it paints, so a repaint is
    // enough to show their new values.
    list_->viewport()->update();
    // The attach banner says it already.
    const bool repeatsAttach = s.pendingAttachCode() && !s.feedbackIsError();
    // Only a success message gives way to the attach banner; an error still shows while a code
    // waits.
    feedback_->setVisible(!s.feedback().isEmpty() && !repeatsAttach);
    feedback_->setText(s.feedback());
    Theme::setTone(feedback_, s.feedbackIsError() ? Theme::Tone::error : Theme::Tone::success);
    HeadingKit::TextStyle fs = HeadingKit::body(s.feedbackIsError() ? Theme::errorRed : Theme::successGreen, Theme::tokens().type.body, 600);
    // The label was made in dark text, so its colour has to follow the tone here; WindowText is
    // the role a QLabel draws its text with.
    QPalette pal = feedback_->palette();
    pal.setColor(QPalette::WindowText, fs.color);
    feedback_->setPalette(pal);
    total_->setText(QString::number(s.totalQuantite()) + QLatin1Char(' ') + T("articles").toLower());
    cancel_->setEnabled(!saving);
    save_->setEnabled(!saving);
    // The label is set both ways, so "save" comes back as soon as saving() is false again, however
    // the save ended.
    if (auto* p = qobject_cast<PrimaryButton*>(save_)) p->setLabel(saving ? T("inventory_scan_saving") : T("save"));
}

// Swaps the list and the empty text, then refreshes, because the total changes with the lines too.
void InventaireScanSheet::rebuildLines() {
    const bool none = state_->lines().empty();
    empty_->setVisible(none);
    list_->setVisible(!none);
    list_->viewport()->update();
    refresh();
}

bool InventaireScanSheet::eventFilter(QObject* watched, QEvent* event) {
    // A resize is only watched: it goes on to the list, which still has its own layout to do.
    if (watched == list_->viewport() && event->type() == QEvent::Resize) {
        // A viewport 479 wide is compact, one 480 wide is not.
        const bool compact = list_->viewport()->width() < InventaireScanLineDelegate::compactWidth;
        if (compact != delegate_->compact()) {
            delegate_->setCompact(compact);
            // The row height changes between 92 and 136, so the positions the list holds are stale
            // until it lays out again. The check above keeps this to resizes that cross the limit.
            list_->doItemsLayout();
        }
    }
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QModelIndex index = list_->indexAt(at);
        if (index.isValid()) {
            // The event, indexAt and visualRect all use viewport coordinates, so nothing is
            // mapped. visualRect is also the rectangle the row is painted in, so a tap meets the
            // button where it was drawn.
            tapLine(index.row(), InventaireScanLineDelegate::partAt(list_->visualRect(index), at, delegate_->compact()));
            // A release on a row is consumed even when it hit only the texts. The index isn't used
            // again, as the tap may have removed its line.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void InventaireScanSheet::tapLine(int row, InventaireScanLineDelegate::Part part) {
    using Part = InventaireScanLineDelegate::Part;
    switch (part) {
    case Part::minus: state_->decrement(row); break;
    case Part::quantity: state_->editLine(row); break;
    case Part::plus: state_->increment(row); break;
    case Part::remove: state_->removeLine(row); break;
    case Part::none: break;
    }
}

// Brings the open dialog in line with the state's question. No question closes it, the same
// question keeps it with what the user typed, and a new question replaces it. The question's
// serial tells the last two apart, since two questions in a row can be of the same kind.
void InventaireScanSheet::syncDialog() {
    InventaireScanSheetState& s = *state_;
    if (s.dialog() == ScanSheetDialog::none) {
        // If closing runs the handler set below, it finds dialog() at none and answers nothing.
        if (dialog_) dialog_->close();
        dialog_ = nullptr;
        return;
    }
    if (dialog_ && shownQuestion_ == s.questionSerial()) {
        // The same question signalled again can mean a refused count, so only the error under the
        // field is brought up to date.
        if (s.dialog() == ScanSheetDialog::quantity) InventaireScanDialogs::showQuantityError(dialog_, s);
        return;
    }
    // The old dialog's handler carries the old serial, say 4 while the state is at 5, so closing
    // it can't answer the new question.
    if (dialog_) dialog_->close();
    FormDialog* d = nullptr;
    switch (s.dialog()) {
    case ScanSheetDialog::quantity: d = InventaireScanDialogs::quantity(this, s); break;
    case ScanSheetDialog::unknown: d = InventaireScanDialogs::unknown(this, s); break;
    case ScanSheetDialog::manual: d = InventaireScanDialogs::manual(this, s); break;
    case ScanSheetDialog::newProduct:
        // Without a new-product state no dialog is made. dialog_ is then null, so the next
        // dialogChanged tries again even with the same serial.
        if (s.newProduct()) d = InventaireScanDialogs::newProduct(this, *s.newProduct());
        break;
    case ScanSheetDialog::none: break;
    }
    dialog_ = d;
    shownQuestion_ = s.questionSerial();
    if (!d) return;
    // A tap beside a dismissible dialog answers nothing, as its cancel does.
    const int serial = shownQuestion_;
    // Held weakly, because the dialog may finish closing after the state is gone.
    QPointer<InventaireScanSheetState> st(state_);
    d->onClosed([st, serial](const QVariant&) {
        // Tells a dismissal from a close that follows an answer. If question 7 is dismissed, the
        // state is still at 7 and gets the cancel below; if it was answered, the state has moved
        // to another serial or to none, and nothing is sent twice.
        if (!st || st->questionSerial() != serial) return;
        switch (st->dialog()) {
        case ScanSheetDialog::quantity: st->cancelQuantity(); break;
        case ScanSheetDialog::manual: st->answerManual(std::nullopt); break;
        case ScanSheetDialog::newProduct:
            if (st->newProduct()) st->newProduct()->cancel();
            break;
        // If this one closes while its question still stands, the code counts as ignored, so the
        // state isn't left waiting for an answer.
        case ScanSheetDialog::unknown: st->answerUnknown(InventaireScanSheetState::UnknownAnswer::ignore); break;
        case ScanSheetDialog::none: break;
        }
    });
}
