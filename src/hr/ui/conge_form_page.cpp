/*
 * Assembles the leave form from the field builders of HrRequestFormPage and ties every field to a
 * CongeFormState. Edits go into the state as they happen, so runSave() reads no widget and just
 * calls the state's save(). The registration at the end lets the navigator build the page and
 * hands the answer's id back to whoever opened it.
 */
#include "hr/ui/conge_form_page.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "hr/conge_form_state.h"
#include "ui/field_box.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QPlainTextEdit>

CongeFormPage::CongeFormPage(HrUiSources sources, const CongeFormScreen::Args& args, Navigator& nav, Answer answer, QWidget* parent)
    : HrRequestFormPage(sources, nav, new CongeFormState(sources.hr, args.shop),
                        Look{QStringLiteral("conge"), trKey("new_leave_request"), trKey("rh_mod_leaves_sub"), QStringLiteral("calendar"),
                             trKey("leave_details"), UserAction::gererConges},
                        std::move(answer), parent) {
    CongeFormState* st = &state();
    auto* kind = new QComboBox;
    kind->setObjectName(QStringLiteral("congeType"));
    Theme::setLook(kind, "module");
    // Each entry carries its enum value as data, so the selection and the handler below do not
    // depend on the order of the list.
    for (TypeConge t : TypeConges::all()) kind->addItem(AppTranslations::tr(TypeConges::labelKey(t)), int(t));
    kind->setCurrentIndex(kind->findData(int(st->type())));
    // The activated signal comes from the user's choice only, so the preselection above does not
    // write back to the state.
    connect(kind, &QComboBox::activated, st, [st, kind](int i) { st->setType(TypeConge(kind->itemData(i).toInt())); });
    QPlainTextEdit* motif = lines(QStringLiteral("congeMotif"), 3);
    connect(motif, &QPlainTextEdit::textChanged, st, [st, motif] { st->setMotif(motif->toPlainText()); });
    // The fields are passed in their display order, the two dates side by side. The date fields
    // get a getter and a setter and so keep no date of their own here.
    build({employeeField(), new FieldBox(AppTranslations::tr(QStringLiteral("leave_type")), kind, FieldBox::Look::Module),
           pair(dateField(trKey("from"), QStringLiteral("congeFrom"), [st] { return st->debut(); }, [st](const QDate& d) { st->setDebut(d); }),
                dateField(trKey("to"), QStringLiteral("congeTo"), [st] { return st->fin(); }, [st](const QDate& d) { st->setFin(d); })),
           new FieldBox(AppTranslations::tr(QStringLiteral("reason_optional")), motif, FieldBox::Look::Module)});
}

// The cast is unchecked; it holds because the constructor gives the base a CongeFormState and
// nothing else.
CongeFormState& CongeFormPage::state() const { return static_cast<CongeFormState&>(requestState()); }

HrRequestFormState::Outcome CongeFormPage::runSave() { return state().save(); }

void registerCongeFormScreen(HrUiSources sources) {
    // The factory keeps its own copy of the sources and makes a new page at each opening.
    ScreenPages<CongeFormScreen>::add(
        [sources](const CongeFormScreen::Args& args, Navigator& nav, ScreenPages<CongeFormScreen>::Answer answer) -> QWidget* {
            return new CongeFormPage(sources, args, nav, [answer](QString id) { answer(std::move(id)); });
        });
}
