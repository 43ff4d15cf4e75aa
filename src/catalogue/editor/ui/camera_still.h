#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QWidget;

// A still picture from the machine's camera, for the product picture.
namespace CameraStill {
// Whether the machine has a camera; the editor offers the source only then.
bool available();
// Shows the camera in a sheet; the JPEG file taken, none when closed or when it failed.
QCoro::Task<std::optional<QString>> take(QWidget* host);
}  // namespace CameraStill
