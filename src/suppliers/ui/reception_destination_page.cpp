/*
 * Wraps the destination picker in a page with a header, a cancel and a confirm. The page makes the
 * state, the picker shows it, and each location the state reports is copied into chosen_. Header
 * and cancel go back without calling the answer; only confirm() passes chosen_ on.
 */
#include "suppliers/ui/reception_destination_page.h"

#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "foundation/navigator.h"
#include "suppliers/reception_destination_picker_state.h"
#include "suppliers/ui/reception_destination_picker.h"
#include "ui/checkout_ui_theme.h"
#include "ui/heading_kit.h"

#include <QVBoxLayout>

ReceptionDestinationPage::ReceptionDestinationPage(docdb::Database db, const SessionUserSource& session, Boutique shop,
                                                   Navigator& nav, std::function<void(EmplacementStock)> answer, QWidget* parent)
    : QWidget(parent), nav_(nav), answer_(std::move(answer)) {
    setObjectName(QStringLiteral("ReceptionDestinationPage"));
    auto* state = new ReceptionDestinationPickerState(std::move(db), session, std::move(shop), this);
    // Connected before the picker is made, since the picker starts the read and passes on the
    // user's choices: a report from either then reaches chosen_.
    connect(state, &ReceptionDestinationPickerState::reported, this, [this](const EmplacementStock& e) { chosen_ = e; });
    picker_ = new ReceptionDestinationPicker(state, this);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    l->addWidget(HeadingKit::sheetHeader(QStringLiteral("warehouse"), QString(), T("reception_destination"), [this] { nav_.back(); }));
    auto* body = new QWidget(this);
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(16, 0, 16, 0);
    bl->addWidget(picker_);
    bl->addStretch();
    l->addWidget(body, 1);
    const bool compact = isMobile(ScreenMetrics{QSizeF(size()), 1.0});
    l->addWidget(CheckoutUiTheme::sheetActions(T("cancel"), [this] { nav_.back(); }, [this] { confirm(); }, T("confirm"),
                                               {.compact = compact}));
}

void ReceptionDestinationPage::confirm() {
    // The answer goes out before the page is left, and an empty callback is skipped: confirming
    // then only goes back.
    if (answer_) answer_(chosen_);
    nav_.back();
}
