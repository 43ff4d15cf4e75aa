#include "hr/ui/employer_row_avatar.h"

#include "catalogue/ui/pos_produit_image.h"
#include "foundation/query_list_model.h"
#include "hr/employer_keys.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionViewItem>

namespace EmployerRowAvatar {

QString photoOf(const QModelIndex& index) {
    if (const QVariant own = index.data(photoRole); own.isValid()) return own.toString().trimmed();
    const auto* model = qobject_cast<const QueryListModel*>(index.model());
    if (!model || index.row() < 0 || index.row() >= model->rowCount()) return {};
    const docdb::Map& data = model->document(index.row()).data();
    docdb::Value photo = data.value(EmployerKeys::photo);
    // A record that hangs on an employee (a time entry) carries the photo in its copy of him.
    if (!photo.isString() && data.value(QStringLiteral("employer")).isMap())
        photo = data.value(QStringLiteral("employer")).toMap().value(EmployerKeys::photo);
    return photo.isString() ? photo.toString().trimmed() : QString();
}

bool paint(QPainter& p, const QRect& circle, const QModelIndex& index, const QStyleOptionViewItem& option, ProduitImageLoader* images,
           const Fallback& fallback) {
    const QString url = photoOf(index);
    if (url.isEmpty() || !images) {
        fallback(p, circle);
        return false;
    }
    PosProduitImage::Spec spec;
    spec.url = url;
    spec.fit = Qt::KeepAspectRatioByExpanding;
    spec.radius = circle.width() / 2.0;
    spec.fallback = [&fallback](QPainter& painter, const QRectF& box) { fallback(painter, box.toRect()); };
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    QPointer<QWidget> viewport(view ? view->viewport() : nullptr);
    const auto shown = PosProduitImage::paint(p, QRectF(circle), spec, [viewport] {
        if (viewport) viewport->update();
    }, *images);
    return shown == PosProduitImage::Shown::Picture;
}

}  // namespace EmployerRowAvatar
