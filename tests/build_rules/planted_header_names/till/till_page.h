#pragma once

#include <QWidget>

// Named after its class: the check must let it pass.
class TillPage : public QWidget {
    Q_OBJECT
public:
    explicit TillPage(QWidget* parent = nullptr);
};
