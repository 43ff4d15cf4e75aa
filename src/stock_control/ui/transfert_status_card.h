#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

// The transfers page's counter card: the icon in a tinted square with a small arrow, the count in
// its colour and the label; a tap anywhere runs its action.
class TransfertStatusCard : public QWidget {
    Q_OBJECT
public:
    TransfertStatusCard(const QString& label, int count, const QString& icon, const QColor& color, bool wide,
                        std::function<void()> onTap, QWidget* parent = nullptr);
};
