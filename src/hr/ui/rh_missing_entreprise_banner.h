#pragma once

#include <QWidget>

// The full-width warning an HR page puts first when its shop has no company.
class RhMissingEntrepriseBanner : public QWidget {
    Q_OBJECT
public:
    explicit RhMissingEntrepriseBanner(QWidget* parent = nullptr);
};
