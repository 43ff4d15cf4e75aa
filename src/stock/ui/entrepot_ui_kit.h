#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>

#include <QLabel>

class QPushButton;
class QWidget;

// Pieces the warehouse screens share.
namespace EntrepotUi {

// The three figures side by side (skus, units, purchase value).
QWidget* figureTiles(const QStringList& texts, QWidget* parent = nullptr);
// An icon, a caption and its value.
QWidget* infoTile(const QString& icon, const QString& label, const QString& value, QWidget* parent = nullptr);
// A full-width button: filled when primary, else outlined in its colour.
QPushButton* actionButton(const QString& icon, const QString& label, std::function<void()> onTap, bool primary = false,
                          const QColor& color = QColor(0x0B, 0x8E, 0x36));
// A small rounded badge ("warehouse_shared").
QLabel* badge(const QString& text, const QColor& color, QWidget* parent = nullptr);
// The icon in a tinted rounded square.
QWidget* iconSquare(const QString& icon, const QColor& color, int side, QWidget* parent = nullptr);

}  // namespace EntrepotUi
