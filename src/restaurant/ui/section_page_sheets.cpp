// The floor plan's sheets and dialogs: an area's name, a batch of tables or a table's name,
// a table's options, and the two deletions.
#include "restaurant/section_page_state.h"
#include "restaurant/ui/section_page.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "ui/bottom_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "ui/chip.h"
#include "ui/flow_layout.h"
#include "ui/form_state.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Keys under which the fields are registered in a FormState and read back with valueOf(), so both
// uses must share the constant. kNom serves the area form and the rename form, which are separate
// FormState objects.
const QString kNom = QStringLiteral("nom");
const QString kCount = QStringLiteral("nombre_tables");
const QString kFirst = QStringLiteral("numero_debut");
const QString kPrefix = QStringLiteral("prefix");

using Save = std::function<QCoro::Task<SectionPageState::Outcome>()>;

// Builds the frame shared by the form sheets and returns it unopened, with *bodyOut set to the
// layout for the fields. The caller fills that layout, then calls addSheetActions() and finally
// open(). The panel is stacked in the order of the calls: handle, header, fields, buttons.
BottomSheet* formSheet(QWidget* host, const QString& name, const QString& icon, const QString& title, QVBoxLayout** bodyOut) {
    auto* sheet = new BottomSheet(host, 0.9, BottomSheet::Height::FitContent);
    sheet->setObjectName(name);
    sheet->setMaxPanelWidth(560);
    QVBoxLayout* pl = sheet->panelLayout();
    pl->addWidget(HeadingKit::sheetHandle());
    pl->addWidget(CheckoutUiTheme::sheetHeader(icon, title));
    auto* body = new QWidget;
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(20, 12, 20, 12);
    bl->setSpacing(12);
    pl->addWidget(body);
    *bodyOut = bl;
    return sheet;
}

// The sheet stays open on an error, with the generic message; it closes on success.
void runSave(QPointer<BottomSheet> sheet, ToastCenter& toasts, Save save) {
    // The lambda captures nothing and takes what it needs as parameters, because parameters are
    // copied into the coroutine's frame while captures would vanish with the lambda when runSave()
    // returns. The toast centre is still a reference and must outlive the save.
    auto run = [](QPointer<BottomSheet> s, ToastCenter& toasts, Save act) -> QCoro::Task<void> {
        MakeForm::waitWidget(true);
        // act is a parameter held in this frame, so the values it captured, such as the name or
        // the area, stay alive until the awaited task is done.
        const SectionPageState::Outcome out = co_await act();
        MakeForm::waitWidget(false);
        if (!out.ok) {
            MakeForm::errorMessage(toasts, out.message, T("error"));
            co_return;
        }
        MakeForm::successMessage(toasts, out.message, T("operation_successful"));
        // The user may have closed the sheet while the save was running; the guarded pointer is
        // then null and the toast alone reports the result.
        if (s) s->close();
    };
    runInBackground(run(std::move(sheet), toasts, std::move(save)), logBackgroundFailure(QStringLiteral("floor plan sheet")));
}

// Adds the cancel and save buttons at the bottom of the panel, so it has to come after the body.
// Saving does not close the sheet here: runSave() does that once the outcome is known.
void addSheetActions(BottomSheet* sheet, std::function<void()> save) {
    QPointer<BottomSheet> self(sheet);
    sheet->panelLayout()->addWidget(
        CheckoutUiTheme::sheetActions(T("cancel"), [self] { if (self) self->close(); }, std::move(save), T("save")));
}

// A validator returns the error text to show, or an empty string to accept. Text made of blanks
// alone is refused, in line with the trimming the callers do before saving.
MakeForm::TextFieldOptions required(const QString& initial) {
    MakeForm::TextFieldOptions o;
    o.initialValue = initial;
    o.validator = [](const QString& t) { return t.trimmed().isEmpty() ? T("required") : QString(); };
    return o;
}

// Qt::ImhDigitsOnly is a hint to the input method, not a filter on the text, so the check passed
// in still has to deal with input that is not a number.
MakeForm::TextFieldOptions wholeNumber(const QString& initial, std::function<QString(const QString&)> check) {
    MakeForm::TextFieldOptions o;
    o.initialValue = initial;
    o.keyboardType = Qt::ImhDigitsOnly;
    o.validator = std::move(check);
    return o;
}
}  // namespace

// Without an area the sheet creates one; with an area it starts from its name and edits it. Both
// cases go through saveSection(), which gets the same optional and tells them apart.
void SectionPage::openSectionSheet(const std::optional<Section>& existing) {
    if (!state_->canChange()) return;
    QVBoxLayout* body = nullptr;
    BottomSheet* sheet = formSheet(this, QStringLiteral("floorSectionSheet"), QStringLiteral("place"),
                                   T(existing ? "floor_edit_section" : "floor_new_section"), &body);
    // The sheet is the form's parent, so the form lives as long as the buttons whose handler holds
    // its raw pointer.
    auto* form = new FormState(sheet);
    form->setObjectName(QStringLiteral("floorSectionForm"));
    body->addWidget(MakeForm::textField(*form, T("floor_section_name"), kNom, required(existing ? existing->nom : QString())));
    QPointer<BottomSheet> self(sheet);
    QPointer<SectionPageState> state(state_);
    addSheetActions(sheet, [self, form, state, existing, &toasts = toasts_] {
        // The page, and its state with it, can go while the sheet's handler still exists, hence
        // the guarded pointer. An invalid form stops here with the sheet left open.
        if (!state || !form->validate()) return;
        const QString nom = form->valueOf(kNom).toString().trimmed();
        runSave(self, toasts, [state, existing, nom]() { return state->saveSection(existing, nom); });
    });
    sheet->open();
}

// With a preset area the sheet asks for the count, first number and prefix alone; without one it
// also shows a chip for each area. Either way the save reads the area from chosen.
void SectionPage::openTableSheet(const std::optional<Section>& preset) {
    if (!state_->canChange()) return;
    QVBoxLayout* body = nullptr;
    BottomSheet* sheet = formSheet(this, QStringLiteral("floorTableSheet"), QStringLiteral("table_restaurant"), T("floor_new_table"), &body);
    auto* form = new FormState(sheet);
    form->setObjectName(QStringLiteral("floorTableForm"));
    // Shared by the chip handlers, which write it, and the save handler, which reads it; both run
    // long after this function has returned. It stays empty until a chip is tapped, unless a
    // preset fills it.
    auto chosen = std::make_shared<std::optional<QString>>(preset ? std::optional<QString>(preset->id) : std::nullopt);
    if (!preset) {
        auto* heading = new QLabel(T("floor_pick_section"));
        Theme::setLook(heading, "fieldLabel");
        body->addWidget(heading);
        auto* chips = new QWidget;
        chips->setObjectName(QStringLiteral("floorSectionChips"));
        auto* flow = new FlowLayout(chips);
        flow->setContentsMargins(0, 0, 0, 0);
        // The handlers share one list and not a copy, so the first chip's handler also sees the
        // chips appended after it was connected.
        auto all = std::make_shared<QList<QPointer<Chip>>>();
        for (const Section& s : state_->areas()) {
            auto* chip = new Chip(s.nom, false, chips);
            chip->setObjectName(QStringLiteral("floorSectionChip"));
            *all << chip;
            // Makes the chips behave as a single choice: with areas A, B and C, tapping B stores
            // B's id, selects B and deselects A and C. Tapping B again leaves it selected.
            connect(chip, &Chip::clicked, chip, [chip, all, chosen, id = s.id] {
                *chosen = id;
                for (const QPointer<Chip>& c : *all)
                    if (c) c->setSelected(c == chip);
            });
            flow->addWidget(chip);
        }
        body->addWidget(chips);
    }
    body->addWidget(MakeForm::textField(*form, T("floor_table_count"), kCount, wholeNumber(QString(), &SectionPageState::countError)));
    body->addWidget(MakeForm::textField(*form, T("floor_first_number"), kFirst,
                                        wholeNumber(QStringLiteral("1"), &SectionPageState::firstNumberError)));
    MakeForm::TextFieldOptions prefix;
    prefix.initialValue = QStringLiteral("Table");
    // Unlike in required(), the prefix is not trimmed, neither here nor when it is read for the
    // save, so spaces typed in it reach addTables().
    prefix.validator = [](const QString& t) { return t.isEmpty() ? T("required") : QString(); };
    body->addWidget(MakeForm::textField(*form, T("floor_table_prefix"), kPrefix, prefix));
    QPointer<BottomSheet> self(sheet);
    QPointer<SectionPageState> state(state_);
    addSheetActions(sheet, [self, form, state, chosen, &toasts = toasts_] {
        if (!state) return;
        // The area is no field of the form, so validate() cannot report it missing. It is checked
        // first and by toast, before the fields are validated.
        if (!*chosen) {
            MakeForm::errorMessage(toasts, T("floor_select_section"), T("error"));
            return;
        }
        if (!form->validate()) return;
        // The numbers are handed over as the text typed; this sheet does no conversion of its own.
        const QString count = form->valueOf(kCount).toString();
        const QString first = form->valueOf(kFirst).toString();
        const QString pre = form->valueOf(kPrefix).toString();
        runSave(self, toasts, [state, area = *chosen, count, first, pre]() { return state->addTables(area, count, first, pre); });
    });
    sheet->open();
}

// Uses the same object names for sheet and form as openTableSheet(), so a lookup by name finds
// either one. The forms differ: this one has a single name field, under kNom.
void SectionPage::openRenameTable(const TableSection& table) {
    if (!state_->canChange()) return;
    QVBoxLayout* body = nullptr;
    BottomSheet* sheet = formSheet(this, QStringLiteral("floorTableSheet"), QStringLiteral("table_restaurant"), T("floor_edit_table"), &body);
    auto* form = new FormState(sheet);
    form->setObjectName(QStringLiteral("floorTableForm"));
    body->addWidget(MakeForm::textField(*form, T("floor_table_name"), kNom, required(table.nom)));
    QPointer<BottomSheet> self(sheet);
    QPointer<SectionPageState> state(state_);
    addSheetActions(sheet, [self, form, state, table, &toasts = toasts_] {
        if (!state || !form->validate()) return;
        const QString nom = form->valueOf(kNom).toString().trimmed();
        runSave(self, toasts, [state, table, nom]() { return state->renameTable(table, nom); });
    });
    sheet->open();
}

// Shows a table's name and area with an edit and a delete button. Nothing is changed from here:
// both buttons close this sheet and hand over to openRenameTable() or askDeleteTable(), which
// check the right to change again.
void SectionPage::openTableOptions(const TableSection& table, const Section& area) {
    if (!state_->canChange()) return;
    auto* sheet = new BottomSheet(this, 0.5, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("floorTableOptions"));
    sheet->setMaxPanelWidth(480);
    QVBoxLayout* pl = sheet->panelLayout();
    pl->addWidget(HeadingKit::sheetHandle());
    auto* body = new QWidget;
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(20, 8, 20, 20);
    bl->setSpacing(8);
    bl->addWidget(Icons::label(QStringLiteral("table_restaurant"), Theme::brand, 40), 0, Qt::AlignCenter);
    QLabel* name = HeadingKit::label(table.nom, HeadingKit::heading(18));
    name->setAlignment(Qt::AlignCenter);
    bl->addWidget(name);
    auto* where = new QLabel(T("floor_section_label") + area.nom);
    where->setAlignment(Qt::AlignCenter);
    Theme::setText(where, 13, 500, Theme::Tone::slate);
    bl->addWidget(where);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* edit = new QPushButton(Icons::icon(QStringLiteral("edit"), Theme::onBrand, 18), T("edit"));
    edit->setObjectName(QStringLiteral("floorTableEdit"));
    Theme::setLook(edit, "fab infoFill");
    auto* del = new QPushButton(Icons::icon(QStringLiteral("delete"), Theme::onBrand, 18), T("delete"));
    del->setObjectName(QStringLiteral("floorTableDelete"));
    Theme::setLook(del, "primary danger");
    row->addWidget(edit, 1);
    row->addWidget(del, 1);
    bl->addLayout(row);
    pl->addWidget(body);
    QPointer<BottomSheet> self(sheet);
    // The table is captured by value, since the reference passed in need not be valid once this
    // function has returned. This sheet is closed before the next one opens, so the two do not
    // stack.
    connect(edit, &QPushButton::clicked, this, [this, self, table] {
        if (self) self->close();
        openRenameTable(table);
    });
    connect(del, &QPushButton::clicked, this, [this, self, table] {
        if (self) self->close();
        askDeleteTable(table);
    });
    sheet->open();
}

namespace {
// Asks first, then runs act in the background and reports its outcome by toast. The toast centre
// is captured by reference and must outlive the deletion.
void confirmDelete(QWidget* host, ToastCenter& toasts, const QString& message, std::function<QCoro::Task<SectionPageState::Outcome>()> act) {
    MessageBox::ConfirmOptions o;
    o.onCancelText = T("cancel");
    o.onConfirmText = T("delete");
    MessageBox::confirm(
        message,
        [act, &toasts] {
            // The dialog goes before the deletion starts, so a second tap on its button cannot
            // start another, and a failure is reported by toast with no dialog to return to.
            ModalOverlay::closeTop();
            // Takes act as a by-value parameter for more than its type: the deletions passed in
            // are lambdas that are coroutines themselves, and their bodies read their captures
            // from the closure. The copy in this frame keeps that closure alive until the await
            // ends.
            auto run = [](std::function<QCoro::Task<SectionPageState::Outcome>()> a, ToastCenter& toasts) -> QCoro::Task<void> {
                const SectionPageState::Outcome out = co_await a();
                if (out.ok) MakeForm::successMessage(toasts, out.message, T("success"));
                else MakeForm::errorMessage(toasts, out.message, T("error"));
            };
            runInBackground(run(act, toasts), logBackgroundFailure(QStringLiteral("floor plan delete")));
        },
        T("confirm_deletion"), o, host);
}
}  // namespace

// The table is copied into the closure, because the answer may come after the tile that supplied
// it has been replaced by a rebuild.
void SectionPage::askDeleteTable(const TableSection& table) {
    if (!state_->canChange()) return;
    QPointer<SectionPageState> state(state_);
    confirmDelete(this, toasts_, T("floor_delete_table_question") + QStringLiteral(" \"") + table.nom + QStringLiteral("\" ?"),
                  [state, table]() -> QCoro::Task<SectionPageState::Outcome> {
                      // If the page was closed while the question was open, the state is gone; a
                      // default Outcome is returned and no deletion is attempted.
                      if (!state) co_return SectionPageState::Outcome{};
                      auto deleting = state->deleteTable(table);
                      co_return co_await deleting;
                  });
}

// Works as askDeleteTable() does, with a second paragraph in the question, set off by a blank
// line, because an area can hold tables.
void SectionPage::askDeleteSection(const Section& area) {
    if (!state_->canChange()) return;
    QPointer<SectionPageState> state(state_);
    confirmDelete(this, toasts_,
                  T("floor_delete_section_question") + QStringLiteral(" \"") + area.nom + QStringLiteral("\" ?\n\n") +
                      T("floor_delete_section_tables"),
                  [state, area]() -> QCoro::Task<SectionPageState::Outcome> {
                      if (!state) co_return SectionPageState::Outcome{};
                      auto deleting = state->deleteSection(area);
                      co_return co_await deleting;
                  });
}
