#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

// A dashboard section's heading: its icon on a pale green square, the title taking the free
// width, then the trailing view, or without one the action as a green text button.
class ImmoSectionHeader : public QWidget {
    Q_OBJECT
public:
    ImmoSectionHeader(const QString& title, const QString& icon, QWidget* trailing = nullptr, const QString& actionLabel = QString(),
                      std::function<void()> onAction = {}, QWidget* parent = nullptr);
    QLabel* titleLabel() const { return title_; }

private:
    QLabel* title_;
};
