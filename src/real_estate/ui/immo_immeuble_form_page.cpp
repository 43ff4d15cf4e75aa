/*
 * Edits or creates a building in a sheet whose middle part follows the state of the owners' list:
 * spinner, error with retry, or the fields. The fields register themselves in a shared form under
 * fixed names; saving validates that form, reads it back by the same names and hands the values to
 * the state. The save runs as a coroutine that may outlast the sheet, so it keeps its own hold on
 * the state and checks the page again after waiting. A successful save first answers the caller,
 * then closes the sheet.
 */
#include "real_estate/ui/immo_immeuble_form_page.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "real_estate/ui/immobilier_theme.h"
#include "ui/clear_layout.h"
#include "ui/form_state.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/module_page_ui.h"
#include "ui/theme.h"
#include "ui/theme_figure_colours.h"
#include "ui/toast_layer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
namespace IifN {
// Each name is both the field's key in the form and the object name that save() searches for to
// scroll to a refused field, so building, reading and searching must share these constants.
const QString nom = QStringLiteral("nom");
const QString description = QStringLiteral("description");
const QString adresse = QStringLiteral("adresse");
const QString ville = QStringLiteral("ville");
const QString quartier = QStringLiteral("quartier");
const QString etages = QStringLiteral("nombre_etages");
const QString proprietaire = QStringLiteral("proprietaire_id");
}  // namespace IifN

// Equal stretches above and below keep the child in the middle of whatever height the sheet has.
// The wrapper is returned without a parent and belongs to the layout it is added to.
QWidget* iifpCentred(QWidget* child) {
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    v->addStretch(1);
    v->addWidget(child, 0, Qt::AlignHCenter);
    v->addStretch(1);
    return w;
}
}  // namespace

// The building in the arguments decides the mode: present, the sheet edits it; absent, it creates
// one. Only the content inside the scroll area is redrawn later; the footer is added beside it
// once, so its buttons stay in sight and in place in every status.
ImmoImmeubleFormPage::ImmoImmeubleFormPage(ImmoUiSources sources, const ImmoImmeubleFormScreen::Args& args, Navigator& nav, Answer answer,
                                           QWidget* parent)
    : ImmoCrudSheet(nav, QStringLiteral("immoImmeubleForm"), QStringLiteral("apartment"),
                    args.immeuble ? T("immo_building_edit") : T("immo_building_new"),
                    ImmoImmeubleFormState::subtitle(), parent),
      sources_(sources), state_(std::make_shared<ImmoImmeubleFormState>(sources.immo, args.shop, args.immeuble)),
      form_(new FormState(this)), answer_(std::move(answer)) {
    auto* host = new QWidget;
    content_ = new QVBoxLayout(host);
    content_->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("immoImmeubleFormScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidget(host);
    formArea()->layout()->addWidget(scroll_);
    // The footer's callbacks go through a guarded pointer, so a click that arrives after the page
    // is gone does nothing.
    QPointer<ImmoImmeubleFormPage> self(this);
    QWidget* footer = ModuleFormFields::footer([self] {
        if (self) self->immoCloseModal();
    }, [self] {
        if (self) self->save();
    }, false);
    footer->setContentsMargins(16, 8, 16, 8);
    formArea()->layout()->addWidget(footer);
    // The save button is taken to be the last button found in the footer, so this depends on the
    // order in which the footer creates its buttons. Without any button the pointer stays null.
    save_ = footer->findChildren<QPushButton*>().isEmpty() ? nullptr : footer->findChildren<QPushButton*>().last();
    // The owners may arrive at any time after construction. The direct call below draws the status
    // as it is now, and the signal redraws it when it changes.
    connect(state_.get(), &ImmoImmeubleFormState::ownersChanged, this, &ImmoImmeubleFormPage::buildContent);
    buildContent();
}

ImmoImmeubleFormPage::~ImmoImmeubleFormPage() = default;

// Empties the content and draws it from the owners' status alone, so it can be called at any
// moment: by the constructor, by the owners' signal and after a retry. The two statuses without
// fields return early.
void ImmoImmeubleFormPage::buildContent() {
    // The typed values survive a rebuild (the owners' answer): the form keeps them by name.
    clearLayout(content_);
    switch (state_->ownersStatus()) {
    case ImmoImmeubleFormState::Owners::loading: {
        auto* spinner = new QProgressBar;
        spinner->setObjectName(QStringLiteral("immoImmeubleFormLoading"));
        // An empty range turns the bar into a busy indicator without a percentage.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedWidth(120);
        content_->addWidget(iifpCentred(spinner), 1);
        return;
    }
    case ImmoImmeubleFormState::Owners::failed: {
        auto* retry = new QPushButton(T("retry"));
        retry->setObjectName(QStringLiteral("immoImmeubleFormRetry"));
        connect(retry, &QPushButton::clicked, this, [this] {
            // The redraw follows at once, so the sheet shows the status the retry has just set
            // without waiting for the signal.
            state_->retryOwners();
            buildContent();
        });
        content_->addWidget(ImmoKit::emptyState(QStringLiteral("error_outline"), T("immo_owners_unavailable"),
                                                state_->ownersError(), retry),
                            1);
        return;
    }
    case ImmoImmeubleFormState::Owners::ready: break;
    }
    const ImmoImmeubleFormState::Values initial = state_->initialValues();
    // Builds one text field and registers it in the form under its name. The number flag sets only
    // a keyboard hint, which does not hold back every input, so the floor count still needs its
    // own check.
    const auto text = [this](const QString& label, const QString& name, const QString& value, std::function<QString(const QString&)> check,
                             bool number = false) {
        MakeForm::TextFieldOptions o;
        o.initialValue = value;
        o.validator = std::move(check);
        o.look = FieldBox::Look::Module;
        if (number) o.keyboardType = Qt::ImhDigitsOnly;
        return MakeForm::textField(*form_, label, name, o);
    };
    // The name, the address and the floor count carry a check; an empty function leaves a field
    // without one. A newly checked field must also join the list in save(), or its refusal will
    // not be scrolled to.
    QList<QWidget*> fields{
        text(T("immo_building_name"), IifN::nom, initial.nom, ImmoImmeubleFormState::checkRequired),
        text(T("immo_description_optional"), IifN::description, initial.description, {}),
        text(T("address"), IifN::adresse, initial.adresse, ImmoImmeubleFormState::checkRequired),
        text(T("immo_city"), IifN::ville, initial.ville, {}),
        text(T("immo_district"), IifN::quartier, initial.quartier, {}),
        text(T("immo_floor_count"), IifN::etages, initial.nombreEtages, ImmoImmeubleFormState::checkFloors, true),
    };
    if (state_->showsOwnerField()) {
        QList<MakeForm::ComboItem> items;
        for (const ImmoImmeubleFormState::OwnerEntry& e : state_->ownerEntries()) items << MakeForm::ComboItem{e.id, e.nom};
        MakeForm::ComboOptions o;
        // An empty owner id becomes an invalid QVariant, meaning no initial choice, instead of an
        // empty text that would have to match an entry.
        o.initialValue = initial.proprietaireId.isEmpty() ? QVariant() : QVariant(initial.proprietaireId);
        o.look = FieldBox::Look::Module;
        fields << MakeForm::comboBox(*form_, T("immo_owner"), items, IifN::proprietaire, o);
    }
    auto* body = new QWidget;
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(16, 16, 16, 16);
    v->setSpacing(12);
    v->addWidget(ImmoKit::formSection(T("immo_building_section"), QStringLiteral("apartment"), fields));
    if (!state_->isEdit()) {
        auto* info = new QWidget;
        info->setObjectName(QStringLiteral("immoImmeubleFormInfo"));
        auto* row = new QHBoxLayout(info);
        row->setContentsMargins(12, 10, 12, 10);
        row->addWidget(Icons::label(QStringLiteral("info"), Theme::figureColours().notice, 20, info), 0, Qt::AlignTop);
        auto* note = new QLabel(T("immo_building_units_hint"));
        note->setWordWrap(true);
        row->addWidget(note, 1);
        v->addWidget(info);
    }
    v->addStretch(1);
    content_->addWidget(body);
}

// Reads the form as it stands, without validating or trimming; save() calls it only after
// validation. The owner is read only if its field was registered, otherwise the id keeps its
// default.
ImmoImmeubleFormState::Values ImmoImmeubleFormPage::values() const {
    ImmoImmeubleFormState::Values v;
    v.nom = form_->raw(IifN::nom).toString();
    v.description = form_->raw(IifN::description).toString();
    v.adresse = form_->raw(IifN::adresse).toString();
    v.ville = form_->raw(IifN::ville).toString();
    v.quartier = form_->raw(IifN::quartier).toString();
    v.nombreEtages = form_->raw(IifN::etages).toString();
    if (form_->has(IifN::proprietaire)) v.proprietaireId = form_->raw(IifN::proprietaire).toString();
    return v;
}

// The footer's button is there in every status, so the first line turns away a click before the
// fields exist as well as a second click during a save.
void ImmoImmeubleFormPage::save() {
    if (saving_ || state_->ownersStatus() != ImmoImmeubleFormState::Owners::ready) return;
    if (!form_->validate()) {
        // The first refused field is brought into sight, its message under it.
        for (const QString& name : {IifN::nom, IifN::adresse, IifN::etages})
            if (!form_->error(name).isEmpty()) {
                if (auto* field = findChild<QWidget*>(name)) scroll_->ensureWidgetVisible(field->parentWidget() ? field->parentWidget() : field);
                break;
            }
        return;
    }
    // Set before the coroutine starts, so that no second save can slip in. Only a failure clears
    // it: after a success the sheet closes and the flag has no further use.
    saving_ = true;
    QPointer<ImmoImmeubleFormPage> self(this);
    // The lambda captures nothing and takes the page and values as parameters: parameters live in
    // the coroutine's frame, while captures would vanish with the lambda object once the call
    // returns at its first wait.
    runInBackground([](QPointer<ImmoImmeubleFormPage> page, ImmoImmeubleFormState::Values v) -> QCoro::Task<void> {
        // What is needed after the wait is fetched before it, while the page certainly exists. The
        // shared pointer keeps the state alive through the save even if the sheet is closed; the
        // toast centre has to outlive the sheet by itself.
        ToastCenter& toasts = page->sources_.toasts;
        const std::shared_ptr<ImmoImmeubleFormState> state = page->state_;
        const bool creating = !state->isEdit();
        // The wait indicator is switched on and off in pairs. The catch-all turns any failure into
        // a message, so the switch-off below is reached on both paths.
        MakeForm::waitWidget(true);
        std::optional<BienImmobilier> saved;
        QString why;
        try {
            auto saving = state->save(std::move(v));
            saved = co_await saving;
        } catch (...) {
            why = ImmoImmeubleFormState::messageOf(std::current_exception());
        }
        MakeForm::waitWidget(false);
        // No saved building means the save threw. The flag is released and the sheet stays open
        // with what was typed, ready for another try.
        if (!saved) {
            if (page) page->saving_ = false;
            MakeForm::errorMessage(toasts, why, T("error"));
            co_return;
        }
        // If the sheet was closed during the save, nobody is answered, but the success message
        // still appears because the building was saved all the same.
        if (page) {
            page->answer_(*saved);
            page->immoCloseModal();
        }
        MakeForm::successMessage(toasts, creating ? T("immo_building_created") : T("immo_building_updated"),
                                 T("success"));
    }(self, values()));
}

// The factory keeps its own copy of the sources, since it is called long after this function
// returns. It makes a new page for each opening and passes the page's answer on to the
// navigator's.
void registerImmoImmeubleFormScreen(ImmoUiSources sources) {
    ScreenPages<ImmoImmeubleFormScreen>::add([sources](const ImmoImmeubleFormScreen::Args& args, Navigator& nav,
                                                       ScreenPages<ImmoImmeubleFormScreen>::Answer answer) -> QWidget* {
        return new ImmoImmeubleFormPage(sources, args, nav, [answer](BienImmobilier b) { answer(std::move(b)); });
    });
}
