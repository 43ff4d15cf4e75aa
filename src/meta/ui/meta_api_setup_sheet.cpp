/*
 * Puts the set-up view in a bottom sheet, in two forms: a coroutine that finishes when the sheet
 * has closed, and a plain call that runs this coroutine in the background and logs a failure.
 */
#include "meta/ui/meta_api_setup_sheet.h"

#include "foundation/offline_safe.h"
#include "meta/ui/meta_api_setup_view.h"
#include "ui/bottom_sheet.h"
#include "ui/fit_scroll.h"
#include "ui/heading_kit.h"
#include "ui/theme.h"

#include <QVBoxLayout>

QCoro::Task<void> openMetaApiSetupSheet(QWidget* host, MetaUiSources sources, Boutique shop, std::function<void()> onChanged) {
    auto* sheet = new BottomSheet(host, 0.78, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("metaApiSetupSheet"));
    sheet->setPanelColor(Theme::tokens().colors.surface);
    sheet->panelLayout()->addWidget(HeadingKit::sheetHandle(sheet->panel()));
    // As tall as the steps need, scrolling past the sheet's limit.
    auto* scroll = new FitScroll(120, sheet->panel());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The view's header button closes the sheet through this callback, which also ends the wait on
    // result() below.
    auto* view = new MetaApiSetupView(sources, std::move(shop), std::move(onChanged), [sheet] { sheet->close(); });
    scroll->setWidget(view);
    sheet->panelLayout()->addWidget(scroll, 1);
    // Whatever the sheet started stops quietly once it is closed.
    QObject::connect(sheet, &ModalOverlay::closed, view, [view] { view->state().close(); });
    sheet->open();
    // start() returns at once, as it runs the load in the background, so the sheet shows the
    // spinner while this coroutine goes on to wait for the close.
    view->start();
    co_await sheet->result();
}

void showMetaApiSetupSheet(QWidget* host, MetaUiSources sources, Boutique shop, std::function<void()> onChanged) {
    runInBackground(openMetaApiSetupSheet(host, sources, std::move(shop), std::move(onChanged)),
                    logBackgroundFailure(QStringLiteral("Meta set-up sheet")));
}
