#pragma once

#include <QSet>
#include <QStyledItemDelegate>

class ProduitImageLoader;

// Paints one product of the publishing page: the simple row (photo, name, till price, status chip
// and switch), the full row (with the online price, delivery time and promotion it carries) or
// the grid card. A tap on the switch flips the product's online state; elsewhere it opens it.
class PublishProductDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Form { simple, full, grid };
    PublishProductDelegate(ProduitImageLoader& images, QObject* parent = nullptr);

    void setForm(Form form) { form_ = form; }
    Form form() const { return form_; }
    // The grid's card width, set by the page when its width changes.
    void setCardWidth(int width) { cardWidth_ = width; }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QRect switchRect(const QRect& cell) const;
    // The full row's two boxes (online price, delivery time), opened by the page for the rows in view.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    static constexpr int kFieldsHeight = 48;

signals:
    void switchToggled(int entryRow);
    void opened(int entryRow);
    // which: 0 the online price, 1 the delivery time.
    void fieldEdited(int entryRow, int which, const QString& text);
    // A picture arrived: the view paints again.
    void repaintWanted();

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index) override;

private:
    void paintThumb(QPainter* p, const QRect& r, const QString& url, bool fit) const;
    void paintSwitch(QPainter* p, const QRect& r, bool on) const;

    ProduitImageLoader& images_;
    mutable QSet<QString> asked_;  // fetched once: a picture that fails stays a placeholder
    Form form_ = Form::simple;
    int cardWidth_ = 168;
};
