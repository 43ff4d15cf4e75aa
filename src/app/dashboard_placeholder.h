#pragma once

#include <QWidget>

class Navigator;

// The landing page until the dashboard's figures exist: who is signed in, in which shop, and
// the way out.
class DashboardPlaceholderPage : public QWidget {
    Q_OBJECT
public:
    explicit DashboardPlaceholderPage(Navigator& navigator, QWidget* parent = nullptr);

    // Ends the session and shows the sign-in page.
    void signOut();

private:
    Navigator& nav_;
};
