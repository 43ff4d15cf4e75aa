/*
 * Builds the bottom sheet that settings forms sit in, and runs the save that ends it. show()
 * stacks the fixed parts and the scrolling body from top to bottom, opens the sheet and returns
 * it. Its save button only calls the given onSave; closing after a save is the work of runSave(),
 * which takes the sheet back as a guarded pointer. The label helpers at the end give the forms'
 * small texts one look.
 */
#include "shop_admin/ui/settings_sheet_frame.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "ui/bottom_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "ui/fit_scroll.h"
#include "ui/heading_kit.h"
#include "ui/make_form.h"
#include "ui/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace SettingsSheetFrame {

BottomSheet* show(QWidget* host, Spec spec) {
    auto* sheet = new BottomSheet(host, kMaxHeightFactor, BottomSheet::Height::FitContent);
    sheet->setMaxPanelWidth(kMaxWidth);
    if (!spec.objectName.isEmpty()) sheet->setObjectName(spec.objectName);
    auto* l = sheet->panelLayout();
    l->addWidget(HeadingKit::sheetHandle());
    l->addWidget(CheckoutUiTheme::sheetHeader(spec.icon, spec.title));
    if (!spec.subtitle.isEmpty()) {
        auto* sub = HeadingKit::label(spec.subtitle, CheckoutUiTheme::subtitle());
        sub->setObjectName(QStringLiteral("settingsSheetSubtitle"));
        sub->setWordWrap(true);
        sub->setContentsMargins(20, 0, 20, 4);
        l->addWidget(sub);
    }
    // The stretch of 1 below gives spare height to the body, so the header and the action row keep
    // theirs.
    auto* scroll = new FitScroll;
    scroll->setObjectName(QStringLiteral("settingsSheetBody"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the body; without one it stays empty.
    if (spec.body) {
        spec.body->setContentsMargins(20, 8, 20, 8);
        scroll->setWidget(spec.body);
    }
    l->addWidget(scroll, 1);
    if (spec.onSave) {
        // The cancel callback may outlive the sheet, so it checks a guarded pointer that turns
        // null on deletion.
        QPointer<BottomSheet> guard(sheet);
        l->addWidget(CheckoutUiTheme::sheetActions(
            T("cancel"), [guard] { if (guard) guard->close(); }, spec.onSave, T("save")));
    }
    sheet->open();
    return sheet;
}

void runSave(QPointer<BottomSheet> sheet, ToastCenter& toasts, SaveTask task, QString successKey,
             std::function<void(const ShopSettingsService::Outcome&)> after) {
    MakeForm::waitWidget(true);
    // The coroutine lambda captures nothing: parameters are kept in the coroutine's frame, while
    // captures would die with the temporary lambda at the first suspension. toasts is still a
    // reference and must outlive the save.
    runInBackground(
        [](QPointer<BottomSheet> sheet, ToastCenter& toasts, SaveTask task, QString successKey,
           std::function<void(const ShopSettingsService::Outcome&)> after) -> QCoro::Task<void> {
            QCoro::Task<ShopSettingsService::Outcome> saving = task();
            const ShopSettingsService::Outcome out = co_await saving;
            MakeForm::waitWidget(false);
            if (!out.ok) {
                // What was typed stays for another try.
                MakeForm::errorMessage(toasts, AppTranslations::tr(out.errorKey), T("error"));
                co_return;
            }
            // The sheet may have been destroyed during the wait; the success message and the
            // callback run all the same.
            if (sheet) sheet->close();
            MakeForm::successMessage(toasts, AppTranslations::tr(successKey), T("operation_successful"));
            if (after) after(out);
        }(std::move(sheet), toasts, std::move(task), std::move(successKey), std::move(after)),
        [&toasts](std::exception_ptr) {
            // An exception skips the lines after the co_await, so the wait dialog is also taken
            // down here. No outcome arrived to give an errorKey, hence the fixed message.
            MakeForm::waitWidget(false);
            MakeForm::errorMessage(toasts, T("shop_update_failed"), T("error"));
        });
}

QLabel* hint(const QString& text, QWidget* parent) {
    auto* l = HeadingKit::label(text, CheckoutUiTheme::subtitle(12), parent);
    l->setWordWrap(true);
    return l;
}

QLabel* heading(const QString& text, QWidget* parent) {
    auto* l = HeadingKit::label(text, CheckoutUiTheme::title(15), parent);
    l->setWordWrap(true);
    return l;
}

// Starts empty and hidden, so it takes no room in the form until the caller sets a text and shows
// it.
QLabel* errorLine(QWidget* parent) {
    auto* l = HeadingKit::label(QString(), CheckoutUiTheme::subtitle(12, Theme::errorRed), parent);
    l->setObjectName(QStringLiteral("fieldError"));
    l->setWordWrap(true);
    l->hide();
    return l;
}

}  // namespace SettingsSheetFrame
