#include "stock_control/ui/stock_control_screens.h"

ScreensFace stockControlScreens(StockControlSources sources, ToastCenter& toasts) {
    (void)sources;
    (void)toasts;
    return {QStringLiteral("stock_control"), [] {}, {}, {}};
}
