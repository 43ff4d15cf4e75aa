/*
 * Declares a vertical section list that reports taps by signal and leaves the highlight to its
 * caller.
 */
#pragma once

#include "social/social_hub_section.h"

#include <QWidget>

#include <vector>

class SocialHubSectionRow;

// The desktop's list of the hub's sections under "social_hub_drawer_title".
class SocialHubSectionNavPanel : public QWidget {
    Q_OBJECT
public:
    explicit SocialHubSectionNavPanel(SocialHubSection current, QWidget* parent = nullptr);
    void setCurrent(SocialHubSection section);
    const std::vector<SocialHubSectionRow*>& rows() const { return rows_; }

signals:
    void picked(SocialHubSection section);

private:
    // Borrowed pointers: the rows belong to the card through Qt parenting.
    std::vector<SocialHubSectionRow*> rows_;
};
