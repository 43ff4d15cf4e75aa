#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The heading kit: text styles, sheet parts, cards.
namespace HeadingKit {

struct TextStyle {
    QFont font;
    QColor color;
    qreal letterSpacing = 0;
};
TextStyle heading(int size);
TextStyle body(const QColor& color = QColor(0x64, 0x74, 0x8B), int size = 14, int weight = 500);
// A label drawn in a style.
QLabel* label(const QString& text, const TextStyle& style, QWidget* parent = nullptr);

QLabel* sectionTitle(const QString& text, QWidget* parent = nullptr);
// The kit's input look on a line edit, wrapped with its floating label.
QWidget* fieldDecoration(QLineEdit* edit, const QString& icon, const QString& label, const QString& hint = QString());
// onClose absent: the close button closes the current sheet or dialog.
QWidget* sheetHeader(const QString& icon, const QString& subtitle, const QString& title,
                     std::function<void()> onClose = {}, QWidget* parent = nullptr);
QWidget* sheetHandle(QWidget* parent = nullptr);
// The bare close cross at the end of a sheet's or dialog's own title row; the caller connects it.
QPushButton* closeButton(const QString& objectName, QWidget* parent);
// One row of a page's usage guide: its icon (24) beside the title (bold 16) over the text (14),
// 20 of space below. Every module page's guide is made of these.
QWidget* guideSection(const QString& title, const QString& text, const QString& icon, QWidget* parent = nullptr);
QWidget* statCard(const QColor& color, const QString& icon, const QString& label, const QString& value,
                  QWidget* parent = nullptr);

}  // namespace HeadingKit
