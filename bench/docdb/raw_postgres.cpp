/*
 * Writes products and sales straight to PostgreSQL tables through prepared statements on one
 * connection. The constructor rebuilds the schema, derives the order table from a sample order and
 * prepares the statements that insertProducts and commitSale later run by name. Values travel as
 * text, and a failed statement throws with the server's message.
 */
#include "raw_postgres.h"

#include <libpq-fe.h>

#include <stdexcept>

namespace bench {

namespace {
// Must stay in step with textOf: a timestamp's column is bigint because textOf writes it as an
// integer.
QByteArray columnType(const docdb::Value& v) {
    switch (v.type()) {
    case docdb::Value::Type::Int:
    case docdb::Value::Type::Timestamp: return "bigint";
    case docdb::Value::Type::Bool: return "boolean";
    case docdb::Value::Type::Double: return "double precision";
    default: return "text";
    }
}

QByteArray textOf(const docdb::Value& v) {
    switch (v.type()) {
    case docdb::Value::Type::Int: return QByteArray::number(v.toInt());
    case docdb::Value::Type::Timestamp: return QByteArray::number(v.toTimestamp().toMicros());
    case docdb::Value::Type::Bool: return v.toBool() ? "true" : "false";
    // 17 significant digits bring a double back to exactly the same value.
    case docdb::Value::Type::Double: return QByteArray::number(v.toDouble(), 'g', 17);
    default: return v.toString().toUtf8();
    }
}

// One value per column of orderColumns, in its order: id, three id and name pairs, day, total,
// then the padding fields as the map iterates them.
std::vector<QByteArray> orderValues(const docdb::Map& order) {
    std::vector<QByteArray> out{order.value("id").toString().toUtf8()};
    for (const char* m : {"boutique", "caissier", "client"}) {
        const docdb::Value sub = order.value(m);
        out.push_back(textOf(sub.toMap().value("id")));
        out.push_back(textOf(sub.toMap().value("nom")));
    }
    out.push_back(textOf(order.value("date_only")));
    out.push_back(textOf(order.value("total")));
    for (const auto& [k, v] : order)
        if (k.startsWith(QLatin1String("champ_"))) out.push_back(textOf(v));
    return out;
}
}  // namespace

QString benchPgConninfo() {
    // A variable that is set but empty counts as unset.
    const QByteArray own = qgetenv("DORVIK_BENCH_PG");
    return QString::fromUtf8(own.isEmpty() ? qgetenv("DORVIK_TEST_PG") : own);
}

RawPostgres::RawPostgres(const QString& conninfo, const QString& schema) {
    conn_ = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(conn_) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(conn_));
    const QByteArray s = schema.toLatin1();
    // Tables left by an earlier run under the same name go first, since the destructor leaves the
    // schema in place. The name goes into the SQL unquoted, so it has to be a plain identifier.
    exec("DROP SCHEMA IF EXISTS " + s + " CASCADE");
    exec("CREATE SCHEMA " + s);
    // The table names below carry no schema, so this has to come before they are created or
    // prepared against.
    exec("SET search_path TO " + s);
    exec("CREATE TABLE products(id text PRIMARY KEY, nom text, boutique_id text, categorie_id text, stock bigint,"
         " suivre_stock boolean, prix_vente bigint, prix_achat bigint, code_barre text, seuil_critique bigint,"
         " trashed boolean)");
    // As stock is part of this index, each decrement has to add an index entry besides the new row
    // version.
    exec("CREATE INDEX products_shop_stock ON products(boutique_id, stock)");
    exec("CREATE TABLE order_lines(order_id text, line_no int, product_id text, nom text, quantite bigint, prix bigint,"
         " PRIMARY KEY(order_id, line_no))");
    exec("CREATE TABLE session_orders(session_id text, order_id text, PRIMARY KEY(session_id, order_id))");
    // Only the field names and kinds of this order are used, so it needs neither an id nor lines.
    const docdb::Map sample = saleOrder(QString(), {});
    const QStringList cols = orderColumns(sample);
    const std::vector<QByteArray> types = [&] {
        std::vector<QByteArray> t{"text"};
        for (const char* m : {"boutique", "caissier", "client"}) {
            Q_UNUSED(m);
            t.push_back("text");
            t.push_back("text");
        }
        t.push_back(columnType(sample.value("date_only")));
        t.push_back(columnType(sample.value("total")));
        for (const auto& [k, v] : sample)
            if (k.startsWith(QLatin1String("champ_"))) t.push_back(columnType(v));
        return t;
    }();
    QByteArray create = "CREATE TABLE orders(id text PRIMARY KEY";
    QByteArray insert = "INSERT INTO orders(" + cols.join(QLatin1Char(',')).toLatin1() + ") VALUES($1";
    // Column 0, the id, is already in both texts. From there column i takes parameter i + 1: at i
    // = 7, date_only adds "date_only bigint" to the table and "$8::bigint" to the insert.
    for (qsizetype i = 1; i < cols.size(); ++i) {
        create += ", " + cols[i].toLatin1() + ' ' + types[size_t(i)];
        insert += ",$" + QByteArray::number(i + 1) + "::" + types[size_t(i)];
    }
    exec(create + ")");
    // Preparing makes the server look up the tables, so they must exist by now.
    prepare("order", insert + ")", int(cols.size()));
    prepare("line", "INSERT INTO order_lines VALUES($1,$2::int,$3,$4,$5::bigint,$6::bigint)", 6);
    prepare("stock", "UPDATE products SET stock = stock - $1::bigint WHERE id = $2", 2);
    // An order already in the session's list is skipped instead of failing the sale.
    prepare("session", "INSERT INTO session_orders VALUES($1,$2) ON CONFLICT DO NOTHING", 2);
    prepare("product", "INSERT INTO products VALUES($1,$2,$3,$4,$5::bigint,true,$6::bigint,$7::bigint,$8,5,false)", 8);
}

RawPostgres::~RawPostgres() { PQfinish(conn_); }

void RawPostgres::exec(const QByteArray& sql) {
    PGresult* r = PQexec(conn_, sql.constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    // The message belongs to the result, so it is copied before PQclear frees it.
    const std::string msg = ok ? std::string() : PQresultErrorMessage(r);
    PQclear(r);
    if (!ok) throw std::runtime_error(msg);
}

void RawPostgres::prepare(const char* name, const QByteArray& sql, int params) {
    // With no type array, the server takes each parameter's type from its cast or the column it
    // meets.
    PGresult* r = PQprepare(conn_, name, sql.constData(), params, nullptr);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const std::string msg = ok ? std::string() : PQresultErrorMessage(r);
    PQclear(r);
    if (!ok) throw std::runtime_error(msg);
}

// The pointers refer to the bytes in params, which outlive the call. With null lengths and
// formats, libpq reads them as zero-terminated text; an empty array arrives as an empty string,
// not as SQL NULL.
void RawPostgres::run(const char* name, const std::vector<QByteArray>& params) {
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p.constData());
    PGresult* r = PQexecPrepared(conn_, name, int(values.size()), values.data(), nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    const std::string msg = ok ? std::string() : PQresultErrorMessage(r);
    PQclear(r);
    if (!ok) throw std::runtime_error(msg);
}

void RawPostgres::insertProducts(const std::vector<Produit>& products) {
    // One transaction per 500 products saves a commit for each row: 1200 products go as 500, 500
    // and 200.
    for (size_t start = 0; start < products.size(); start += 500) {
        exec("BEGIN");
        for (size_t i = start; i < std::min(products.size(), start + 500); ++i) {
            const Produit& p = products[i];
            run("product", {p.id.toUtf8(), p.nom.toUtf8(), shopId(p.shop).toUtf8(), p.categorie.toUtf8(),
                            QByteArray::number(p.stock), QByteArray::number(p.prixVente), QByteArray::number(p.prixAchat),
                            p.codeBarre.toUtf8()});
        }
        exec("COMMIT");
    }
    // Gives the planner statistics on the rows just loaded.
    exec("ANALYZE");
}

// Lines come from the order but decrements from productIds, so the caller must pass the same
// products in both. An id given twice is decremented twice, and one with no row changes nothing
// without an error. The rows updated stay locked until COMMIT, so concurrent sales of the same
// product wait for each other.
void RawPostgres::commitSale(const docdb::Map& order, const std::vector<QString>& productIds, const QString& sessionId) {
    const QByteArray id = order.value("id").toString().toUtf8();
    exec("BEGIN");
    run("order", orderValues(order));
    int n = 0;
    const docdb::Value lines = order.value("lignes");
    for (const auto& l : lines.toArray()) {
        const docdb::Map& m = l.toMap();
        // Line numbers start at 0 and, with the order's id, form the primary key.
        run("line", {id, QByteArray::number(n++), textOf(m.value("id")), textOf(m.value("nom")), textOf(m.value("quantite")),
                     textOf(m.value("prix"))});
    }
    for (const auto& pid : productIds) run("stock", {"1", pid.toUtf8()});
    run("session", {sessionId.toUtf8(), id});
    exec("COMMIT");
}

}  // namespace bench
