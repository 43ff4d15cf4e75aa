#pragma once

#include "session/utilisateur.h"

#include <QWidget>

#include <optional>

class ModulePageFrame;
class Navigator;

// The landing page until the dashboard's figures exist: who is signed in, in which shop, and
// the way out.
class DashboardPlaceholderPage : public QWidget {
    Q_OBJECT
public:
    // user: the signed-in user the page greets (none: no name, no shop).
    DashboardPlaceholderPage(Navigator& navigator, const std::optional<Utilisateur>& user, QWidget* parent = nullptr);

    // Ends the session and shows the sign-in page.
    void signOut();
    ModulePageFrame* frame() const { return frame_; }

private:
    Navigator& nav_;
    ModulePageFrame* frame_ = nullptr;
};
