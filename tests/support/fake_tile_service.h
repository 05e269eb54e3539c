#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace ts::test {

// Points http_proxy and https_proxy of this process (and of the processes it starts) at a proxy for the life of
// the object, with no_proxy cleared; the former values come back afterwards.
class ProxyEnvironment {
public:
    explicit ProxyEnvironment(const QString& proxy);
    ~ProxyEnvironment();
    ProxyEnvironment(const ProxyEnvironment&) = delete;
    ProxyEnvironment& operator=(const ProxyEnvironment&) = delete;

private:
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};

// The fake tile service (fake_tile_service.py) on a free port of 127.0.0.1, started with the
// object and stopped with it. While it runs, http_proxy points at it, so every tile address, for
// whatever host, reaches it.
class FakeTileService {
public:
    // How a real service behaves; each is off by default (see fake_tile_service.py).
    struct Behaviour {
        int delayMs = 0;      // every tile answer waits this long
        int perSecond = 0;    // more tile requests within a second are refused
        int guardAfter = -1;  // after this many tile requests, only exempted browsers get tiles
    };
    struct Options {
        bool sameTile = false;  // one JPEG for every tile: cheaper answers, for benchmarks
        Behaviour behaviour;
        QString tlsCert, tlsKey;  // with these, HTTPS through CONNECT (see makeTestCertificates)
    };

    FakeTileService();
    explicit FakeTileService(Options options);
    ~FakeTileService();

    bool started() const { return port_ > 0; }
    int port() const { return port_; }
    QString proxy() const;  // http://127.0.0.1:PORT

    // What the service answers for one tile ("*": every tile without answers of its own): the
    // answers are used in order, the last one for good. See fake_tile_service.py for the names.
    void answer(int z, int x, int y, const QStringList& answers);
    void answerAll(const QStringList& answers);
    // Every tile without answers of its own gets a copy of these: {"status:429", "jpeg"} faults
    // the first request of each tile.
    void answerEach(const QStringList& answers);
    // Forgets the answers and the requests.
    void reset();
    void behave(const Behaviour& behaviour);

    // The cookies the guard works with, and the word its check page asks for.
    static constexpr const char* sessionCookie = "FAKE_SESSION";
    static constexpr const char* exemptionCookie = "FAKE_EXEMPTION";
    static constexpr const char* checkWord = "tiles";

    struct Request {
        QString service;  // the identifier; empty for an address of no service
        int server = -1;  // -1: the address holds no server number
        int z = -1, x = -1, y = -1;
        QString version, key, lat, lon;  // key: Virtual Earth; lat, lon: Herold, as written
        QString url, connection;         // connection: the client's address and port
        QString agent, cookies;          // the User-Agent and Cookie headers
        QString refused;                 // why the service refused it ("rate", "agent", "guard"), or empty
        double time = 0;                 // when it arrived, in seconds
        QString tile() const { return QStringLiteral("%1/%2/%3").arg(z).arg(x).arg(y); }
    };
    std::vector<Request> requests() const;
    QStringList requestedTiles() const;  // "z/x/y" of every request, in order

    // The most requests that arrived within any stretch of `seconds`. A pace test judges this
    // count with room for one or two late arrivals: a busy machine can hold back a request's
    // arrival until the next one's, so a gap between two arrivals says nothing of the pace the
    // program kept.
    static int mostWithin(const std::vector<Request>& requests, double seconds);

    // The JPEG that the service's jpeg answer for the tile carries.
    QByteArray tileJpeg(int z, int x, int y) const;

private:
    QByteArray control(const QString& pathAndQuery) const;

    QProcess process_;
    int port_ = 0;
    std::optional<ProxyEnvironment> proxy_;
};

}  // namespace ts::test
