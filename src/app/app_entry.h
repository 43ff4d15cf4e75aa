#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

class AppServices;
class DorvikPos;

// The deployment profile the application ships, read beneath the config file.
QString embeddedProfile();

// The entry point: decides from its arguments whether this process or window is a customer
// display or the point of sale, prepares the process and shows the root window. services
// outlive the windows it opens.
QCoro::Task<void> dorvikMain(AppServices& services, QStringList arguments);

// Names the application before anything reads a standard folder, so the data, settings and
// cache folders stay the same whatever the executable's file is called.
void nameApplication();

// The point-of-sale window opened by the last dorvikMain, if any (tests and the host).
DorvikPos* mainPosWindow();
