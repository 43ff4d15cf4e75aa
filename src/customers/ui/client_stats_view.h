#pragma once

#include <QWidget>

class ClientPageState;
class QHBoxLayout;

// The strip of the customer figures: a green ring while they load, nothing when they failed;
// on a phone a band 108 high of cards 180 wide that scrolls sideways, on a desktop one row of
// equal cards 10 apart.
class ClientStatsView : public QWidget {
    Q_OBJECT
public:
    ClientStatsView(ClientPageState& state, bool mobile, QWidget* parent = nullptr);
    void setMobile(bool mobile);

private:
    void rebuild();

    ClientPageState& state_;
    bool mobile_;
    QHBoxLayout* layout_;
};
