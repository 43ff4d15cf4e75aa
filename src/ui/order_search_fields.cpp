/*
 * Fills a row with a text field and a date-range picker, both made by MakeForm on the caller's
 * form state. Each takes a stretch of 1, so they share the width of the caller's layout. Nothing
 * is kept here: typed text goes straight to onSearch, and picked days are turned into a DayRange
 * for onRange.
 */
#include "ui/order_search_fields.h"

#include "foundation/app_translations.h"
#include "ui/make_form.h"

#include <QBoxLayout>
#include <QLineEdit>

namespace OrderSearchFields {
void add(QBoxLayout* into, FormState& form, std::function<void(const QString&)> onSearch,
         std::function<void(std::optional<DayRange>)> onRange) {
    MakeForm::TextFieldOptions search;
    search.prefixIcon = QStringLiteral("search");
    search.onChanged = std::move(onSearch);
    QWidget* searchField = MakeForm::textField(form, AppTranslations::tr(QStringLiteral("search_by_order_number")),
                                               QStringLiteral("terme"), search);
    // The field comes back as a plain QWidget, so its inner edit has to be looked up; without one
    // the field merely lacks the clear button.
    if (auto* edit = searchField->findChild<QLineEdit*>()) edit->setClearButtonEnabled(true);
    into->addWidget(searchField, 1);
    MakeForm::DateRangeOptions range;
    range.allowClear = true;
    into->addWidget(MakeForm::datePicker(
                        form, QDate(2023, 1, 1), AppTranslations::tr(QStringLiteral("filter_by_date")), QDate(2100, 1, 1),
                        QStringLiteral("date_range"),
                        [onRange = std::move(onRange)](const QVariant& v) {
                            // Two dates in the list make a range; a list of another size, such as
                            // the empty one of a cleared picker, becomes nullopt.
                            const QVariantList l = v.toList();
                            if (l.size() == 2) onRange(DayRange{l[0].toDate(), l[1].toDate()});
                            else onRange(std::nullopt);
                        },
                        QMargins(0, 0, 0, 0), QStringLiteral("date_range"), range),
                    1);
}
}  // namespace OrderSearchFields
