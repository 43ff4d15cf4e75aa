#include "platform/key_value_codec.h"
#include "platform/key_value_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using docdb::Map;
using docdb::Value;

namespace {
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeBytes(const QString& path, const QByteArray& b) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
}
}  // namespace

class KeyValueStoreTest : public ::testing::Test {
protected:
    void TearDown() override { store().close(); }
    platform::KeyValueStore& store() { return platform::KeyValueStore::instance(); }
    QString dataPath() const { return QDir(dir.path()).filePath(platform::KeyValueStore::dataFileName()); }
    QString backupPath() const { return QDir(dir.path()).filePath(platform::KeyValueStore::backupFileName()); }
    void reopen() {
        store().close();
        store().open(dir.path());
    }
    QTemporaryDir dir;
};

TEST(KeyValueCodec, KindsAndOrderSurviveARoundTrip) {
    const Map nested{{"z", 1}, {"a", 1.0}, {"m", Value(Map{{"b", true}, {"a", Value()}})}};
    const platform::kvcodec::Entries entries = {
        {"int", Value(qint64(9007199254740993))},  // beyond a double's exact range
        {"real", Value(5.0)},
        {"text", Value("Riz 25 kg")},
        {"list", Value(docdb::Array{Value(1), Value("x"), Value(nested)})},
        {"map", Value(nested)},
        {"ts", Value(docdb::Timestamp{-12, 345678901})},
        {"bytes", Value(QByteArray("\x00\xff", 2))},
        {"ref", Value::reference("produits/p1")},
        {"null", Value()},
    };
    const auto back = platform::kvcodec::decode(platform::kvcodec::encode(entries));
    ASSERT_EQ(back.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(back[i].first, entries[i].first);
        EXPECT_EQ(back[i].second.type(), entries[i].second.type()) << i;
        EXPECT_EQ(back[i].second, entries[i].second) << i;
    }
    EXPECT_EQ(back[4].second.toMap().keys(), (QStringList{"z", "a", "m"}));
    EXPECT_TRUE(back[1].second.isDouble());
}

TEST(KeyValueCodec, NonFiniteRealsSurvive) {
    const auto back = platform::kvcodec::decode(platform::kvcodec::encode(
        {{"nan", Value(std::numeric_limits<double>::quiet_NaN())}, {"inf", Value(-std::numeric_limits<double>::infinity())}}));
    EXPECT_TRUE(std::isnan(back[0].second.toDouble()));
    EXPECT_EQ(back[1].second.toDouble(), -std::numeric_limits<double>::infinity());
}

TEST(KeyValueCodec, ForeignOrDamagedBytesAreRefused) {
    for (const QByteArray& bad : {QByteArray("{"), QByteArray("[]"), QByteArray(R"({"format":"other"})"),
                                  QByteArray(R"({"format":"dorvik-kv","version":1,"entries":[["k",["i","1.5"]]]})"),
                                  QByteArray(R"({"format":"dorvik-kv","version":1,"entries":[["k",12]]})")})
        EXPECT_THROW(platform::kvcodec::decode(bad), std::runtime_error) << bad.constData();
}

TEST_F(KeyValueStoreTest, WritesAreVisibleAtOnceAndOnDiskAfterTheEventLoopTurns) {
    store().open(dir.path());
    store().write("caisse", Value(true));
    store().write("caisse_initial", Value(qint64(150000)));
    EXPECT_EQ(store().read("caisse"), Value(true));
    EXPECT_FALSE(QFile::exists(dataPath()));  // one coalesced save, after this turn
    QCoreApplication::processEvents();
    ASSERT_TRUE(QFile::exists(dataPath()));
    reopen();
    EXPECT_EQ(store().read("caisse_initial"), Value(qint64(150000)));
    EXPECT_TRUE(store().read("caisse_initial").isInt());
}

TEST_F(KeyValueStoreTest, HasData_IsPresentAndNotNull) {
    store().open(dir.path());
    store().write("a", Value());
    store().write("b", Value(""));
    EXPECT_FALSE(store().hasData("a"));
    EXPECT_FALSE(store().hasData("never"));
    EXPECT_TRUE(store().hasData("b"));
    store().remove("b");
    EXPECT_FALSE(store().hasData("b"));
    EXPECT_FALSE(store().keys().contains("b"));
}

TEST_F(KeyValueStoreTest, BackupHoldsThePreviousSave_UsedWhenTheDataFileIsMissing) {
    store().open(dir.path());
    store().write("k", Value(1));
    store().flush();
    store().write("k", Value(2));
    store().flush();
    QFile::remove(dataPath());  // a save cut short between the two files
    reopen();
    EXPECT_EQ(store().read("k"), Value(1));
}

TEST_F(KeyValueStoreTest, CorruptDataFile_OpenThrows) {
    writeBytes(dataPath(), "not json at all");
    EXPECT_THROW(store().open(dir.path()), std::runtime_error);
    EXPECT_FALSE(store().isOpen());
}

TEST_F(KeyValueStoreTest, Close_DropsAQueuedSave) {
    store().open(dir.path());
    store().write("k", Value(1));
    store().flush();
    const QByteArray before = fileBytes(dataPath());
    store().write("k", Value(2));
    store().close();
    QCoreApplication::processEvents();
    EXPECT_EQ(fileBytes(dataPath()), before);
}
