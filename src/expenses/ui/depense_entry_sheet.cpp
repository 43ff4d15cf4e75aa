/*
 * Opens the sheets through which a movement is entered: first the choice between an expense and a
 * cash entry, then the form. wrap() gives both their sheet, sized by whether the window counts as
 * a phone's, and the detail sheet uses it as well. A choice closes its sheet before calling the
 * caller back, while show() closes the form's sheet only for outcomes that ask for it.
 */
#include "expenses/ui/depense_entry_sheet.h"

#include "expenses/ui/tinted_surface.h"
#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "ui/bottom_sheet.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/tap_widgets.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {
const QColor kOut(0xFFEF4444);
const QColor kIn(0xFF10B981);
constexpr int kSheetWidth = 560;

// Judges the window that holds the host, not the host's own size. Without a window the answer is
// false, which gives the wide layout.
bool phoneWindow(QWidget* host) {
    const QWidget* w = ModalOverlay::hostWindow(host);
    return w && isMobile(ScreenMetrics{QSizeF(w->size()), 1.0});
}

}  // namespace

namespace DepenseEntrySheet {

// The subtitle comes before the title. Both are strings, so swapping them would still compile.
QWidget* actionChoice(const QColor& color, const QString& icon, std::function<void()> onTap, const QString& subtitle,
                      const QString& title, const QString& name, bool iconTile) {
    auto* b = new TintedSurface(color, 0.08, 0.3, 14);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(84);
    auto* row = new QHBoxLayout(b);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);
    if (iconTile) {
        auto* tile = new TintedSurface(color, 1.0, 0, 10, b);
        tile->setFixedSize(44, 44);
        auto* tl = new QHBoxLayout(tile);
        tl->setContentsMargins(0, 0, 0, 0);
        tl->addWidget(Icons::label(icon, Qt::white, 24, tile), 0, Qt::AlignCenter);
        row->addWidget(tile);
    } else {
        row->addWidget(Icons::label(icon, color, 28, b));
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* t = new QLabel(title, b);
    Theme::setText(t, Theme::tokens().type.control, 700, Theme::Tone::ink);
    auto* s = new QLabel(subtitle, b);
    s->setWordWrap(true);
    Theme::setText(s, Theme::tokens().type.small, 500, Theme::Tone::slate);
    texts->addWidget(t);
    texts->addWidget(s);
    row->addLayout(texts, 1);
    row->addWidget(Icons::label(QStringLiteral("chevron_right"), color, 22, b));
    DebouncedTap::wrap(b, std::move(onTap));
    return b;
}

// Returns the sheet unopened, so the caller can finish its setup and then call open(). It starts
// out not dismissible; a caller wanting otherwise must change that afterwards, as
// showActionSheet() does.
BottomSheet* wrap(QWidget* content, QWidget* host, bool expand) {
    const bool phone = phoneWindow(host);
    auto* sheet = new BottomSheet(host, phone ? 0.92 : 0.86, expand ? BottomSheet::Height::Exact : BottomSheet::Height::FitContent);
    // Only wide windows get the width limit.
    if (!phone) sheet->setMaxPanelWidth(kSheetWidth);
    sheet->setDismissible(false);
    sheet->panelLayout()->addWidget(content, 1);
    return sheet;
}

BottomSheet* showActionSheet(QWidget* host, std::function<void()> onExpense, std::function<void()> onCashEntry) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("depenseActionSheet"));
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 16);
    v->setSpacing(10);
    v->addWidget(HeadingKit::sheetHandle());
    v->addWidget(HeadingKit::sheetHeader(QStringLiteral("swap_horiz"), QString(), T("expense_choose_action")));
    auto* choices = new QVBoxLayout;
    choices->setContentsMargins(16, 0, 16, 0);
    choices->setSpacing(10);
    BottomSheet* sheet = wrap(content, host, false);
    // The choice sheet may be dismissed; the forms may not.
    sheet->setDismissible(true);
    QPointer<BottomSheet> s(sheet);
    // Wraps a callback so that the choice sheet closes first and the next one does not open over
    // it. The guarded pointer covers a sheet already destroyed, and the callback still runs then.
    const auto then = [s](std::function<void()> next) {
        return [s, next = std::move(next)] {
            if (s) s->close();
            if (next) next();
        };
    };
    choices->addWidget(actionChoice(kOut, QStringLiteral("trending_down"), then(std::move(onExpense)), T("expense_out_action_hint"),
                                    T("expense_out_action"), QStringLiteral("choiceExpense")));
    choices->addWidget(actionChoice(kIn, QStringLiteral("trending_up"), then(std::move(onCashEntry)), T("expense_in_action_hint"),
                                    T("expense_in_action"), QStringLiteral("choiceCashEntry")));
    v->addLayout(choices);
    sheet->open();
    return sheet;
}

BottomSheet* show(QWidget* host, std::shared_ptr<DepenseEntryState> state, FilePicker& picker, ToastCenter& toasts,
                  ProduitImageLoader& images, DepenseEntryForm::Done onDone) {
    // The form needs its callback before the sheet exists, and the sheet needs the form. The
    // callback therefore shares this holder, which is empty until wrap() has returned.
    auto sheetHolder = std::make_shared<QPointer<BottomSheet>>();
    // The phone layout is decided here once and does not follow a later resize of the window.
    auto* form = new DepenseEntryForm(
        std::move(state), picker, images, toasts,
        [sheetHolder, onDone](const DepenseEntryState::Outcome& o) {
            // An outcome that does not close the sheet leaves the form open with its values;
            // onDone hears of both kinds.
            if (o.closesSheet() && *sheetHolder) (*sheetHolder)->close();
            if (onDone) onDone(o);
        },
        phoneWindow(host));
    BottomSheet* sheet = wrap(form, host, true);
    *sheetHolder = sheet;
    // Serves both the header's close button and "cancel", which emit the same signal.
    QObject::connect(form, &DepenseEntryForm::closeAsked, sheet, [sheet] { sheet->close(); });
    sheet->open();
    return sheet;
}

}  // namespace DepenseEntrySheet
