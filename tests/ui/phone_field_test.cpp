/*
 * Checks that a phone field stays disabled until its country is known, then shows the number
 * without its dial code. The country comes from a CountryDetector shared by the fields of a test,
 * which asks six base addresses. One test answers these from local TCP servers; the others use a
 * client that never answers and move the fake clock, so the locale decides. The remaining test
 * checks the country table behind the names, search and dial codes.
 */
#include "clock/clock.h"
#include "foundation/country_detector.h"
#include "platform/http_client.h"
#include "support/fake_http_client.h"
#include "ui/phone_field.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QApplication>
#include <QTest>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {
// Counts the requests that reach it and answers each with a fixed plain-text body.
class CountingServer : public QObject {
public:
    int requests = 0;
    explicit CountingServer(QByteArray body, int status = 200) {
        // Port 0 lets the system pick a free port, so six servers can run side by side; listening
        // has to come before base(), which reads the chosen port.
        server_.listen(QHostAddress::LocalHost, 0);
        // Body and status are captured by value because the handler runs long after the
        // constructor's arguments are gone.
        connect(&server_, &QTcpServer::newConnection, this, [this, body, status] {
            while (QTcpSocket* s = server_.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, s, [this, s, body, status] {
                    // The blank line ends the request's headers; data without it is neither
                    // counted nor answered.
                    if (!s->readAll().contains("\r\n\r\n")) return;
                    ++requests;
                    s->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: " + QByteArray::number(body.size()) +
                             "\r\nConnection: close\r\n\r\n" + body);
                    // Closes once the written bytes have gone out, so the answer is not cut short.
                    s->disconnectFromHost();
                });
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

private:
    QTcpServer server_;
};

template <typename F>
::testing::AssertionResult until(F cond) {
    return waitUntil(cond, "the detection");
}
}  // namespace

TEST(PhoneField, TwoFieldsOpenedTogetherShareOneDetection) {
    platform::FakeClock clock;
    std::vector<std::unique_ptr<CountingServer>> servers;
    QStringList bases;
    for (int i = 0; i < 6; ++i) {
        // Just the fifth server (i == 4) names a country; the other five answer 500 with an empty
        // body, and those failures must not settle the detection.
        servers.push_back(std::make_unique<CountingServer>(i == 4 ? QByteArray("SN") : QByteArray(), i == 4 ? 200 : 500));
        bases << servers.back()->base();
    }
    // The client talks to real sockets and gets the real clock. The detector's fake clock is never
    // advanced in this test, so the country has to come from the server's answer and not from
    // elapsed time.
    platform::SystemClock httpClock;
    platform::NetworkHttpClient http{httpClock};
    CountryDetector detector(http, clock, bases);
    PhoneField a("Téléphone", {}, "+221771234567", QString(), detector);
    PhoneField b("Téléphone", {}, QString(), QString(), detector);
    EXPECT_FALSE(a.numberEdit()->isEnabled());  // nothing can be typed before the country is known
    ASSERT_TRUE(until([&] { return a.state()->country() && b.state()->country(); }));
    EXPECT_EQ(*a.state()->country(), "SN");
    EXPECT_EQ(*b.state()->country(), "SN");
    EXPECT_TRUE(a.numberEdit()->isEnabled());
    EXPECT_EQ(a.numberEdit()->text(), "771234567");  // the dial code of the country is removed
    int total = 0;
    for (auto& s : servers) total += s->requests;
    // One request per base makes 6; a detection for each field would have made 12.
    EXPECT_EQ(total, 6);
    // A third field, opened later, gets the cached country without any request.
    PhoneField c("Téléphone", {}, QString(), QString(), detector);
    ASSERT_TRUE(until([&] { return c.state()->country().has_value(); }));
    total = 0;
    for (auto& s : servers) total += s->requests;
    EXPECT_EQ(total, 6);
}

TEST(PhoneField, ReportsDialCodeAndNumberAndSkipsDisposedFields) {
    platform::FakeClock clock;
    FakeHttpClient never;  // no response scripted: no lookup ever answers
    CountryDetector detector(never, clock, QStringList(6, "http://x"));
    detector.setLocaleName("fr_GN");
    std::vector<PhoneNumber> seen;
    PhoneField field("Téléphone", [&](const PhoneNumber& n) { seen.push_back(n); }, "224620000000", QString(), detector);
    // Made while the detection is pending and deleted before the clock moves, so the detector must
    // not call into it when the country arrives.
    auto* disposed = new PhoneFieldState(QString(), detector);
    bool disposedHeard = false;
    QObject::connect(disposed, &PhoneFieldState::countryKnown, [&] { disposedHeard = true; });
    delete disposed;
    // Nothing answers, so it is the passing of these 6000 ms that ends the wait and lets the
    // locale fr_GN give GN.
    clock.advance(6000);
    ASSERT_TRUE(until([&] { return field.state()->country().has_value(); }));
    EXPECT_FALSE(disposedHeard);
    EXPECT_EQ(field.numberEdit()->text(), "620000000");
    // Neither the filling in after the detection nor this setText() may reach the callback: the
    // single entry seen is the 621 given to setNumber().
    field.numberEdit()->setText("");
    field.state()->setNumber("621");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].isoCode, "GN");
    EXPECT_EQ(seen[0].dialCode, "+224");
    EXPECT_EQ(seen[0].number, "621");
}

// Editing a Guinean number on a device whose country reads as France keeps it Guinean.
TEST(PhoneField, ANumberStoredWithItsCountryCodeShowsThatCountry) {
    platform::FakeClock clock;
    FakeHttpClient never;
    CountryDetector detector(never, clock, QStringList(6, "http://x"));
    detector.setLocaleName("fr_FR");
    // Three kinds of stored number under one French locale: with a +224 code, which wins over the
    // device, empty, and a local one, which both take FR.
    PhoneField guinean("Téléphone", {}, "+224620555101", QString(), detector);
    PhoneField blank("Téléphone", {}, QString(), QString(), detector);
    PhoneField local("Téléphone", {}, "0612345678", QString(), detector);
    clock.advance(6000);
    ASSERT_TRUE(until([&] { return guinean.state()->country() && blank.state()->country() && local.state()->country(); }));
    EXPECT_EQ(*guinean.state()->country(), "GN");
    EXPECT_EQ(guinean.numberEdit()->text(), "620555101");
    EXPECT_EQ(*blank.state()->country(), "FR");
    EXPECT_EQ(*local.state()->country(), "FR") << "a number without its code is of the device's country";
}

// The list is opened to look a country up: what is typed goes to its search at once.
TEST(PhoneField, TheCountryListTakesTheTypingAtOnce) {
    platform::FakeClock clock;
    FakeHttpClient never;
    CountryDetector detector(never, clock, QStringList(6, "http://x"));
    detector.setLocaleName("fr_GN");
    QWidget window;
    window.resize(400, 700);
    auto* field = new PhoneField("Téléphone", {}, QString(), QString(), detector, &window);
    window.show();
    // A widget has the focus only inside the active window, so without this the wait for
    // hasFocus() below could run out.
    QApplication::setActiveWindow(&window);
    clock.advance(6000);
    ASSERT_TRUE(until([&] { return field->state()->country().has_value(); }));
    QPushButton* country = nullptr;
    // Keeps the last visible button, which relies on the country button being the one button the
    // field shows.
    for (QPushButton* b : field->findChildren<QPushButton*>())
        if (b->isVisible()) country = b;
    ASSERT_TRUE(country);
    country->click();
    QLineEdit* search = nullptr;
    // The search box is looked up again at each poll because the click may not have created it
    // yet; any visible line edit other than the number's own is taken for it.
    ASSERT_TRUE(until([&] {
        for (QLineEdit* e : window.findChildren<QLineEdit*>())
            if (e != field->numberEdit() && e->isVisible()) search = e;
        return search && search->hasFocus();
    }));
    QTest::keyClicks(search, "Guin");
    EXPECT_EQ(search->text(), "Guin");
}

TEST(PhoneCountries, FrenchNamesAndSearch) {
    const auto gn = PhoneCountries::find("GN");
    ASSERT_TRUE(gn);
    EXPECT_EQ(gn->nameFr, "Guinée");
    EXPECT_EQ(gn->dialCode, "+224");
    // Typed in lower case and without accents, the name must still bring Senegal first.
    const auto hits = PhoneCountries::search("senegal");
    ASSERT_FALSE(hits.isEmpty());
    EXPECT_EQ(hits[0].iso, "SN");
    EXPECT_GT(PhoneCountries::all().size(), 200);
    // The code and the space after it are both removed; a number without the code comes back
    // unchanged.
    EXPECT_EQ(PhoneCountries::nationalPart("+224 620000000", "GN"), "620000000");
    EXPECT_EQ(PhoneCountries::nationalPart("620000000", "GN"), "620000000");
}
