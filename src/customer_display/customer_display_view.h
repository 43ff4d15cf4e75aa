#pragma once

#include "customer_display/customer_display_snapshot.h"

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

// What the customer display page shows for one snapshot at one size: every text already in the
// snapshot's language, every amount already formatted. The page only draws it.
struct CustomerDisplayView {
    enum class Kind { idle, cart, thankYou };
    enum class Logo { initial, picture, address };
    struct Line {
        QString quantity;
        QString name;
        QString detail;                // the note, else the unit price of several; may be empty
        std::optional<QString> total;  // prices shown only
    };

    // Less than 720 wide or 520 high.
    static constexpr double kCompactWidth = 720;
    static constexpr double kCompactHeight = 520;

    Kind kind = Kind::idle;
    bool compact = false;
    QString brandName;
    QString initial;
    Logo logo = Logo::initial;
    QByteArray logoBytes;   // Logo::picture
    QString logoAddress;    // Logo::address
    std::optional<QString> itemCount;  // the cart only

    QString welcome;
    QString emptyCart;

    QString heading;
    QList<Line> lines;
    std::optional<QString> discountLabel;
    std::optional<QString> discount;
    QString totalLabel;
    std::optional<QString> total;

    QString thankYou;
    QString seeYou;
    bool paidCard = false;
    std::optional<QString> paidLabel;
    std::optional<QString> paid;
    std::optional<QString> orderRef;

    QString credit;

    static CustomerDisplayView of(const CustomerDisplaySnapshot& snapshot, QSizeF available);
    static bool isCompact(QSizeF available);
    // The text of a key in the snapshot's language: English for a locale starting "en", else
    // French; a key missing there is looked up in French, then shown as it is.
    static QString tr(const CustomerDisplaySnapshot& snapshot, const QString& key,
                      const QList<QPair<QString, QString>>& values = {});
};
