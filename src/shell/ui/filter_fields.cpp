/*
 * Builds two filter inputs and ties them to their caller through callbacks: a date range field
 * that only reports taps and clearing, and a user search that goes through UserChoices. Both
 * return a widget without a parent set here, for the caller to place.
 */
#include "shell/ui/filter_fields.h"

#include "ui/date_fields.h"
#include "ui/make_form.h"
#include "ui/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace FilterFields {

QWidget* dateRange(const QString& label, const QString& objectName, std::function<void()> onTap, std::function<void()> onCleared,
                   TapField** fieldOut) {
    auto* field = new TapField(QStringLiteral("date_range"), true);
    field->setObjectName(objectName);
    field->setClearable(true);
    QObject::connect(field, &TapField::tapped, field, [onTap = std::move(onTap)] { if (onTap) onTap(); });
    QObject::connect(field, &TapField::cleared, field, [onCleared = std::move(onCleared)] { if (onCleared) onCleared(); });
    auto* box = new QWidget;
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    auto* title = new QLabel(label, box);
    Theme::setLook(title, "fieldLabel");
    v->addWidget(title);
    v->addWidget(field);
    // The field belongs to the returned box through its layout, so this pointer lasts no longer
    // than the box.
    if (fieldOut) *fieldOut = field;
    return box;
}

// Suggestions travel as user ids, and the name or the user is looked up again in c.users() when
// needed. An id no longer found there shows an empty row and chooses nobody.
QWidget* users(const QString& label, const QString& objectName, UserChoices c, QLineEdit** editOut) {
    MakeForm::AutocompleteSpec spec;
    spec.label = label;
    spec.source = [c](const QString& text) {
        QList<QVariant> out;
        for (const Utilisateur& u : c.suggestions(text)) out << QVariant(u.id);
        return out;
    };
    spec.rowText = [c](const QVariant& v) {
        for (const Utilisateur& u : c.users())
            if (u.id == v.toString()) return u.nom;
        return QString();
    };
    spec.onSelected = [c](const QVariant& v) {
        for (const Utilisateur& u : c.users())
            if (u.id == v.toString()) c.choose(u);
    };
    QLineEdit* edit = nullptr;
    QWidget* field = MakeForm::autocomplete(spec, &edit);
    edit->setObjectName(objectName);
    edit->setClearButtonEnabled(true);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [c](const QString& t) {
        // Emptying the text drops the choice, but only if there is one: typing and erasing without
        // picking does not call clear.
        if (t.isEmpty() && c.chosen()) c.clear();
    });
    if (editOut) *editOut = edit;
    return field;
}

}  // namespace FilterFields
