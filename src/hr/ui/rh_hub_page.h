#pragma once

#include "session/boutique.h"

#include <QWidget>

class Navigator;
class SessionUserSource;

// The HR module's entry for a shop until its dashboard: the module's pages, each a card the
// user holds the right for, under the missing-company banner when the shop has no company.
class RhHubPage : public QWidget {
    Q_OBJECT
public:
    RhHubPage(const SessionUserSource& session, Boutique shop, bool withDrawer, Navigator& nav, QWidget* parent = nullptr);
};
