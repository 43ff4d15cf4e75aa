/*
 * Lays out the form for a new absence and binds its inputs to an AbsenceFormState, which holds the
 * values and does the saving. Edits go from the widgets into the state, the two date fields also
 * read their day back from it, and runSave passes the state's outcome on to the base page. The
 * registration makes the form reachable through the navigator and hands its string id to the
 * opener.
 */
#include "hr/ui/absence_form_page.h"

#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "hr/absence_form_state.h"
#include "ui/field_box.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QPlainTextEdit>

AbsenceFormPage::AbsenceFormPage(HrUiSources sources, const AbsenceFormScreen::Args& args, Navigator& nav, Answer answer, QWidget* parent)
    : HrRequestFormPage(sources, nav, new AbsenceFormState(sources.hr, args.shop),
                        Look{QStringLiteral("absence"), trKey("new_absence"), trKey("rh_mod_absences_sub"), QStringLiteral("event"),
                             trKey("absence_details"), UserAction::gererAbsences},
                        std::move(answer), parent) {
    AbsenceFormState* st = &state();
    auto* kind = new QComboBox;
    kind->setObjectName(QStringLiteral("absenceType"));
    Theme::setLook(kind, "module");
    // The enum value travels as each item's int data, so the selection and the handler below
    // depend neither on the order of the kinds nor on their translated labels.
    for (TypeAbsence t : TypeAbsences::all()) kind->addItem(AppTranslations::tr(TypeAbsences::labelKey(t)), int(t));
    kind->setCurrentIndex(kind->findData(int(st->type())));
    connect(kind, &QComboBox::activated, st, [st, kind](int i) { st->setType(TypeAbsence(kind->itemData(i).toInt())); });
    QPlainTextEdit* justification = lines(QStringLiteral("absenceJustification"), 3);
    connect(justification, &QPlainTextEdit::textChanged, st, [st, justification] { st->setJustification(justification->toPlainText()); });
    build({employeeField(), new FieldBox(AppTranslations::tr(QStringLiteral("absence_type")), kind, FieldBox::Look::Module),
           pair(dateField(trKey("from"), QStringLiteral("absenceFrom"), [st] { return st->debut(); }, [st](const QDate& d) { st->setDebut(d); }),
                dateField(trKey("to"), QStringLiteral("absenceTo"), [st] { return st->fin(); }, [st](const QDate& d) { st->setFin(d); })),
           new FieldBox(AppTranslations::tr(QStringLiteral("justification_optional")), justification, FieldBox::Look::Module)});
}

// The cast is unchecked: it holds because the constructor gives the base an AbsenceFormState, so
// the two must change together.
AbsenceFormState& AbsenceFormPage::state() const { return static_cast<AbsenceFormState&>(requestState()); }

HrRequestFormState::Outcome AbsenceFormPage::runSave() { return state().save(); }

void registerAbsenceFormScreen(HrUiSources sources) {
    // The factory keeps its own copy of the sources, as it runs long after this call has returned.
    ScreenPages<AbsenceFormScreen>::add(
        [sources](const AbsenceFormScreen::Args& args, Navigator& nav, ScreenPages<AbsenceFormScreen>::Answer answer) -> QWidget* {
            return new AbsenceFormPage(sources, args, nav, [answer](QString id) { answer(std::move(id)); });
        });
}
