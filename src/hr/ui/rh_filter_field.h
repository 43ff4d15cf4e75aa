#pragma once

#include "docdb/value.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class ElidedLabel;
class QToolButton;

// The HR lists' filter fields in the module field look: the chosen employee (all of them when
// none) with a clear button when the list offers one, else a drop-down mark; and a date range.
// A tap anywhere on the field runs its action.
class RhFilterField : public QWidget {
    Q_OBJECT
public:
    QString text() const;
    // "close" with a clear action, else "arrow_drop_down"; "" for the date range.
    const QString& trailingIcon() const { return trailing_; }

signals:
    void tapped();

protected:
    RhFilterField(const QString& label, const QString& icon, QWidget* parent);
    void setText(const QString& text);
    void setTrailing(const QString& icon, std::function<void()> onClear);
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    ElidedLabel* text_;
    QToolButton* trailingButton_ = nullptr;
    QString trailing_;
};

class RhEmployerFilterField : public RhFilterField {
    Q_OBJECT
public:
    RhEmployerFilterField(const QString& label, const std::optional<QString>& selectedName, std::function<void()> onTap,
                          std::function<void()> onClear = {}, QWidget* parent = nullptr);
};

class RhDateRangeFilterField : public RhFilterField {
    Q_OBJECT
public:
    RhDateRangeFilterField(const QString& label, const docdb::Value& start, const docdb::Value& end, std::function<void()> onTap,
                           QWidget* parent = nullptr);
};
