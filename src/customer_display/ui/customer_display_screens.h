#pragma once

#include "customer_display/customer_display_target.h"

#include <functional>

class QGuiApplication;
class QObject;
class QScreen;

// The platform's screens as customer display targets.
namespace CustomerDisplayScreens {

// In the platform's order: id the screen's name, name its model, size its available area.
CustomerDisplayTargets targets();
// The screen of that id; none when it is not connected.
QScreen* find(const QString& id);
// Calls notice at each screen added or removed and at each change of the primary screen of app,
// for as long as context lives.
void watch(QGuiApplication& app, QObject* context, std::function<void()> notice);

}  // namespace CustomerDisplayScreens
