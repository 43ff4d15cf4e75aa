/*
 * Puts a form into a bottom sheet and builds the pieces such a form is made of. A caller makes the
 * fields, groups them with moduleFormSection and hands the result to ModuleFormSheet::show as the
 * body, with a footer if it wants one; show lays them under the header and opens the sheet before
 * it returns. The fields report back through the callbacks they were given. The one thing
 * remembered between taps is the date a date field shows, which lives in its tap handler.
 */
#include "foundation/app_translations.h"
#include "ui/fit_scroll.h"
#include "ui/bottom_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "ui/heading_kit.h"
#include "ui/date_fields.h"
#include "ui/field_box.h"
#include "ui/icons.h"
#include "ui/module_page_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

BottomSheet* ModuleFormSheet::show(const ModuleFormSheet& s, QWidget* context) {
    auto* sheet = new BottomSheet(context, s.heightFactor, BottomSheet::Height::FitContent);
    auto* l = sheet->panelLayout();
    l->addWidget(HeadingKit::sheetHandle());
    l->addWidget(HeadingKit::sheetHeader(s.icon, s.subtitle, s.title));
    auto* scroll = new FitScroll;
    scroll->setObjectName(QStringLiteral("sheetBody"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::setLook(scroll, "paleBody");
    scroll->viewport()->setObjectName(QStringLiteral("sheetViewport"));
    Theme::setLook(scroll->viewport(), "paleBody");
    // The scroll area takes the body over and deletes it with itself. Without a body the sheet
    // still opens, with an empty middle.
    if (s.body) scroll->setWidget(s.body);
    // Stretch 1 gives the spare height to the body. The footer is added outside the scroll area,
    // so its buttons stay in view while the fields scroll.
    l->addWidget(scroll, 1);
    if (s.footer) {
        auto* band = new QWidget;
        band->setObjectName(QStringLiteral("sheetFooter"));
        band->setAttribute(Qt::WA_StyledBackground);
        Theme::setLook(band, "footerBar");
        auto* fl = new QVBoxLayout(band);
        fl->setContentsMargins(16, 8, 16, 16);
        fl->addWidget(s.footer);
        l->addWidget(band);
    }
    sheet->open();
    return sheet;
}

QWidget* moduleFormSection(const QString& title, const QString& icon, const QList<QWidget*>& children) {
    auto* holder = new QWidget;
    auto* hl = new QVBoxLayout(holder);
    // The card's rectangle includes its shadow, so the shadow is taken off the gap below: with a
    // bottom shadow of 6 the holder adds 10, which leaves 16 under the card's visible edge.
    hl->setContentsMargins(0, 0, 0, 12 - Card::shadowMargins().bottom() + 4);
    auto* card = new Card(holder);
    auto* l = new QVBoxLayout(card);
    const QMargins sm = Card::shadowMargins();
    l->setContentsMargins(sm.left() + 16, sm.top() + 16, sm.right() + 16, sm.bottom() + 16);
    l->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(Icons::label(icon, Theme::brand, 18, card));
    head->addWidget(HeadingKit::label(title, HeadingKit::heading(15), card), 1);
    l->addLayout(head);
    l->addSpacing(14);
    for (int i = 0; i < children.size(); ++i) {
        // The gap goes before each field but the first, so three fields get two gaps of 12.
        if (i) l->addSpacing(12);
        l->addWidget(children[i]);
    }
    hl->addWidget(card);
    return holder;
}

namespace ModuleFormFields {

QWidget* footer(std::function<void()> onCancel, std::function<void()> onSave, bool saving) {
    QWidget* row = CheckoutUiTheme::sheetActions(AppTranslations::tr(QStringLiteral("cancel")), std::move(onCancel),
                                                 std::move(onSave), AppTranslations::tr(QStringLiteral("save")),
                                                 {.compact = false, .busy = saving});
    // The band in ModuleFormSheet::show brings its own margins, and the row's would add to them.
    row->layout()->setContentsMargins(0, 0, 0, 0);
    // The buttons are found by the names sheetActions gives them; a rename there has to be
    // followed here.
    row->findChild<QWidget*>(QStringLiteral("sheetActionsCancel"))->setObjectName(QStringLiteral("footerCancel"));
    row->findChild<QWidget*>(QStringLiteral("sheetActionsConfirm"))->setObjectName(QStringLiteral("footerSave"));
    return row;
}

QWidget* date(QWidget* context, const QString& label, std::function<void(const QDate&)> onPicked, std::optional<QDate> value) {
    auto* field = new TapField(QStringLiteral("calendar"), true);
    field->setText(DateBounds::dayMonthYear(value));
    // The field shows the date picked and opens on it next time, whether or not its form is rebuilt.
    auto shown = std::make_shared<std::optional<QDate>>(value);
    QObject::connect(field, &TapField::tapped, field, [field, context, onPicked, shown] {
        auto* dlg = new CalendarDialog(DateBounds::openingDate(*shown, QDate::currentDate()), false, DateBounds::first,
                                       DateBounds::last, context ? context : field);
        // The dialog can outlast the field, for instance when the form is rebuilt meanwhile. The
        // guarded pointer is then null and only the text update is skipped.
        QPointer<TapField> target(field);
        dlg->onPicked([onPicked, shown, target](const QVariant& v) {
            const QDate picked = v.toDate();
            // An invalid pick keeps the date shown before, yet onPicked still receives it, so
            // callers must expect an invalid QDate. The callback comes last because it may rebuild
            // the form and take the field with it.
            if (picked.isValid()) *shown = picked;
            if (target) target->setText(DateBounds::dayMonthYear(*shown));
            if (onPicked) onPicked(picked);
        });
        dlg->open();
    });
    return new FieldBox(label, field, FieldBox::Look::Module);
}

QWidget* employer(const QString& label, std::optional<QString> name, std::function<void()> onTap) {
    auto* field = new TapField(QStringLiteral("person"), true);
    // No name and an empty name are treated alike: both show the choose_employee text.
    const bool has = name && !name->isEmpty();
    field->setText(has ? *name : AppTranslations::tr(QStringLiteral("choose_employee")), !has);
    QObject::connect(field, &TapField::tapped, field, [cb = std::move(onTap)] {
        if (cb) cb();
    });
    return new FieldBox(label, field, FieldBox::Look::Module);
}

}  // namespace ModuleFormFields
