/*
 * Finds the photo address of a list row and paints it as a circle, or calls the caller's fallback
 * when there is no address or no loader. A picture that comes later only triggers a repaint, which
 * runs the same path again.
 */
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
    // A valid answer for photoRole is final, even an empty one: the document is read only when the
    // model does not know the role.
    if (const QVariant own = index.data(photoRole); own.isValid()) return own.toString().trimmed();
    const auto* model = qobject_cast<const QueryListModel*>(index.model());
    if (!model || index.row() < 0 || index.row() >= model->rowCount()) return {};
    const docdb::Map& data = model->document(index.row()).data();
    // An employee's own document, else a record's embedded copy of it (absences, leave, bonuses).
    const docdb::Value* photo = data.findPath(EmployerKeys::photo);
    if (!photo) photo = data.findPath(QStringLiteral("employer.photo"));
    return photo && photo->isString() ? photo->toString().trimmed() : QString();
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
    // Half the width as corner radius turns a square into a circle.
    spec.radius = circle.width() / 2.0;
    spec.fallback = [&fallback](QPainter& painter, const QRectF& box) { fallback(painter, box.toRect()); };
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    QPointer<QWidget> viewport(view ? view->viewport() : nullptr);
    // The picture may come after the list is closed, hence the guarded pointer to its viewport.
    const auto shown = PosProduitImage::paint(p, QRectF(circle), spec, [viewport] {
        if (viewport) viewport->update();
    }, *images);
    return shown == PosProduitImage::Shown::Picture;
}

}  // namespace EmployerRowAvatar
