/*
 * Puts a booking form in a bottom sheet and saves it through a state object. open() builds the
 * sheet, state and form, starts loading the floor and returns without waiting. Text fields copy
 * their edits into the state, while date, area and table go through calls on it; its changed
 * signal refreshes the date text and rebuilds the two combo boxes. submit() validates, saves and
 * emits saved, on which the sheet closes and the caller's callback runs.
 */
#include "restaurant/ui/reservation_form_sheet.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "restaurant/reservation_form_state.h"
#include "restaurant/reservation_page_state.h"
#include "ui/bottom_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "ui/clear_layout.h"
#include "ui/date_fields.h"
#include "ui/field_box.h"
#include "ui/form_state.h"
#include "ui/heading_kit.h"
#include "ui/make_form.h"
#include "ui/surfaces.h"
#include "ui/theme.h"
#include "ui/time_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Keys of the fields in the FormState. kGuests is also the object name by which the constructor
// looks up the line edit inside its field.
const QString kName = QStringLiteral("nom");
const QString kPhone = QStringLiteral("telephone");
const QString kGuests = QStringLiteral("couverts");
const QString kNotes = QStringLiteral("notes");
const QString kSection = QStringLiteral("section");
const QString kTable = QStringLiteral("table");
}  // namespace

BottomSheet* ReservationFormSheet::open(QWidget* host, const FloorScreenSources& sources, ToastCenter& toasts, const Boutique& shop,
                                        const std::optional<Reservation>& existing, std::function<void()> onSaved) {
    auto* sheet = new BottomSheet(host, 0.95, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("reservationFormSheet"));
    sheet->setMaxPanelWidth(620);
    // The state gets the sheet as its parent, so the form can keep a plain pointer to it without
    // owning it.
    auto* state = new ReservationFormState(sources.bookings(), sources.floor(), sources.clock, shop, existing, sheet);
    auto* form = new ReservationFormSheet(state, toasts);
    QVBoxLayout* pl = sheet->panelLayout();
    pl->addWidget(HeadingKit::sheetHandle());
    pl->addWidget(CheckoutUiTheme::sheetHeader(QStringLiteral("event_seat"), state->title()));
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::setLook(scroll, "clear");
    // The scroll area takes ownership of the form, which is why the form is created without a
    // parent.
    scroll->setWidget(form);
    pl->addWidget(scroll, 1);
    QPointer<BottomSheet> self(sheet);
    // The sheet is the context object, so the connection ends with it. onSaved is copied into the
    // handler because it runs long after open() has returned; an empty one is skipped.
    connect(form, &ReservationFormSheet::saved, sheet, [self, onSaved] {
        if (self) self->close(true);
        if (onSaved) onSaved();
    });
    // Started after the form has connected to changed, so no signal from the loading is missed.
    runInBackground(state->loadFloor(), logBackgroundFailure(QStringLiteral("reservation form floor")));
    sheet->open();
    return sheet;
}

ReservationFormSheet::ReservationFormSheet(ReservationFormState* state, ToastCenter& toasts, QWidget* parent)
    : QWidget(parent), state_(state), toasts_(toasts), form_(new FormState(this)) {
    setObjectName(QStringLiteral("reservationForm"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(20, 8, 20, 16);
    l->setSpacing(12);

    // The state holds the values that save() uses: each text field is filled from it once and
    // writes every edit back.
    MakeForm::TextFieldOptions name;
    name.initialValue = state_->name;
    name.prefixIcon = QStringLiteral("person");
    name.validator = &ReservationFormState::nameError;
    name.onChanged = [this](const QString& t) { state_->name = t; };
    l->addWidget(MakeForm::textField(*form_, T("reservation_name"), kName, name));

    MakeForm::TextFieldOptions phone;
    phone.initialValue = state_->phone;
    phone.prefixIcon = QStringLiteral("phone");
    phone.keyboardType = Qt::ImhDialableCharactersOnly;
    phone.onChanged = [this](const QString& t) { state_->phone = t; };
    l->addWidget(MakeForm::textField(*form_, T("reservation_phone"), kPhone, phone));

    MakeForm::TextFieldOptions guests;
    guests.initialValue = state_->guests;
    guests.prefixIcon = QStringLiteral("people");
    guests.keyboardType = Qt::ImhDigitsOnly;
    guests.validator = &ReservationFormState::guestsError;
    guests.onChanged = [this](const QString& t) { state_->guests = t; };
    // The input hint only steers on-screen keyboards, so the validator below is what stops letters
    // from a physical one. Its pattern also matches empty text, which leaves a blank count for
    // guestsError to judge.
    QWidget* guestsField = MakeForm::textField(*form_, T("reservation_guests"), kGuests, guests);
    // Digits only: a letter is never typed in.
    if (auto* edit = guestsField->findChild<QLineEdit*>(kGuests))
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    l->addWidget(guestsField);

    when_ = new TapField(QStringLiteral("calendar"), true);
    when_->setObjectName(QStringLiteral("reservationWhen"));
    when_->setText(ReservationPageState::formatWhen(state_->dateTime()));
    connect(when_, &TapField::tapped, this,
            [this] { runInBackground(pickDateTime(), logBackgroundFailure(QStringLiteral("reservation pickers"))); });
    l->addWidget(new FieldBox(T("reservation_datetime"), when_));

    // Area and table get a container of their own, so rebuildChoices() can empty it without
    // touching the typed fields or their focus.
    choices_ = new QWidget;
    choicesLayout_ = new QVBoxLayout(choices_);
    choicesLayout_->setContentsMargins(0, 0, 0, 0);
    choicesLayout_->setSpacing(12);
    l->addWidget(choices_);

    MakeForm::TextFieldOptions notes;
    notes.initialValue = state_->notes;
    notes.maxLine = 3;
    notes.onChanged = [this](const QString& t) { state_->notes = t; };
    l->addWidget(MakeForm::textField(*form_, T("reservation_notes"), kNotes, notes));

    // Without the right no button exists: saveButton() returns null and nothing calls submit().
    if (state_->canSave()) {
        save_ = new QPushButton(T("save"));
        save_->setObjectName(QStringLiteral("reservationSave"));
        save_->setCursor(Qt::PointingHandCursor);
        Theme::setLook(save_, "primary");
        connect(save_, &QPushButton::clicked, this, &ReservationFormSheet::submit);
        l->addWidget(save_);
    }
    l->addStretch(1);

    connect(state_, &ReservationFormState::changed, this, [this] {
        when_->setText(ReservationPageState::formatWhen(state_->dateTime()));
        rebuildChoices();
    });
    // Fills the container for the first time, since no changed signal has arrived yet.
    rebuildChoices();
}

void ReservationFormSheet::rebuildChoices() {
    // Emptying first means the container holds just one of three things: the spinner, the notice
    // or the pair of combo boxes. Loading is tested first, so the notice waits until it is over.
    clearLayout(choicesLayout_);
    if (state_->loading()) {
        choicesLayout_->addWidget(new Spinner(24, 3, Theme::brand), 0, Qt::AlignCenter);
        return;
    }
    if (state_->floorUnavailable()) {
        auto* notice = new QLabel(T("floor_plan_unavailable"));
        notice->setObjectName(QStringLiteral("reservationFloorUnavailable"));
        Theme::setLook(notice, "hintBox");
        choicesLayout_->addWidget(notice);
        return;
    }
    const QString none = QStringLiteral("—");
    // The first entry has an empty id and stands for no area; the handler turns that id back into
    // nullopt. The table list works the same way.
    QList<MakeForm::ComboItem> areas{{QString(), none}};
    for (const Section& s : state_->areas()) areas.append({s.id, s.nom});
    MakeForm::ComboOptions areaOptions;
    areaOptions.initialValue = state_->chosenArea().value_or(QString());
    areaOptions.onChanged = [this](const QVariant& v) {
        const QString id = v.toString();
        // chooseArea() is a coroutine and runs in the background, while chooseTable() is a plain
        // call.
        runInBackground(state_->chooseArea(id.isEmpty() ? std::nullopt : std::optional<QString>(id)),
                        logBackgroundFailure(QStringLiteral("reservation free tables")));
    };
    // form_ outlives the combo boxes and may still hold a value from the previous build, so it is
    // set to the state's choice before the new box is made.
    form_->setRaw(kSection, areaOptions.initialValue);
    choicesLayout_->addWidget(MakeForm::comboBox(*form_, T("section"), areas, kSection, areaOptions));
    QList<MakeForm::ComboItem> tables{{QString(), none}};
    for (const TableSection& t : state_->tables()) tables.append({t.id, t.nom});
    MakeForm::ComboOptions tableOptions;
    tableOptions.initialValue = state_->chosenTable().value_or(QString());
    tableOptions.onChanged = [this](const QVariant& v) {
        const QString id = v.toString();
        state_->chooseTable(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    };
    // If the state no longer has a chosen table, this resets the form's value to the empty id as
    // well.
    form_->setRaw(kTable, tableOptions.initialValue);
    choicesLayout_->addWidget(MakeForm::comboBox(*form_, T("reservation_table"), tables, kTable, tableOptions));
}

QCoro::Task<void> ReservationFormSheet::pickDateTime() {
    // The form can be destroyed while either dialog is open, so self is tested after each wait,
    // before a member is used.
    QPointer<ReservationFormSheet> self(this);
    const QDateTime current = state_->dateTime();
    auto* calendar = new CalendarDialog(current.date(), false, state_->firstDay(), state_->lastDay(), window());
    calendar->open();
    const QVariant day = co_await calendar->result();
    // Only a QDate counts as an answer; a result of another type ends the picking here.
    if (!self || day.typeId() != QMetaType::QDate) co_return;
    auto* clock = new TimeDialog(current.time(), QString(), window());
    clock->open();
    const QVariant time = co_await clock->result();
    if (!self || time.typeId() != QMetaType::QTime) co_return;
    // Day and time are handed over in one call, so the state never combines a new day with the old
    // time.
    state_->pick(day.toDate(), time.toTime());
}

void ReservationFormSheet::submit() {
    // Field checks come first. save() can still refuse with a text of its own; it is shown as a
    // toast and the sheet stays open with what was typed.
    if (!form_->validate()) return;
    if (const std::optional<QString> error = state_->save()) {
        MakeForm::errorMessage(toasts_, *error, T("error"));
        return;
    }
    // Comes last because the connected handler closes the sheet that holds this form; no member
    // should be used after it.
    emit saved();
}
