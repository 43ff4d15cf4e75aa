#pragma once

#include <QToolButton>

// An app-bar icon button with a small red rounded count at its top right; no count, no badge.
class BadgeButton : public QToolButton {
    Q_OBJECT
public:
    BadgeButton(const QString& icon, const QString& name, const QString& tooltip, QWidget* parent = nullptr);
    // 0 or less hides the badge.
    void setCount(qint64 count);
    qint64 count() const { return count_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 count_ = 0;
};
