#pragma once

#include <QStringList>

#include <optional>
#include <QWidget>

class Chip;
class QLabel;

// The kinds of offer of a shop's online store as three toggle chips; a toggle that would leave
// none is refused, and the list handed on is never empty.
class SiteWebOffreProduitsPicker : public QWidget {
    Q_OBJECT
public:
    // shortForm: without the hint line.
    SiteWebOffreProduitsPicker(QStringList kinds, bool shortForm, QWidget* parent = nullptr);
    const QStringList& kinds() const { return kinds_; }
    QList<Chip*> chips() const { return chips_; }
    // The kinds in their fixed order with this one added or removed; none when that leaves none.
    static std::optional<QStringList> toggled(const QStringList& kinds, const QString& kind);

signals:
    void changed(const QStringList& kinds);

private:
    void refresh();
    QStringList kinds_;
    QList<Chip*> chips_;
    QLabel* required_;
};
