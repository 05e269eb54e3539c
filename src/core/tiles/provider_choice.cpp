/*
 * Chooses a provider for a run and works out what its requests need. chooseProvider looks for the
 * id's own JSON file in the providers folder and falls back to searching every file there. When
 * the template asks for a key, it reads the key from keys.txt. The other functions take a provider
 * and give the zoom refusal, the host list, the request rules and the attribution line. Failures
 * come back as refusal text.
 */
#include "core/tiles/provider_choice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "core/app/paths.h"
#include "core/tiles/provider_address.h"
#include "core/tiles/provider_file.h"

namespace ts {

namespace {

// keys.txt holds secrets: only its owner may read it.
void createKeysFile(const QString& path) {
    QFile file(path);
    // NewOnly makes the open fail when the file already exists, so an existing keys file is never
    // truncated; when the open fails, nothing is written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return;
    // The owner-only permissions are set before the first line is written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write("# One line per provider that needs a key: ID=KEY\n");
}

}  // namespace

QString providerKey(const QString& keysFile, const QString& id) {
    QFile file(keysFile);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Comment lines are skipped; a blank line has no '=' and fails the test below.
        if (line.startsWith('#')) continue;
        const qsizetype e = line.indexOf('=');
        // e > 0 rejects a line that starts with '='. The first '=' splits the line, so a key may
        // itself contain '=': "osm = abc=1" gives "abc=1" for id "osm". The first matching line
        // wins.
        if (e > 0 && line.left(e).trimmed() == id) return line.mid(e + 1).trimmed();
    }
    return QString();
}

ProviderChoice chooseProvider(const QString& basedir, const QString& id) {
    const Paths paths(basedir);
    const QString dir = paths.providersDir();
    ProviderChoice choice;
    std::optional<ProviderRead> found;
    const QString own = QDir(dir).filePath(id + ".json");
    if (QFileInfo(own).isFile()) {
        ProviderRead read = readProviderFile(own);
        // The id's own file is taken when it could not be read, so its refusal is reported, or
        // when its entry carries that id; a readable file with another id falls through to the
        // folder search.
        if (!read.provider || read.provider->id == id) found = read;
    }
    if (!found) {
        // The first file in readProviderDir's order whose entry carries the id wins; unreadable
        // files are passed over here.
        for (const ProviderRead& read : readProviderDir(dir)) {
            if (read.provider && read.provider->id == id) {
                found = read;
                break;
            }
        }
    }
    if (!found) {
        choice.refusal = QStringLiteral("There is no provider \"%1\" in %2").arg(id, QDir::toNativeSeparators(dir));
        return choice;
    }
    if (!found->provider) {
        choice.refusal = found->refusal;
        return choice;
    }
    Provider provider = *found->provider;
    if (provider.url.contains(QStringLiteral("{apikey}"))) {
        const QString keys = paths.providerKeysFile();
        // The file is created only when it is absent, so the refusal below names a file the user
        // can open.
        if (!QFileInfo::exists(keys)) createKeysFile(keys);
        provider.apikey = providerKey(keys, provider.id);
        if (provider.apikey.isEmpty()) {
            choice.refusal = QStringLiteral("The provider \"%1\" needs a key: add the line %1=KEY to %2")
                                 .arg(provider.id, QDir::toNativeSeparators(keys));
            return choice;
        }
    }
    choice.provider = provider;
    return choice;
}

QString zoomRefusal(const Provider& provider, int lowest, int highest) {
    // The highest zoom is checked first, so a run outside both bounds is refused for the maximum.
    if (highest > provider.maxZoom) {
        return QStringLiteral("The provider \"%1\" has tiles up to zoom %2; this run needs zoom %3")
            .arg(provider.id)
            .arg(provider.maxZoom)
            .arg(highest);
    }
    if (lowest < provider.minZoom) {
        return QStringLiteral("The provider \"%1\" has tiles from zoom %2; this run needs zoom %3")
            .arg(provider.id)
            .arg(provider.minZoom)
            .arg(lowest);
    }
    return QString();
}

QStringList providerHosts(const Provider& provider) {
    QStringList parts = switchParts(provider.url);
    if (parts.isEmpty()) parts << QString();
    QStringList hosts;
    for (int i = 0; i < parts.size(); ++i) {
        Provider one = provider;
        one.apikey.clear();
        // The copy has no key, so a key written in the host does not reach the list, and Tile{}
        // only fills in the path. Index i picks the i-th switch host, and empty or repeated hosts
        // are dropped. Without a switch list, one empty part gives a single pass.
        const QString host = QUrl(provideraddress(one, Tile{}, i)).host().toLower();
        if (!host.isEmpty() && !hosts.contains(host)) hosts << host;
    }
    return hosts;
}

RequestRules requestrules(const TileSource& source) {
    RequestRules rules;
    rules.caFile = source.cafile;
    // Built-in services get only the CA file, with no provider hosts, headers or User-Agent.
    if (source.builtin) return rules;
    rules.hosts = providerHosts(source.row);
    rules.userAgent = QStringLiteral("TileScenery/" TS_VERSION);
    rules.noTileHeader = source.row.noTileHeader;
    for (const auto& [name, value] : source.row.headers) {
        // A User-Agent header in any letter case replaces the default rather than being sent as a
        // second header.
        if (name.compare(QStringLiteral("User-Agent"), Qt::CaseInsensitive) == 0) {
            rules.userAgent = value;
        } else {
            rules.headers.emplace_back(name, value);
        }
    }
    return rules;
}

QString attributionLine(const Provider& provider) {
    QStringList parts;
    // Falls back to the provider's name when it has no attribution text. The licence URL is added
    // only when it differs from the attribution URL, so the line reads "Imagery: Name, URL" when
    // both URLs are the same.
    parts << (provider.attributionText.isEmpty() ? provider.name : provider.attributionText);
    if (!provider.attributionUrl.isEmpty()) parts << provider.attributionUrl;
    if (!provider.licenseUrl.isEmpty() && provider.licenseUrl != provider.attributionUrl) {
        parts << QStringLiteral("licence: %1").arg(provider.licenseUrl);
    }
    return QStringLiteral("Imagery: %1").arg(parts.join(QStringLiteral(", ")));
}

}  // namespace ts
