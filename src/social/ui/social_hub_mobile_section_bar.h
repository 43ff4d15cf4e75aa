#pragma once

#include "social/social_hub_section.h"

#include <QWidget>

class QLabel;

// The phone's bar over the hub's content: the current section's glyph and label under
// "social_hub_current_section", and "social_hub_change_section"; a tap asks for the sheet.
class SocialHubMobileSectionBar : public QWidget {
    Q_OBJECT
public:
    explicit SocialHubMobileSectionBar(SocialHubSection current, QWidget* parent = nullptr);
    void setCurrent(SocialHubSection section);
    QLabel* sectionLabel() const { return label_; }

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QLabel* icon_ = nullptr;
    QLabel* label_ = nullptr;
};
