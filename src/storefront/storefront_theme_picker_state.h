#pragma once

#include "storefront/storefront_style_spec.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

class StorefrontThemePickerState;

// The picker's cards, one row per style shown: the name as display text, the tagline, the style,
// whether it is the selected one and the accent its preview takes.
class StorefrontThemeListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TaglineRole = Qt::UserRole + 1, StyleRole, IdRole, SelectedRole, AccentRole };
    explicit StorefrontThemeListModel(const StorefrontThemePickerState& state, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void reload();

private:
    const StorefrontThemePickerState& state_;
    QList<StorefrontStyle> rows_;
};

// The theme picker without its widgets: which styles it lists, in which accent, in how many
// columns, and the tap that hands the chosen id to the caller (who keeps the selection).
class StorefrontThemePickerState : public QObject {
    Q_OBJECT
public:
    StorefrontThemePickerState(QString selectedId, QString accentHex, QObject* parent = nullptr);

    QString selectedId() const { return selectedId_; }
    QString accentHex() const { return accentHex_; }
    // New inputs from the page show at once; what "more" opened stays open.
    void setSelectedId(const QString& id);
    void setAccentHex(const QString& hex);

    // All 37 once "more" was pressed or while the selection is not a featured style.
    bool showsAll() const;
    bool moreShown() const { return !showAll_; }
    void showMore();
    QList<StorefrontStyle> shownStyles() const;

    // The accent text when it reads as a colour, else the style's default accent.
    QColor accentFor(const StorefrontStyleSpec& spec) const;
    bool isSelected(const StorefrontStyleSpec& spec) const { return spec.id() == selectedId_; }
    // The translated name and tagline, the catalogue's texts when a translation is missing.
    static QString cardName(const StorefrontStyleSpec& spec);
    static QString cardTagline(const StorefrontStyleSpec& spec);
    // 3 columns from 900 window pixels, 2 from 600, else 1.
    static int columnsFor(int windowWidth);

    // A tap on a card.
    void select(const QString& id);

    StorefrontThemeListModel* model() { return &model_; }

signals:
    void selected(const QString& id);

private:
    QString selectedId_;
    QString accentHex_;
    bool showAll_ = false;
    StorefrontThemeListModel model_;
};
