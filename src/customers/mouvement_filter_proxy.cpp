/*
 * Turns account movements into the texts a tile draws and decides which rows of a list pass. The
 * formatter and the movement filter each rebuild the movement from the row's document when asked,
 * so they hold no copy to keep in step with the list. setCriteria() stores the normalised search
 * and has the rows tested again. The other proxy goes by row position alone, so it listens to its
 * source for changes that shift rows.
 */
#include "customers/mouvement_filter_proxy.h"

#include "foundation/app_translations.h"
#include "foundation/money.h"

namespace {
const QString kTileDate = QStringLiteral("dd/MM/yyyy");
const QString kTileTime = QStringLiteral("HH:mm");
const QString kSearchDate = QStringLiteral("dd/MM/yyyy HH:mm");
}  // namespace

namespace MouvementRows {

QString kindLabel(const MouvementCompteClient& m) {
    return AppTranslations::tr(m.isDepot() ? QStringLiteral("compte_client_deposit") : QStringLiteral("compte_client_withdrawal"));
}

// The sign comes from the kind of movement, not from the stored amount, and a withdrawal gets the
// minus sign U+2212 rather than a hyphen.
QString signedAmount(const MouvementCompteClient& m, const QString& currency) {
    const QString sign = m.isDepot() ? QStringLiteral("+") : QString(QChar(0x2212));
    return sign + Money::moneyFormat(docdb::Value(m.montant), currency);
}

bool matches(const MouvementCompteClient& m, const QString& search, const QString& currency) {
    if (search.isEmpty()) return true;
    // The amount is searched unsigned, as money text and as plain digits, so typing 1500 finds a
    // stored 1500 even where the money text groups its digits.
    const QStringList fields{kindLabel(m),
                             m.date.toString(kSearchDate),
                             Money::moneyFormat(docdb::Value(m.montant), currency),
                             m.note.value_or(QString()),
                             m.utilisateurNom(),
                             QString::number(m.montant)};
    // Only the field is lower-cased here: a search still holding a capital would match nothing.
    for (const QString& f : fields)
        if (f.toLower().contains(search)) return true;
    return false;
}

QueryListModel::Formatter formatter(const QString& currency, const platform::Clock& clock) {
    // The currency is copied but the clock is captured by reference, so the clock must outlive the
    // returned formatter.
    return [currency, &clock](const docdb::DocumentSnapshot& doc, int role) -> QVariant {
        const MouvementCompteClient m = MouvementCompteClient::fromJson(doc.id(), doc.data(), clock);
        switch (role) {
        case Qt::DisplayRole: return kindLabel(m);
        case QueryListModel::SubtitleRole: return m.date.toString(kTileDate) + QStringLiteral(" · ") + m.date.toString(kTileTime);
        case QueryListModel::TrailingRole: return signedAmount(m, currency);
        case DepotRole: return m.isDepot();
        case NoteRole: return m.note.value_or(QString()).trimmed();
        case UserRole: return m.utilisateurNom();
        case BalanceAfterRole: return Money::moneyFormat(docdb::Value(m.soldeApres), currency);
        default: return {};
        }
    };
}

}  // namespace MouvementRows

MouvementFilterProxy::MouvementFilterProxy(QueryListModel* source, QString currency, const platform::Clock& clock,
                                           QObject* parent)
    : QSortFilterProxyModel(parent), source_(source), currency_(std::move(currency)), clock_(clock) {
    setSourceModel(source);
}

void MouvementFilterProxy::setCriteria(MouvementFilter filter, const QString& search) {
    filter_ = filter;
    search_ = search.trimmed().toLower();
    invalidateFilter();
}

bool MouvementFilterProxy::filterAcceptsRow(int row, const QModelIndex& parent) const {
    if (parent.isValid()) return false;
    // The proxy base passes source rows here, so the row indexes the source list without mapping.
    const docdb::DocumentSnapshot& doc = source_->document(row);
    const MouvementCompteClient m = MouvementCompteClient::fromJson(doc.id(), doc.data(), clock_);
    if (filter_ == MouvementFilter::depot && !m.isDepot()) return false;
    if (filter_ == MouvementFilter::retrait && m.isDepot()) return false;
    return MouvementRows::matches(m, search_, currency_);
}

FirstRowsProxy::FirstRowsProxy(QAbstractItemModel* source, int rows, QObject* parent)
    : QSortFilterProxyModel(parent), rows_(rows) {
    setSourceModel(source);
    // A row's place decides whether it shows: every move of the rows is tested again.
    const auto retest = [this] { invalidateFilter(); };
    // With five rows kept, an insertion at the top pushes the old row 4 to 5; it must go although
    // its own data did not change.
    connect(source, &QAbstractItemModel::rowsInserted, this, retest);
    connect(source, &QAbstractItemModel::rowsRemoved, this, retest);
    connect(source, &QAbstractItemModel::rowsMoved, this, retest);
    connect(source, &QAbstractItemModel::modelReset, this, retest);
}

// Rows count from 0, so a limit of 5 keeps rows 0 to 4, and a shorter source is shown whole.
bool FirstRowsProxy::filterAcceptsRow(int row, const QModelIndex& parent) const { return !parent.isValid() && row < rows_; }
