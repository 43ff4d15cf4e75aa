/*
 * Builds the form that records a truck's income or expense and keeps its widgets in step with a
 * CamionOperationFormState. Typed text, chip taps and the picked day go into the state, and its
 * changed signal leads back to refresh(), which redraws chips, errors, day and loading bar from
 * it. Saving is only asked of the state, which replies by signals: one drives the wait widget, one
 * shows a message, and recorded passes the operation to the caller and closes the form. These
 * signals are connected before the state is started, so none sent during start() is lost.
 */
#include "trucks/ui/camion_operation_form_page.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "trucks/camion_operation_form_state.h"
#include "trucks/ui/camion_choice_chip.h"
#include "ui/checkout_ui_theme.h"
#include "ui/clear_layout.h"
#include "ui/date_fields.h"
#include "ui/field_box.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/form_state.h"
#include "ui/make_form.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kCofpMaxWidth = 520;
// Each of these names is used twice: to name the input when it is built and to look up its error
// in refresh(). Both uses have to keep the same text.
const QString kCofpAutreField = QStringLiteral("categorie_autre");
const QString kCofpMontantField = QStringLiteral("montant");

QString cofpTr(const QString& key) { return AppTranslations::tr(key); }

// The header's icon on a square tinted with the form's colour.
class CofpTintedIcon : public QWidget {
public:
    // The fixed 36 px side less the 8 px margin on each side leaves exactly the 20 px the icon
    // needs.
    CofpTintedIcon(const QString& icon, const QColor& accent) : accent_(accent) {
        auto* l = new QHBoxLayout(this);
        l->setContentsMargins(8, 8, 8, 8);
        l->addWidget(Icons::label(icon, accent, 20, this));
        setFixedSize(36, 36);
    }

protected:
    // The tint is the accent at 12 % with no outline. Qt paints children after their parent, so
    // the icon lands on top of it.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::alpha(accent_, 0.12));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }

private:
    QColor accent_;
};

}  // namespace

// The state and the FormState are children of the page and are deleted with it. The ToastCenter is
// only referenced, so it has to outlive the page.
CamionOperationFormPage::CamionOperationFormPage(TruckSources sources, ToastCenter& toasts, CamionOperationFormScreen::Args args,
                                                 std::function<void(CamionOperation)> answer, std::function<void()> close, QWidget* parent)
    : CamionFormFrame(kCofpMaxWidth, parent),
      state_(new CamionOperationFormState(sources, std::move(args.shop), std::move(args.camion), args.type, this)),
      form_(new FormState(this)),
      toasts_(toasts),
      answer_(std::move(answer)),
      close_(std::move(close)) {
    setObjectName(QStringLiteral("camionOperationFormPage"));
    const auto& sp = Theme::tokens().spacing;
    const auto& type = Theme::tokens().type;
    // accent() reads state_, which the initialiser list has already set. The call needs this->
    // because the local variable hides the method's name.
    const QColor accent = this->accent();

    auto* head = new QWidget;
    auto* hv = new QVBoxLayout(head);
    hv->setContentsMargins(sp.x4, sp.xxl, sp.x4, sp.m);
    hv->setSpacing(sp.xs);
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("sheetHeader"));
    auto* hh = new QHBoxLayout(header);
    hh->setContentsMargins(sp.xs, sp.xs, 0, sp.xs);
    hh->setSpacing(sp.l);
    hh->addWidget(new CofpTintedIcon(state_->isDepense() ? QStringLiteral("trending_down") : QStringLiteral("trending_up"), accent));
    auto* title = new QLabel(cofpTr(state_->headerKey()));
    title->setObjectName(QStringLiteral("sheetHeaderTitle"));
    title->setWordWrap(true);
    Theme::setText(title, type.title, 700, Theme::Tone::ink);
    hh->addWidget(title, 1);
    hv->addWidget(header);
    auto* truck = new QLabel(state_->camion().displayName());
    truck->setObjectName(QStringLiteral("camionOperationTruck"));
    // The truck's name is data, so it is shown literally even if it contains something that looks
    // like markup.
    truck->setTextFormat(Qt::PlainText);
    truck->setWordWrap(true);
    Theme::setText(truck, type.small, 500, Theme::Tone::slate);
    hv->addWidget(truck);
    panelLayout()->addWidget(head);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::setLook(scroll, "clear");
    auto* body = new QWidget;
    auto* bv = new QVBoxLayout(body);
    bv->setContentsMargins(sp.x4, sp.s, sp.x4, sp.l);
    bv->setSpacing(sp.m);

    auto* categoryLabel = new QLabel(cofpTr(trKey("category")));
    Theme::setText(categoryLabel, type.caption, 600, Theme::Tone::slate);
    bv->addWidget(categoryLabel);
    loadingBar_ = new QProgressBar;
    loadingBar_->setObjectName(QStringLiteral("camionCategoriesLoading"));
    // An empty range, 0 to 0, puts a QProgressBar in its busy mode, which moves without showing a
    // percentage.
    loadingBar_->setRange(0, 0);
    loadingBar_->setTextVisible(false);
    loadingBar_->setFixedHeight(3);
    bv->addWidget(loadingBar_);
    chips_ = new QWidget;
    chips_->setObjectName(QStringLiteral("camionCategoryChips"));
    // The layout is not kept in a member: rebuildChips() reaches it through chips_->layout().
    new FlowLayout(chips_, sp.m, sp.m);
    bv->addWidget(chips_);

    MakeForm::TextFieldOptions autre;
    autre.look = FieldBox::Look::Module;
    autre.padding = QMargins(0, 4, 0, 4);
    autre.onChanged = [this](const QString& t) { state_->setAutreText(t); };
    autre_ = MakeForm::textField(*form_, cofpTr(trKey("camion_category_other_hint")), kCofpAutreField, autre);
    // textField() returns an outer widget, while errors are set on the FieldBox inside it. The
    // search can give null, hence the checks in refresh().
    autreBox_ = autre_->findChild<FieldBox*>();
    bv->addWidget(autre_);

    MakeForm::TextFieldOptions montant;
    montant.money = true;
    montant.currencyCode = state_->currency();
    montant.look = FieldBox::Look::Module;
    montant.padding = QMargins(0, 4, 0, 4);
    montant.onChanged = [this](const QString& t) { state_->setMontantText(t); };
    QWidget* amount = MakeForm::textField(*form_, cofpTr(trKey("amount")), kCofpMontantField, montant);
    montantBox_ = amount->findChild<FieldBox*>();
    bv->addWidget(amount);

    date_ = new TapField(QStringLiteral("calendar"), true);
    date_->setObjectName(QStringLiteral("camionOperationDate"));
    connect(date_, &TapField::tapped, this, &CamionOperationFormPage::pickDate);
    auto* dateBox = new FieldBox(cofpTr(trKey("date")), date_, FieldBox::Look::Module);
    bv->addWidget(dateBox);

    MakeForm::TextFieldOptions note;
    note.maxLine = 2;
    note.look = FieldBox::Look::Module;
    note.padding = QMargins(0, 4, 0, 4);
    note.onChanged = [this](const QString& t) { state_->setNote(t); };
    bv->addWidget(MakeForm::textField(*form_, cofpTr(trKey("note")), QStringLiteral("note"), note));
    bv->addStretch(1);
    scroll->setWidget(body);
    panelLayout()->addWidget(scroll, 1);
    setBody(scroll);

    // Cancel closes without giving an answer. Save leaves the form open; it closes only once the
    // state emits recorded, so a save that doesn't get that far keeps what was typed.
    panelLayout()->addWidget(CheckoutUiTheme::sheetActions(
        cofpTr(trKey("cancel")), [this] { close_(); }, [this] { state_->save(); }, cofpTr(trKey("save"))));

    connect(state_, &CamionOperationFormState::changed, this, &CamionOperationFormPage::refresh);
    // waiting_ remembers that this page turned the wait widget on, so that the destructor can turn
    // it off.
    connect(state_, &CamionOperationFormState::busyChanged, this, [this](bool busy) {
        waiting_ = busy;
        MakeForm::waitWidget(busy);
    });
    connect(state_, &CamionOperationFormState::toast, this, [this](bool ok, const QString& message, const QString& title) {
        if (ok) MakeForm::successMessage(toasts_, message, title);
        else MakeForm::errorMessage(toasts_, message, title);
    });
    // The caller gets the operation before the form closes; an empty answer function is skipped.
    connect(state_, &CamionOperationFormState::recorded, this, [this](const CamionOperation& op) {
        const auto answer = answer_;
        if (answer) answer(op);
        close_();
    });
    state_->start();
    // Draws the first view even if start() emitted no change.
    refresh();
}

// A page destroyed while its state is busy takes the state with it, so no later busyChanged(false)
// would lift the wait widget. It is lifted here instead.
CamionOperationFormPage::~CamionOperationFormPage() {
    if (waiting_) MakeForm::waitWidget(false);
}

QColor CamionOperationFormPage::accent() const {
    const Theme::Colors& c = Theme::tokens().colors;
    return state_->isDepense() ? c.errorRed : c.brand;
}

CalendarDialog* CamionOperationFormPage::datePicker() const { return picker_.data(); }

void CamionOperationFormPage::pickDate() {
    // One picker at a time: a second tap does nothing while the dialog exists. The QPointer turns
    // null when the dialog is deleted, and the field can then open a new one.
    if (picker_) return;
    picker_ = new CalendarDialog(state_->date().date(), false, CamionOperationFormState::firstDate(), state_->lastDate(), this);
    // The callback holds the page through a QPointer, so a day picked after the page is gone is
    // dropped.
    picker_->onPicked([self = QPointer<CamionOperationFormPage>(this)](const QVariant& v) {
        if (self) self->state_->pickDate(v.toDate());
    });
    picker_->open();
}

void CamionOperationFormPage::rebuildChips() {
    const QStringList categories = state_->categories();
    // refresh() runs on every change of the state, so the chips are rebuilt only if the list or
    // the choice differs from what is shown. With a and b listed and a chosen, moving to b leaves
    // the list equal but changes the choice, and both chips are made again.
    if (categories == shownCategories_ && state_->categorie() == shownCategorie_) return;
    shownCategories_ = categories;
    shownCategorie_ = state_->categorie();
    clearLayout(chips_->layout());
    const QColor accent = this->accent();
    for (const QString& c : categories) {
        auto* chip = new CamionChoiceChip(state_->label(c), accent, 0.18, c == state_->categorie(), chips_);
        chip->setObjectName(QStringLiteral("camionCategory_") + c);
        // The key is captured by copy, as the loop's reference doesn't last until the click.
        connect(chip, &QAbstractButton::clicked, this, [this, c] { state_->selectCategorie(c); });
        chips_->layout()->addWidget(chip);
    }
}

// Reads everything from the state and can be run at any time. It leaves the text of the inputs
// alone, since that is where the user is typing.
void CamionOperationFormPage::refresh() {
    loadingBar_->setVisible(state_->loadingCategories());
    rebuildChips();
    autre_->setVisible(state_->isAutre());
    if (autreBox_) autreBox_->setError(state_->error(kCofpAutreField));
    if (montantBox_) montantBox_->setError(state_->error(kCofpMontantField));
    date_->setText(DateBounds::dayMonthYear(state_->date().date()));
}

void registerCamionOperationFormScreen(TruckSources sources, ToastCenter& toasts) {
    ScreenPages<CamionOperationFormScreen>::add([sources, &toasts](const CamionOperationFormScreen::Args& args, Navigator& nav,
                                                                   ScreenPages<CamionOperationFormScreen>::Answer answer) -> QWidget* {
        Navigator* n = &nav;
        // The close function is made before the page exists, so it shares a slot that is filled
        // just after construction. The slot is a QPointer: once the page is destroyed it reads
        // null, and a late close doesn't send the navigator back from another screen.
        auto self = std::make_shared<QPointer<QWidget>>();
        auto* page = new CamionOperationFormPage(sources, toasts, args, std::move(answer), [self, n] {
            if (*self) n->back();
        });
        *self = page;
        return page;
    });
}
