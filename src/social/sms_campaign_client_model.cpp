/*
 * Serves customers to a view as a flat list, with the selection kept apart as a set of ids that
 * data() looks up for the icon and the colour. New clients reset the model, while a new selection
 * just refreshes the existing rows.
 */
#include "social/sms_campaign_client_model.h"

#include "foundation/query_list_model.h"

#include <QColor>

void SmsCampaignClientModel::setClients(std::vector<Customer> clients) {
    beginResetModel();
    clients_ = std::move(clients);
    endResetModel();
}

void SmsCampaignClientModel::setSelected(QSet<QString> ids) {
    selected_ = std::move(ids);
    // The old and new selections are not compared, so every row is refreshed. An empty list has no
    // first or last row to name.
    if (!clients_.empty()) emit dataChanged(index(0), index(int(clients_.size()) - 1));
}

int SmsCampaignClientModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(clients_.size());
}

QVariant SmsCampaignClientModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(clients_.size())) return {};
    const Customer& c = clients_[size_t(index.row())];
    const bool on = selected_.contains(c.id);
    using R = QueryListModel::Role;
    switch (role) {
    case Qt::DisplayRole: return c.nom;
    case R::IdRole: return c.id;
    case R::SubtitleRole: return c.telephone.value_or(QString());
    // A missing or empty address gives an invalid QVariant, not an empty text.
    case R::DetailRole: return c.adresse && !c.adresse->isEmpty() ? QVariant(*c.adresse) : QVariant();
    case R::LeadingIconRole: return on ? QStringLiteral("check") : QStringLiteral("person");
    case R::AccentColorRole: return on ? QVariant(QColor(0x0B, 0x8E, 0x36)) : QVariant();
    default: return {};
    }
}
