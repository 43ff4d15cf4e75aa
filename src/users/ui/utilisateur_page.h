#pragma once

#include "session/boutique.h"
#include "session/utilisateur.h"
#include "users/users_service.h"

#include <QWidget>

class CountryDetector;
class ModulePageFrame;
class Navigator;
class ToastCenter;
class QHBoxLayout;
class QToolButton;
class QVBoxLayout;
class UsersPageState;

// The users of one shop: table or cards, search, the selected user's detail, and the add,
// edit, reset and credit sheets.
class UtilisateurPage : public QWidget {
    Q_OBJECT
public:
    UtilisateurPage(Boutique shop, Utilisateur manager, UsersSources sources, ToastCenter& toasts, CountryDetector& country,
                    Navigator& nav, UsersService::Deps deps = {}, QWidget* parent = nullptr);
    ~UtilisateurPage() override;

    UsersPageState& state() { return *state_; }
    ModulePageFrame* frame() const { return frame_; }
    bool mobile() const { return mobile_; }
    // The detail of the selected user in a sheet two thirds of the window tall.
    void openUserSheet();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void rebuildList();
    void onRowTapped(int row);

    UsersPageState* state_;
    ToastCenter& toasts_;
    ModulePageFrame* frame_;
    QToolButton* viewSwitch_ = nullptr;
    QWidget* fab_ = nullptr;
    QVBoxLayout* listHost_ = nullptr;
    QWidget* list_ = nullptr;
    bool mobile_ = false;
};
