#pragma once

#include <QWidget>

class QLabel;

// The maturity pill: "social_maturity_score" in the score's colour on a 12 % tint with a 35 %
// border.
class SocialMaturityBadge : public QWidget {
    Q_OBJECT
public:
    explicit SocialMaturityBadge(int score, QWidget* parent = nullptr);
    void setScore(int score);
    int score() const { return score_; }
    QColor color() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int score_ = 0;
    QLabel* text_ = nullptr;
};

SocialMaturityBadge* buildSocialMaturityBadge(int score, QWidget* parent = nullptr);
