/*
 * Declares a page widget that pairs a list of roles with a permission editor and keeps pointers to
 * the widgets it must reach again. The service and the toast center are held by reference, so both
 * must outlive the page, while the shop and the user are values of its own.
 */
#pragma once

#include "session/boutique.h"
#include "session/utilisateur.h"

#include <QWidget>

#include <memory>

class BottomSheet;
class ModulePageFrame;
class Navigator;
class QListView;
class QPushButton;
class QStandardItemModel;
class QToolButton;
class QVBoxLayout;
class RoleEditorState;
class RoleEditorView;
class RolePermissionService;
class ToastCenter;

// The roles of the shop's enterprise: the list beside (or, on a phone, before) the editor of
// the selected role's permissions.
class RolePermissionPage : public QWidget {
    Q_OBJECT
public:
    RolePermissionPage(Boutique shop, Utilisateur user, RolePermissionService& roles, ToastCenter& toasts, Navigator& nav,
                       QWidget* parent = nullptr);
    ~RolePermissionPage() override;

    // Dereferences state_ without a check, so state_ has to be set for as long as a caller may ask
    // for it.
    RoleEditorState& state() { return *state_; }
    ModulePageFrame* frame() const { return frame_; }
    bool compact() const { return compact_; }
    QListView* rolesList() const { return list_; }
    RoleEditorView* editor() const { return editor_; }
    void selectRow(int row);
    void reload();
    void save();
    void askDelete();
    BottomSheet* openCreateSheet();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void rebuild();
    void fillRoles();
    void updateBar();
    QWidget* listPanel();
    QWidget* editorPanel();

    Boutique shop_;
    Utilisateur user_;
    RolePermissionService& roles_;
    ToastCenter& toasts_;
    std::shared_ptr<RoleEditorState> state_;
    // Has no initializer, like model_, so the constructor must give both a value before anything
    // reads them; the other raw pointers start out null.
    ModulePageFrame* frame_;
    QVBoxLayout* host_ = nullptr;
    QWidget* body_ = nullptr;
    QStandardItemModel* model_;
    QListView* list_ = nullptr;
    RoleEditorView* editor_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QWidget* fab_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    bool compact_ = false;
    bool saving_ = false;
};
