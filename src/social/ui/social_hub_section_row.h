#pragma once

#include "social/social_hub_section.h"

#include <QWidget>

class QLabel;

// One section in the hub's lists: its glyph and label; the current one tinted, ending with the
// list's own mark (an arrow in the side panel, a check in the sheet).
class SocialHubSectionRow : public QWidget {
    Q_OBJECT
public:
    SocialHubSectionRow(SocialHubSection section, QString currentMark, QWidget* parent = nullptr);
    SocialHubSection section() const { return section_; }
    void setCurrent(bool current);
    bool isCurrent() const { return current_; }

signals:
    void tapped(SocialHubSection section);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    SocialHubSection section_;
    QString currentMark_;
    bool current_ = false;
    QLabel* icon_ = nullptr;
    QLabel* label_ = nullptr;
    QLabel* mark_ = nullptr;
};
