#pragma once

#include <QCoro/QCoroTask>

class Navigator;

// Completes once the page on top of the navigator leaves its stack (at once for a navigator that
// keeps no pages): what a screen that pushed a page without an answer waits on.
QCoro::Task<void> camionTopPageClosed(Navigator& nav);
