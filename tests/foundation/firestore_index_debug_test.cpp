/*
 * Tests how FirestoreIndexDebug recognises a missing-index error, extracts the creation link, and
 * reports through two sinks: console lines and developer log entries. The fixture replaces both
 * sinks with lists, so the tests can check exact lines and their positions. An index error prints
 * a framed banner, while other errors passed through guard or watch give one line. The console
 * host is a setting, and both recognition and link extraction depend on it, so it is set before
 * each test.
 */
#include "foundation/firestore_index_debug.h"
#include "platform/deployment_settings.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

using IDX = FirestoreIndexDebug;

namespace {
const QString kHost = QStringLiteral("console.example.test");
QString link(const QString& id) { return "https://" + kHost + "/project/p/indexes?create_composite=" + id; }
std::exception_ptr dbError(const char* code, const QString& message) {
    return std::make_exception_ptr(docdb::Error(code, message));
}
}  // namespace

class IndexDebug : public ::testing::Test {
protected:
    void SetUp() override {
        FirestoreIndexDebug::setConsoleHost(kHost);
        IDX::setConsoleSink([this](const QString& l) { lines << l; });
        IDX::setDeveloperLogSink([this](const IDX::DeveloperLogEntry& e) { dev.push_back(e); });
    }
    void TearDown() override {
        // Both sinks capture this fixture object, which is destroyed after the test, so they must
        // not stay registered.
        IDX::setConsoleSink({});
        IDX::setDeveloperLogSink({});
        FirestoreIndexDebug::setConsoleHost(QString());
    }
    QStringList lines;
    std::vector<IDX::DeveloperLogEntry> dev;
};

// The failed-precondition code is enough by itself. Otherwise the text decides: the word index in
// any case, the console host, create_composite, or the code spelled out in a plain exception. A
// null error is not an index error.
TEST_F(IndexDebug, Recognition) {
    struct Case {
        std::exception_ptr error;
        bool index;
    };
    const std::vector<Case> cases = {
        {dbError("failed-precondition", "The query requires something"), true},
        {dbError("internal", "needs an INDEX"), true},
        {dbError("internal", "see https://" + kHost + "/x"), true},
        {dbError("internal", "create_composite=abc"), true},
        {dbError("permission-denied", "Missing or insufficient permissions."), false},
        {std::make_exception_ptr(std::runtime_error("The query requires an index")), true},
        {std::make_exception_ptr(std::runtime_error("wrapped failed-precondition")), true},
        {std::make_exception_ptr(std::runtime_error("socket closed")), false},
        {nullptr, false},
    };
    // An exception_ptr cannot be printed usefully, so the row number identifies a failing case.
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(IDX::isIndexError(cases[i].error), cases[i].index) << i;
}

// The link runs up to white space and then loses its closing punctuation: "abc)," becomes "abc".
// Only https counts, and the host must match in full, so a longer name that merely begins with it
// gives no link.
TEST_F(IndexDebug, ExtractIndexUrl_TrimsTrailingPunctuation) {
    struct Case {
        QString message;
        std::optional<QString> url;
    };
    const std::vector<Case> cases = {
        {"You can create it here: " + link("abc") + "), then retry", link("abc")},
        {"(\"" + link("q") + "\"]>", link("q")},
        {"no link at all", std::nullopt},
        {"http://" + kHost + "/plain-http", std::nullopt},
        {"https://" + kHost + ".evil.test/x", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IDX::extractIndexUrl(dbError("failed-precondition", c.message)), c.url) << c.message.toStdString();
}

// The message comes without its code. If it is empty, the full text with the code in brackets is
// used instead, so the result still says something.
TEST_F(IndexDebug, ErrorMessage) {
    EXPECT_EQ(IDX::errorMessage(dbError("internal", "boom")), "boom");
    EXPECT_EQ(IDX::errorMessage(dbError("internal", "")), "[internal] ");
    EXPECT_EQ(IDX::errorMessage(std::make_exception_ptr(std::runtime_error("plain"))), "plain");
    EXPECT_EQ(IDX::errorMessage(std::exception_ptr()), "Erreur Firestore inconnue");
}

TEST_F(IndexDebug, Banner_NoLink_ShowsTheSearchHintAndLogsTheMessage) {
    IDX::logError(dbError("failed-precondition", "The query requires an index."), "Dashboard._loadData");
    // U+2550 is the double horizontal line; the three borders use the same 58 of them.
    const QString bar(58, QChar(0x2550));
    ASSERT_GE(lines.size(), 10);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "╔" + bar + "╗");
    EXPECT_EQ(lines[2], "║  FIRESTORE — INDEX COMPOSITE REQUIS [Dashboard._loadData]");
    EXPECT_EQ(lines[3], "╠" + bar + "╣");
    EXPECT_EQ(lines[4], "║  Code: failed-precondition");
    EXPECT_EQ(lines[5], "║  Lien création index: (non trouvé dans le message)");
    EXPECT_EQ(lines[6], "║  Cherchez \"create_composite\" ou \"" + kHost + "\"");
    EXPECT_EQ(lines[8], "║  Message complet:");
    EXPECT_EQ(lines[9], "║  The query requires an index.");
    EXPECT_EQ(lines.last(), "");
    EXPECT_EQ(lines[lines.size() - 2], "╚" + bar + "╝");
    ASSERT_EQ(dev.size(), 1u);
    // The developer log receives the message only because no link was found; with a link it
    // receives the link alone.
    EXPECT_EQ(dev[0].message, "The query requires an index.");
    EXPECT_EQ(dev[0].name, "FirestoreIndex [Dashboard._loadData]");
}

// A runtime_error carries no code, so the code line is left out instead of being printed empty.
TEST_F(IndexDebug, Banner_PlainErrorMentioningIndex_HasNoCodeLine) {
    IDX::logError(std::make_exception_ptr(std::runtime_error("missing index " + link("z").toStdString())), "x");
    EXPECT_FALSE(lines.join('\n').contains("Code:"));
    EXPECT_TRUE(lines.contains("║  " + link("z")));
    ASSERT_EQ(dev.size(), 1u);
    EXPECT_EQ(dev[0].message, link("z"));
}

// The message is printed in full while the details stop at twelve lines. The details begin with
// the code on the same line as the message, so their twelfth line is still "ligne 12".
TEST_F(IndexDebug, Banner_ThirtyLineMessage_PrintsAllOfItAndTwelveLinesOfDetails) {
    QStringList msg;
    for (int i = 1; i <= 30; ++i) msg << QStringLiteral("ligne %1").arg(i);
    IDX::logError(dbError("failed-precondition", msg.join('\n')), "CurrencyArchivePage.list");
    const int start = int(lines.indexOf("║  Message complet:"));
    const int details = int(lines.indexOf("║  Détails:"));
    ASSERT_GT(start, 0);
    // The title is at start, the message fills start + 1 to start + 30, the separator is at start
    // + 31 and the details title at start + 32. The checks below count from these positions, hence
    // the fatal assertion.
    ASSERT_EQ(details, start + 30 + 2);  // 30 lines, then the separator
    EXPECT_EQ(lines[start + 30], "║  ligne 30");
    EXPECT_EQ(lines[details + 1], "║  failed-precondition ligne 1");
    EXPECT_EQ(lines[details + 12], "║  ligne 12");
    EXPECT_EQ(lines.size(), details + 1 + 12 + 2);  // then the bottom border and an empty line
}

TEST_F(IndexDebug, Guard_PermissionErrorIsLoggedAndRaisedAgain) {
    // The co_return makes this lambda a coroutine, so the exception is stored in the task and
    // appears when guard awaits it, not when failing() is called.
    auto failing = []() -> QCoro::Task<int> {
        throw docdb::Error(docdb::Code::PermissionDenied, QStringLiteral("no"));
        co_return 0;
    };
    try {
        await(IDX::guard(failing(), "boutiqueDjomy.ledger"));
        // Reached only if guard swallowed the error; without it the test would pass silently.
        ADD_FAILURE() << "guard should raise";
    } catch (const docdb::Error& e) {
        EXPECT_EQ(e.code(), docdb::Code::PermissionDenied);
    }
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("[Firestore [boutiqueDjomy.ledger]] ")) << lines[0].toStdString();
    EXPECT_EQ(dev.at(0).name, "Firestore [boutiqueDjomy.ledger]");

    auto fine = []() -> QCoro::Task<int> { co_return 7; };
    EXPECT_EQ(await(IDX::guard(fine(), "ok")), 7);
    // Still one line: a task that succeeds returns its value and logs nothing.
    EXPECT_EQ(lines.size(), 1);
}

// watch wraps a listener's error callback: the error is logged, here as one line because it is no
// index error, and still reaches the original callback.
TEST_F(IndexDebug, Watch_LogsThenForwards) {
    QStringList forwarded;
    auto cb = IDX::watch([&](const docdb::Error& e) { forwarded << e.code(); }, "listener");
    cb(docdb::Error(docdb::Code::Unavailable, QStringLiteral("gone")));
    EXPECT_EQ(forwarded, QStringList{"unavailable"});
    EXPECT_EQ(lines.size(), 1);
}

// Six errors give four entries in input order. The permission error is dropped as no index error,
// and the second error with link a is dropped as a duplicate, so the first message is kept. Errors
// without a link have nothing to be compared by, so both stay.
TEST_F(IndexDebug, DialogEntries_DedupeByLink_KeepLinklessOnes) {
    const std::vector<std::exception_ptr> errors = {
        dbError("failed-precondition", "first " + link("a")),
        dbError("failed-precondition", "again " + link("a")),
        dbError("permission-denied", "not allowed"),
        dbError("failed-precondition", "no link one"),
        dbError("failed-precondition", "no link two"),
        dbError("failed-precondition", "other " + link("b")),
    };
    const auto entries = IDX::dialogEntries(errors);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0], (IDX::Entry{"first " + link("a"), link("a")}));
    EXPECT_EQ(entries[1].message, "no link one");
    EXPECT_FALSE(entries[2].link);
    EXPECT_EQ(entries[3].link, link("b"));
}
