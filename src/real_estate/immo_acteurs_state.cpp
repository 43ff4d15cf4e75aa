/*
 * Backs the actor list. The search text and the kind together choose one query, and a change of
 * either rebuilds it and hands it to the list model, which was given format() to turn documents
 * into role values. acteurAt() and format() decode through the same helper, so a malformed
 * document is empty for both. Deletion, export and anonymisation catch exceptions and answer them
 * as text, so a caller tests a string instead of catching.
 */
#include "real_estate/immo_acteurs_state.h"

#include "clock/clock.h"
#include "docdb/json.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/view_mode_store.h"
#include "real_estate/immo_shown_label.h"
#include "real_estate/immobilier_gdpr_service.h"

namespace {
// The cast gives null for exceptions of other types, and the null test comes before the key is
// read. Errors without a key fall back to their what() text.
QString iasReason(const std::exception& e) {
    if (const auto* d = dynamic_cast<const dorvik::Error*>(&e); d && !d->translationKey().isEmpty())
        return AppTranslations::tr(d->translationKey());
    return QString::fromUtf8(e.what());
}

std::optional<ActeurImmobilier> iasActeurOf(const docdb::DocumentSnapshot& doc) {
    try {
        return ActeurImmobilier::fromJson(doc.id(), doc.data());
    } catch (const std::exception&) {
        // A document of the wrong kinds shows as nothing rather than ending the list.
        return std::nullopt;
    }
}
}  // namespace

// sources is copied into s_ and not moved, because the rights, the copies sync and the order
// rewriter are built from it afterwards.
ImmoActeursState::ImmoActeursState(ImmoSources sources, platform::KeyValueStore& store, Boutique shop, QObject* parent)
    : QObject(parent), s_(sources), store_(store), shop_(std::move(shop)), can_(sources.session), copies_(sources), orders_(sources),
      table_(ViewModeStore::isTable(store, LocalKeys::viewTypeImmoActeurs)) {
    // Created in the body because query() reads s_, shop_, search_ and kind_, which are all set by
    // then.
    list_ = new QueryListModel(query(), &ImmoActeursState::format, QueryListModel::kDefaultPageSize, this);
}

ImmoActeursState::~ImmoActeursState() = default;

void ImmoActeursState::setSearch(const QString& text) {
    // An unchanged text returns here, so the live list is not given its query again for nothing.
    if (text == search_) return;
    search_ = text;
    requery();
}

void ImmoActeursState::setKind(std::optional<TypeActeur> kind) {
    if (kind == kind_) return;
    kind_ = kind;
    requery();
}

docdb::Query ImmoActeursState::query() const {
    if (search_.isEmpty()) return ActeurImmobilier::getByBoutique(s_.db, shop_, kind_);
    // search_ keeps the case as typed, for search() to give back; only the query sees small
    // letters, so "DIOP" is looked up as "diop".
    return ActeurImmobilier::search(s_.db, shop_, search_.toLower());
}

void ImmoActeursState::requery() {
    // The model takes the new query before the signal goes out, so a slot that looks at list()
    // finds it already switched.
    list_->setQuery(query());
    emit queryChanged();
}

std::optional<ActeurImmobilier> ImmoActeursState::acteurAt(int row) const {
    // The list is live and may have shrunk since the caller got its row, so a row out of range
    // answers nothing, as does a document that cannot be decoded.
    if (row < 0 || row >= list_->rowCount()) return std::nullopt;
    return iasActeurOf(list_->document(row));
}

void ImmoActeursState::setTableMode(bool table) {
    // The choice is stored even when it equals the current one; only the signal depends on a
    // change.
    ViewModeStore::write(store_, LocalKeys::viewTypeImmoActeurs, table);
    if (table_ == table) return;
    table_ = table;
    emit tableModeChanged(table);
}

QString ImmoActeursState::deleteTitle() { return AppTranslations::tr(QStringLiteral("immo_acteur_delete_title")); }

QString ImmoActeursState::deleteMessage(const ActeurImmobilier& a) {
    return AppTranslations::trParams(QStringLiteral("immo_acteur_delete_confirm"), {{QStringLiteral("nom"), a.prenom + QLatin1Char(' ') + a.nom}});
}

QString ImmoActeursState::deletedMessage() { return AppTranslations::tr(QStringLiteral("immo_acteur_deleted")); }

QString ImmoActeursState::remove(const ActeurImmobilier& a) {
    try {
        a.remove(s_);
    } catch (const std::exception& e) {
        return iasReason(e);
    }
    // Empty text means success, as it does for anonymize() and for the error of an export.
    return {};
}

// The actor is taken by value so that the coroutine owns it while suspended, whatever becomes of
// the caller's row. If the read fails, json and fileName stay empty and error alone is filled.
QCoro::Task<ImmoActeursState::Export> ImmoActeursState::exportData(ActeurImmobilier a) {
    Export out;
    try {
        const ImmobilierGdprService gdpr(s_, copies_, orders_);
        QCoro::Task<docdb::Map> reading = gdpr.exportActeurData(a.id);
        const docdb::Map data = co_await reading;
        out.json = indented(docdb::json::write(docdb::Value(data)));
        out.fileName = QStringLiteral("donnees_locataire_") + a.id + QStringLiteral(".json");
    } catch (const std::exception& e) {
        out.error = iasReason(e);
    }
    co_return out;
}

QCoro::Task<QString> ImmoActeursState::anonymize(ActeurImmobilier a) {
    try {
        const ImmobilierGdprService gdpr(s_, copies_, orders_);
        QCoro::Task<void> anonymising = gdpr.anonymizeActeur(a.id, shop_);
        co_await anonymising;
    } catch (const std::exception& e) {
        co_return iasReason(e);
    }
    co_return QString();
}

// Walks the bytes once, tracking depth and whether it is inside a string. For {"a":[1,2],"b":{}}
// it puts "a" and "b" on lines indented by 2, 1 and 2 on lines indented by 4, each closing bracket
// under the start of its opening line, and keeps {} together. Brackets must be balanced, as depth
// is not checked. Bytes of non-ASCII UTF-8 characters never equal the ASCII marks tested here, so
// they pass through whole.
QByteArray ImmoActeursState::indented(const QByteArray& compact) {
    QByteArray out;
    // Only a guess at the room the indentation needs; the array still grows if it is short.
    out.reserve(compact.size() * 2);
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    const auto newline = [&] {
        out += '\n';
        out += QByteArray(depth * 2, ' ');
    };
    for (qsizetype i = 0; i < compact.size(); ++i) {
        const char c = compact.at(i);
        if (inString) {
            out += c;
            // The byte after a backslash is copied without being examined. So an escaped quote
            // does not end the string, while in an escaped backslash the second one is used up and
            // a quote after it does.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            out += c;
            break;
        case '{':
        case '[': {
            out += c;
            const char close = c == '{' ? '}' : ']';
            // An empty map or list stays on its line.
            if (i + 1 < compact.size() && compact.at(i + 1) == close) {
                out += close;
                // Skips the closing bracket just written. Otherwise its own case would lower a
                // depth that was never raised.
                ++i;
                break;
            }
            ++depth;
            newline();
            break;
        }
        case '}':
        case ']':
            // Depth drops before the line break, which puts the bracket at its parent's
            // indentation and not at that of its contents.
            --depth;
            newline();
            out += c;
            break;
        case ',':
            out += c;
            newline();
            break;
        case ':':
            out += ": ";
            break;
        default:
            // White space outside strings is dropped, so only the layout made here remains;
            // digits, signs and the letters of true, false and null are copied. The empty-pair
            // test above looks at the very next byte, which is why the input should be compact.
            if (c != ' ' && c != '\n' && c != '\t' && c != '\r') out += c;
        }
    }
    return out;
}

QVariant ImmoActeursState::format(const docdb::DocumentSnapshot& doc, int role) {
    const std::optional<ActeurImmobilier> a = iasActeurOf(doc);
    // A document that cannot be decoded keeps its row but gives an invalid value for every role.
    // Decoding is repeated on each call.
    if (!a) return {};
    switch (role) {
    case Qt::DisplayRole: return a->nomComplet();
    case QueryListModel::BadgeRole: return ImmoShownLabel::of(a->typeLabel());
    // An absent number gives an invalid QVariant and not empty text, so a view can tell the two
    // apart.
    case TelephoneRole: return a->telephone ? QVariant(*a->telephone) : QVariant();
    case EmailRole: return a->email ? QVariant(*a->email) : QVariant();
    case AdresseRole: return a->adresse ? QVariant(*a->adresse) : QVariant();
    case TypeRole: return int(a->type);
    default: return {};
    }
}
