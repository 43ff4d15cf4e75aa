#pragma once

#include "shop_admin/shop_settings_service.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>

class BottomSheet;
class FormState;
class QLabel;
class QWidget;
class ToastCenter;

// The frame every settings sheet of a shop shares: a white sheet at most 640 wide and 92 % of
// the window tall, the handle, the checkout look's header, an optional subtitle, the form
// scrolling, and cancel and save when the sheet saves.
namespace SettingsSheetFrame {

inline constexpr int kMaxWidth = 640;
inline constexpr double kMaxHeightFactor = 0.92;

struct Spec {
    QString icon;
    QString title;
    QString subtitle;
    QWidget* body = nullptr;  // the fields; owns the sheet's FormState
    std::function<void()> onSave;  // none: no action row
    QString objectName;
};
BottomSheet* show(QWidget* host, Spec spec);

// The common end of a save: the wait dialog while it runs, then the sheet closed with
// "shop_updated_success", or left open with what was typed and the failure's message.
using SaveTask = std::function<QCoro::Task<ShopSettingsService::Outcome>()>;
void runSave(QPointer<BottomSheet> sheet, ToastCenter& toasts, SaveTask task, QString successKey = QStringLiteral("shop_updated_success"),
             std::function<void(const ShopSettingsService::Outcome&)> after = {});

// The small grey texts between fields.
QLabel* hint(const QString& text, QWidget* parent = nullptr);
QLabel* heading(const QString& text, QWidget* parent = nullptr);
// A field's error shown beneath it, as the text fields show theirs.
QLabel* errorLine(QWidget* parent = nullptr);

}  // namespace SettingsSheetFrame
