#include "hr/employer_picker_state.h"

#include "foundation/query_list_model.h"
#include "hr/employer_keys.h"

namespace {
QVariant epkFormat(const docdb::DocumentSnapshot& doc, int role) {
    const docdb::Map& d = doc.data();
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return d.value(EmployerKeys::nom).toString();
    if (role == QueryListModel::SubtitleRole) return d.value(EmployerKeys::poste).toString();
    if (role == QueryListModel::LeadingIconRole) return QStringLiteral("person");
    if (role == QueryListModel::TrailingIconRole) return QStringLiteral("chevron_right");
    return {};
}
}  // namespace

EmployerPickerState::EmployerPickerState(HrSources sources, QString entrepriseId, QObject* parent)
    : QObject(parent), service_(sources), entrepriseId_(std::move(entrepriseId)) {
    list_ = std::make_unique<QueryListModel>(service_.paginateByEntreprise(entrepriseId_, term()), epkFormat, kPageSize);
}

EmployerPickerState::~EmployerPickerState() = default;

std::optional<QString> EmployerPickerState::term() const {
    if (search_.isEmpty()) return std::nullopt;
    return search_.toLower();
}

void EmployerPickerState::setSearchText(const QString& text) {
    if (text == search_) return;
    search_ = text;
    list_->setQuery(service_.paginateByEntreprise(entrepriseId_, term()));
}

std::optional<Employer> EmployerPickerState::employerAt(int row) const {
    if (row < 0 || row >= list_->rowCount()) return std::nullopt;
    const docdb::DocumentSnapshot& doc = list_->document(row);
    try {
        return Employer::fromJson(doc.id(), doc.data());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
