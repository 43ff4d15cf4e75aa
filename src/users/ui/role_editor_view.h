#pragma once

#include "users/role_editor_state.h"

#include <QWidget>

#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;

// The editor of one role's name and selection, group card by group card. The page and the
// create sheet each show one over their own state.
class RoleEditorView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool expanded = true;     // group cards start open
        bool progressTop = false; // the progress card above the name field
    };
    RoleEditorView(std::shared_ptr<RoleEditorState> state, Options options, QWidget* parent = nullptr);

    QLineEdit* nameEdit() const { return name_; }
    // Shows the state's role, selection and counts again.
    void sync();
    // After a role was selected: its name into the field too.
    void load();

signals:
    void selectionChanged();

private:
    struct GroupCard {
        const PermissionGroup* group;
        QCheckBox* box;
        QLabel* count;
        QWidget* rows;
        QToolButton* chevron;
        std::vector<std::pair<UserAction, QCheckBox*>> actions;
    };
    QWidget* progressCard();
    QWidget* groupCard(const PermissionGroup& group);

    std::shared_ptr<RoleEditorState> state_;
    Options options_;
    QLineEdit* name_ = nullptr;
    QLabel* progressCount_ = nullptr;
    QProgressBar* progress_ = nullptr;
    std::vector<GroupCard> cards_;
};
