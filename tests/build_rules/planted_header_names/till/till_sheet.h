#pragma once

#include <QWidget>

class TillPage;

// Its main class is named after something else: the check must name the file.
class ReceiptPane : public QWidget {
    Q_OBJECT
public:
    explicit ReceiptPane(QWidget* parent = nullptr);
};
