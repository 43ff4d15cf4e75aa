/*
 * Builds the page that lists expense types and ties it to a state object that supplies the types,
 * the rights and the sheet's contents. Taps on a card come from the delegate by row: edit opens
 * the sheet, delete asks first, and saving or removing runs as a coroutine that awaits the state.
 * Results return as signals, toast for messages and sheetChanged for the open sheet. The page's
 * width decides the number of columns, the list's viewport the width of a cell, and relayout()
 * combines the two.
 */
#include "expenses/ui/type_mouvement_cash_page.h"

#include "expenses/type_mouvement_cash_page_state.h"
#include "expenses/ui/type_mouvement_cash_card_delegate.h"
#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "shell/shell_icons.h"
#include "shell/ui/module_page_frame.h"
#include "ui/bottom_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "ui/form_state.h"
#include "ui/heading_kit.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/model_status_view.h"
#include "ui/module_page_ui.h"
#include "ui/theme.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {
const QString kNom = QStringLiteral("nom");
constexpr int kTypesExpensesTab = 4;
}  // namespace

TypeMouvementCashPage::TypeMouvementCashPage(CashDevice device, Boutique shop, ToastCenter& toasts, Navigator& nav, QWidget* parent)
    : QWidget(parent), state_(new TypeMouvementCashPageState(std::move(device), std::move(shop), this)), toasts_(toasts) {
    setObjectName(QStringLiteral("TypeMouvementCashPage"));
    auto* content = new QWidget;
    content_ = content;
    auto* body = new QVBoxLayout(content);
    const int pad = Theme::tokens().spacing.l;
    body->setContentsMargins(pad, pad, pad, 0);
    body->setSpacing(Theme::tokens().spacing.s);
    auto* heading = HeadingKit::label(T("cash_movement_type"), HeadingKit::heading(20), content);
    heading->setObjectName(QStringLiteral("typesHeading"));
    // In line with the cards, which keep their gap inside their cells.
    heading->setContentsMargins(TypeMouvementCashCardDelegate::kGap, 0, 0, 0);
    body->addWidget(heading);

    grid_ = new QListView;
    grid_->setObjectName(QStringLiteral("typesGrid"));
    grid_->setFrameShape(QFrame::NoFrame);
    grid_->setViewMode(QListView::IconMode);
    grid_->setFlow(QListView::LeftToRight);
    grid_->setWrapping(true);
    grid_->setResizeMode(QListView::Adjust);
    grid_->setMovement(QListView::Static);
    grid_->setSpacing(0);
    grid_->setUniformItemSizes(true);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setMouseTracking(true);
    grid_->viewport()->setAutoFillBackground(false);
    Theme::setLook(grid_, "clear");
    // The rights are read once here, so a later change of rights would not alter the cards already
    // built.
    auto* delegate = new TypeMouvementCashCardDelegate(state_->canAddOrRename(), state_->canDelete(), grid_);
    grid_->setItemDelegate(delegate);
    grid_->setModel(state_->types());
    connect(delegate, &TypeMouvementCashCardDelegate::actionTapped, this,
            [this](int row, TypeMouvementCashCardDelegate::Action action) {
                // The delegate knows only a row number, so the type is looked up at the tap, and a
                // row without one is ignored.
                const auto type = state_->typeAt(row);
                if (!type) return;
                if (action == TypeMouvementCashCardDelegate::Action::edit) openSheet(*type);
                else askDelete(*type);
            });
    ListStateTexts texts;
    texts.emptyIcon = ShellIcons::expenses;
    texts.emptyTitle = T("no_data");
    body->addWidget(new ModelStatusView(state_->types(), grid_, texts), 1);

    ModulePageSetup setup;
    setup.title = state_->title();
    // Taken from the state because the shop parameter was moved from in the initialiser list.
    setup.shop = state_->shop();
    setup.tabIndex = kTypesExpensesTab;
    frame_ = new ModulePageFrame(nav, setup, content, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);

    // Above the content, so that the desktop's bottom bar stays clear.
    if (state_->canAddOrRename()) {
        fab_ = ModulePageUi::fab(T("create_type"), [this] { openSheet(); });
        fab_->setObjectName(QStringLiteral("addType"));
        // A child of the content but in no layout, so it floats over the grid; the event filter
        // places it at each resize of the content. Without the right fab_ stays null, and so does
        // addButton().
        fab_->setParent(content);
        fab_->raise();
    }
    // Both filters only watch for resizes; the events still go on to their widgets.
    content->installEventFilter(this);
    grid_->viewport()->installEventFilter(this);
    connect(state_, &TypeMouvementCashPageState::toast, this, [this](bool success, const QString& message, const QString& title) {
        if (success) MakeForm::successMessage(toasts_, message, title);
        else MakeForm::errorMessage(toasts_, message, title);
    });
}

TypeMouvementCashPage::~TypeMouvementCashPage() = default;

void TypeMouvementCashPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    columns_ = isMobile(ScreenMetrics{QSizeF(event->size()), 1.0}) ? 1 : 4;
    // The viewport may get its new width only after this call; its own resize event then runs
    // relayout() again.
    relayout();
}

bool TypeMouvementCashPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        if (watched == content_) ModulePageUi::placeFab(fab_);
        // The cells follow the width the list really has.
        if (watched == grid_->viewport()) relayout();
    }
    return QWidget::eventFilter(watched, event);
}

void TypeMouvementCashPage::relayout() {
    // The cells share the list's width; their height is fixed, so a scroll bar coming or going
    // changes the columns' width only, never the rows.
    const QSize cell(qMax(1, grid_->viewport()->width() / columns_), TypeMouvementCashCardDelegate::kCardHeight);
    // A new grid size can show or hide the scroll bar, which resizes the viewport and calls this
    // method again; an unchanged cell ends that. The division rounds down, so 1003 pixels in four
    // columns give cells of 250 that still fit side by side, where 251 would push the fourth to
    // the next row.
    if (grid_->gridSize() == cell) return;
    grid_->setGridSize(cell);
    grid_->doItemsLayout();
}

BottomSheet* TypeMouvementCashPage::openSheet(const std::optional<TypeMouvementCash>& renamed) {
    // The state goes first: the title and the field's initial text below are read from it.
    if (renamed) state_->openRename(*renamed);
    else state_->openAdd();
    auto* sheet = new BottomSheet(this, 0.6, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("typeSheet"));
    sheet->setMaxPanelWidth(560);
    // Remembers the latest sheet, so that the closed handler can tell it from an earlier one.
    sheet_ = sheet;
    QVBoxLayout* pl = sheet->panelLayout();
    pl->addWidget(HeadingKit::sheetHandle());
    pl->addWidget(CheckoutUiTheme::sheetHeader(ShellIcons::expenses, AppTranslations::tr(state_->sheetTitleKey())));

    auto* body = new QWidget;
    auto* form = new FormState(body);
    form->setObjectName(QStringLiteral("typeForm"));
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(20, 12, 20, 12);
    MakeForm::TextFieldOptions nom;
    nom.initialValue = state_->name();
    nom.prefixIcon = QStringLiteral("label");
    // No error is passed on as an empty string.
    nom.validator = [](const QString& t) { return TypeMouvementCashPageState::nameError(t).value_or(QString()); };
    nom.onChanged = [this](const QString& t) { state_->setName(t); };
    bl->addWidget(MakeForm::textField(*form, T("type_name"), kNom, nom));
    pl->addWidget(body);

    QPointer<BottomSheet> self(sheet);
    auto save = [this, form] {
        // An invalid form stops here, before the state is asked to save anything.
        if (!form->validate()) return;
        runInBackground(saveSheet());
    };
    pl->addWidget(CheckoutUiTheme::sheetActions(T("cancel"), [self] { if (self) self->close(); }, save, T("save")));
    // The sheet is the context object, so the connection ends with it and the captured form is not
    // used after it. The isOpen() test keeps a sheet that is already closing from being closed
    // again.
    connect(state_, &TypeMouvementCashPageState::sheetChanged, sheet, [this, self, form] {
        if (!self || !self->isOpen()) return;
        if (!state_->sheetOpen()) self->close();
        else if (state_->name().isEmpty()) form->reset();
    });
    // Cancelled or dismissed: the state's sheet closes with it.
    connect(sheet, &ModalOverlay::closed, this, [this, sheet] {
        // An earlier sheet that closes late must not close the state of the one that replaced it.
        // When the state closed first, there is nothing left to tell it.
        if (sheet_ == sheet && state_->sheetOpen()) state_->closeSheet();
    });
    sheet->open();
    return sheet;
}

// Does not close the sheet itself: that happens through sheetChanged, when the state reports its
// sheet as no longer open.
QCoro::Task<void> TypeMouvementCashPage::saveSheet() {
    MakeForm::waitWidget(true);
    co_await state_->save();
    MakeForm::waitWidget(false);
}

MessageBoxDialog* TypeMouvementCashPage::askDelete(const TypeMouvementCash& type) {
    // The answer comes later, when the page may be gone, so the callback holds a guarded pointer
    // and its own copy of the type.
    QPointer<TypeMouvementCashPage> self(this);
    return MessageBox::confirm(
        T("delete_type_confirm"),
        [self, type] {
            ModalOverlay::closeTop();
            if (self) runInBackground(self->removeType(type));
        },
        T("confirmation"), {}, this);
}

// The type is taken by value because the coroutine can outlive the caller's object while it is
// suspended; a reference could dangle.
QCoro::Task<void> TypeMouvementCashPage::removeType(TypeMouvementCash type) {
    co_await state_->remove(std::move(type));
}
