#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

// A header row (icon, title, chevron) that shows or hides its body when tapped; closed at first.
class ExpansionTile : public QWidget {
    Q_OBJECT
public:
    ExpansionTile(const QString& icon, const QString& title, QWidget* parent = nullptr);
    QVBoxLayout* bodyLayout() const { return bodyLayout_; }
    bool isExpanded() const;
    void setExpanded(bool on);

signals:
    void toggled(bool expanded);

private:
    QWidget* body_;
    QVBoxLayout* bodyLayout_;
    QLabel* chevron_;
};
