#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

class DorvikPos;

// The entry point: decides from its arguments whether this process or window is a customer
// display or the point of sale, prepares the process and shows the root window.
QCoro::Task<void> dorvikMain(QStringList arguments);

// The point-of-sale window opened by the last dorvikMain, if any (tests and the host).
DorvikPos* mainPosWindow();
