/*
 * Starts the fake tile service as a Python child process on a port it picks, reads that port from
 * the child's first output line, and then points this process's proxy variables at it with a
 * ProxyEnvironment held for the object's life. Tests steer the service and read its request log
 * through control, which sends plain GETs under /_fake/ straight to that port with libcurl. The
 * destructor restores the proxy variables before it kills the child.
 */
#include "fake_tile_service.h"

#include <curl/curl.h>

#include <algorithm>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ts::test {

namespace {

// The variables ProxyEnvironment saves and clears; only the two lower-case proxies are set again,
// so both spellings of no_proxy stay unset and exempt no host.
const char* const proxyVariables[] = {"http_proxy", "https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY"};

// libcurl write callback: appends each chunk to the QByteArray given as CURLOPT_WRITEDATA and
// returns the full byte count, since libcurl treats a smaller return as an error and stops the
// transfer.
size_t collect(char* data, size_t size, size_t count, void* user) {
    static_cast<QByteArray*>(user)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

}  // namespace

// The former value, or nullopt when the variable was unset, is saved before clearing, so the
// destructor can tell an empty value from an absent one.
ProxyEnvironment::ProxyEnvironment(const QString& proxy) {
    for (const char* name : proxyVariables) {
        saved_.push_back({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
        qunsetenv(name);
    }
    qputenv("http_proxy", proxy.toUtf8());
    qputenv("https_proxy", proxy.toUtf8());  // HTTPS goes through the fake's CONNECT tunnel
}

// Set variables get their old value back; unset ones are removed again, which also drops the two
// proxies this object set.
ProxyEnvironment::~ProxyEnvironment() {
    for (const auto& [name, value] : saved_) {
        if (value) {
            qputenv(name, *value);
        } else {
            qunsetenv(name);
        }
    }
}

FakeTileService::FakeTileService() : FakeTileService(Options()) {}

FakeTileService::FakeTileService(Options options) {
    // Port 0 lets the service choose a free port; default options add "--delay 0 --rate 0 --guard
    // -1".
    QStringList arguments{QStringLiteral(TS_FAKE_TILE_SERVICE), "--port", "0"};
    if (options.sameTile) arguments << "--same-tile";
    const Behaviour& b = options.behaviour;
    arguments << "--delay" << QString::number(b.delayMs) << "--rate" << QString::number(b.perSecond) << "--guard"
              << QString::number(b.guardAfter);
    if (!options.tlsCert.isEmpty()) arguments << "--tls-cert" << options.tlsCert << "--tls-key" << options.tlsKey;
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(TS_PYTHON), arguments);
    // On a failed start or a first line without "PORT ", port_ stays 0, started() is false and the
    // environment is left untouched.
    if (!process_.waitForStarted(10000)) return;
    // Waits until a whole line is buffered; the loop also ends when no data arrives within 10 s.
    while (!process_.canReadLine() && process_.waitForReadyRead(10000)) {
    }
    const QByteArray line = process_.readLine().trimmed();
    if (!line.startsWith("PORT ")) return;
    // "PORT 43210" gives mid(5) = "43210", so port_ = 43210.
    port_ = line.mid(5).toInt();
    proxy_.emplace(proxy());
}

FakeTileService::~FakeTileService() {
    // The proxy variables go first, so nothing started after this is sent to a stopped service;
    // the kill then waits at most 5 s.
    proxy_.reset();
    process_.kill();
    process_.waitForFinished(5000);
}

QString FakeTileService::proxy() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

// Returns the response body; when no curl handle can be made, or the transfer delivers nothing,
// the result is empty.
QByteArray FakeTileService::control(const QString& pathAndQuery) const {
    QByteArray body;
    CURL* curl = curl_easy_init();
    if (!curl) return body;
    const QByteArray url = (proxy() + pathAndQuery).toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROXY, "");  // straight to the service, whatever http_proxy says
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return body;
}

void FakeTileService::answer(int z, int x, int y, const QStringList& answers) {
    // Answers are joined with commas and go into the query as written: answer(3, 4, 5,
    // {"status:429", "jpeg"}) requests tile=3/4/5&answers=status:429,jpeg.
    control(QStringLiteral("/_fake/answers?tile=%1/%2/%3&answers=%4").arg(z).arg(x).arg(y).arg(answers.join(',')));
}

void FakeTileService::answerAll(const QStringList& answers) {
    control(QStringLiteral("/_fake/answers?tile=*&answers=%1").arg(answers.join(',')));
}

void FakeTileService::answerEach(const QStringList& answers) {
    control(QStringLiteral("/_fake/answers?tile=each&answers=%1").arg(answers.join(',')));
}

void FakeTileService::reset() { control(QStringLiteral("/_fake/reset")); }

void FakeTileService::behave(const Behaviour& b) {
    control(
        QStringLiteral("/_fake/behave?delay=%1&rate=%2&guard=%3").arg(b.delayMs).arg(b.perSecond).arg(b.guardAfter));
}

std::vector<FakeTileService::Request> FakeTileService::requests() const {
    std::vector<Request> result;
    // A body that is not a JSON array gives an empty log and so no requests.
    const QJsonArray log = QJsonDocument::fromJson(control(QStringLiteral("/_fake/log"))).array();
    for (const QJsonValue& entry : log) {
        const QJsonObject o = entry.toObject();
        Request r;
        r.service = o["service"].toString();
        // A null server is mapped explicitly because toInt() would give 0; z, x and y fall back to
        // -1 when missing or not numbers.
        r.server = o["server"].isNull() ? -1 : o["server"].toInt();
        r.z = o["z"].toInt(-1);
        r.x = o["x"].toInt(-1);
        r.y = o["y"].toInt(-1);
        r.version = o["version"].toString();
        r.key = o["key"].toString();
        r.lat = o["lat"].toString();
        r.lon = o["lon"].toString();
        r.url = o["url"].toString();
        r.time = o["time"].toDouble();
        r.connection = o["connection"].toString();
        r.agent = o["agent"].toString();
        r.cookies = o["cookies"].toString();
        r.refused = o["refused"].toString();
        result.push_back(r);
    }
    return result;
}

QStringList FakeTileService::requestedTiles() const {
    QStringList tiles;
    for (const Request& r : requests()) tiles << r.tile();
    return tiles;
}

QByteArray FakeTileService::tileJpeg(int z, int x, int y) const {
    return control(QStringLiteral("/_fake/tile?z=%1&x=%2&y=%3").arg(z).arg(x).arg(y));
}

// Sorts the arrival times and slides a window [first, last]. With times 0, 0.4, 0.9, 1.5 and
// seconds = 1, the window at 0.9 holds 3; at 1.5, first moves past 0 and 0.4, leaving 2; the
// result is 3. Arrivals exactly `seconds` apart count together; an empty list gives 0.
int FakeTileService::mostWithin(const std::vector<Request>& requests, double seconds) {
    std::vector<double> times;
    for (const Request& request : requests) times.push_back(request.time);
    std::sort(times.begin(), times.end());
    int most = 0;
    std::size_t first = 0;
    for (std::size_t last = 0; last < times.size(); ++last) {
        while (times[last] - times[first] > seconds) ++first;
        most = std::max(most, static_cast<int>(last - first + 1));
    }
    return most;
}

}  // namespace ts::test
