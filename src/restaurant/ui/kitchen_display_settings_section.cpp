/*
 * Builds a settings card whose two switches mirror the saved kitchen settings and whose button
 * opens a companion app. A click on a switch is first rolled back by sync(), then sent to the
 * state as a background coroutine; the state's changed signal runs sync() again, and that moves
 * the switch. Without a shop the card holds a single notice and its switch pointers stay null.
 */
#include "restaurant/ui/kitchen_display_settings_section.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/settings_card_kit.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Takes a translation key, not the text to show; the lookup happens here.
QLabel* line(const QString& key, int size, int weight, Theme::Tone tone, QWidget* parent) {
    return SettingsCardKit::line(AppTranslations::tr(key), size, weight, tone, parent);
}

// The switch follows the state's signal; the outcome itself is not needed here.
QCoro::Task<void> settle(QCoro::Task<bool> saving) { co_await saving; }

}  // namespace

KitchenDisplaySettingsSection::KitchenDisplaySettingsSection(std::shared_ptr<KitchenDisplayService> kitchen,
                                                             platform::DorvikSharedStorage storage,
                                                             ExternalDisplayLauncher launcher, ToastCenter& toasts, QWidget* parent)
    : QWidget(parent), state_(new KitchenDisplaySettingsSectionState(std::move(kitchen), std::move(storage), std::move(launcher), this)),
      toasts_(toasts) {
    setObjectName(QStringLiteral("kitchenDisplaySettings"));
    const Theme::Tokens& tk = Theme::tokens();
    QVBoxLayout* l = SettingsCardKit::frame(this);
    // The early return connects nothing and leaves sound_ and stations_ null, so soundSwitch() and
    // stationsSwitch() return null for a card without a shop.
    if (!state_->hasShop()) {
        QLabel* none = line(QStringLiteral("kitchen_display_no_boutique"), tk.type.body, 600, Theme::Tone::slate, this);
        none->setObjectName(QStringLiteral("kitchenNoShop"));
        l->addWidget(none);
        return;
    }
    l->addWidget(line(QStringLiteral("kitchen_display_settings_title"), tk.type.large, 800, Theme::Tone::ink, this));
    l->addWidget(line(QStringLiteral("kitchen_display_external_app_hint"), tk.type.small, 500, Theme::Tone::slate, this));

    sound_ = SettingsCardKit::addSwitch(l, this, QStringLiteral("kitchenSoundSwitch"),
                                        AppTranslations::tr(QStringLiteral("kitchen_display_sound")),
                                        AppTranslations::tr(QStringLiteral("kitchen_display_sound_help")));
    stations_ = SettingsCardKit::addSwitch(l, this, QStringLiteral("kitchenStationsSwitch"),
                                           AppTranslations::tr(QStringLiteral("kitchen_display_show_stations")));
    l->addWidget(line(QStringLiteral("kitchen_display_hint"), tk.type.caption, 500, Theme::Tone::slate, this));

    auto* open = new QPushButton(Icons::icon(QStringLiteral("open_in_new"), Theme::onBrand, 20),
                                 AppTranslations::tr(QStringLiteral("kitchen_display_open_external_app")), this);
    open->setObjectName(QStringLiteral("kitchenOpenCompanion"));
    open->setCursor(Qt::PointingHandCursor);
    open->setMinimumHeight(tk.controls.button);
    Theme::setLook(open, "primary");
    l->addWidget(open);

    // A switch moves only once its write completed: the click is undone at once and the saved
    // settings set it.
    connect(sound_, &QCheckBox::clicked, this, [this](bool on) {
        // The wanted value is already held in on, so undoing the tick loses nothing: with sound
        // saved as off, a click gives on = true, sync() unticks the box, and true is still
        // written. Qt emits clicked for a click but not for setChecked(), so sync() cannot start
        // another write.
        sync();
        runInBackground(settle(state_->setSoundOnNewTicket(on)), logBackgroundFailure(QStringLiteral("kitchen display settings")));
    });
    connect(stations_, &QCheckBox::clicked, this, [this](bool on) {
        sync();
        runInBackground(settle(state_->setShowStationLabels(on)), logBackgroundFailure(QStringLiteral("kitchen display settings")));
    });
    connect(open, &QPushButton::clicked, this, [this] {
        runInBackground(openCompanion(), logBackgroundFailure(QStringLiteral("kitchen companion")));
    });
    // One handler serves both settings: whichever changed, both boxes are read again from the
    // state.
    connect(state_, &KitchenDisplaySettingsSectionState::changed, this, &KitchenDisplaySettingsSection::sync);
    sync();
}

void KitchenDisplaySettingsSection::sync() {
    // The constructor sets both switches in the same pass, so testing sound_ covers stations_ too.
    if (!sound_) return;
    sound_->setChecked(state_->settings().soundOnNewTicket());
    stations_->setChecked(state_->settings().showStationLabels());
}

QCoro::Task<void> KitchenDisplaySettingsSection::openCompanion() {
    // The card can be destroyed while the launch is awaited, so self decides whether anything is
    // still shown. The toast centre is taken as a local reference first, so no member is read
    // after the wait.
    QPointer<KitchenDisplaySettingsSection> self(this);
    ToastCenter& toasts = toasts_;
    auto opening = state_->openCompanion();
    const bool opened = co_await opening;
    // A successful launch shows nothing here, and neither does a failure once the card is gone.
    if (self && !opened)
        MakeForm::errorMessage(toasts, AppTranslations::tr(QStringLiteral("kitchen_display_external_app_failed")),
                               AppTranslations::tr(QStringLiteral("kitchen_display_menu")));
}
