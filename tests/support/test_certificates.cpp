/*
 * Runs openssl three times in dir: a self-signed CA, a key and signing request for provider.test,
 * then the certificate the CA signs with the names from server.ext. The paths are returned
 * whatever happens; made is true only when all three runs succeed.
 */
#include "test_certificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace ts::test {

namespace {

bool openssl(const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QStringLiteral("openssl"), arguments);
    // Each run may take up to 60 s; standard output is discarded, errors are forwarded. Success
    // needs a normal exit with status 0.
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace

TestCertificates makeTestCertificates(const QString& dir) {
    const QDir d(dir);
    TestCertificates made{d.filePath("ca.pem"), d.filePath("server.pem"), d.filePath("server.key")};
    const QString caKey = d.filePath("ca.key"), request = d.filePath("server.csr"), ext = d.filePath("server.ext");
    QFile extFile(ext);
    // When server.ext cannot be written, the paths come back with made false.
    if (!extFile.open(QIODevice::WriteOnly)) return made;
    extFile.write("subjectAltName=DNS:*.provider.test,DNS:provider.test\nbasicConstraints=CA:FALSE\n");
    extFile.close();
    // && stops at the first failing run, so later steps never run on files that were not made.
    made.made = openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", caKey, "-out", made.ca, "-days",
                         "2", "-subj", "/CN=TileScenery test CA"}) &&
                openssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", made.key, "-out", request, "-subj",
                         "/CN=provider.test"}) &&
                openssl({"x509", "-req", "-in", request, "-CA", made.ca, "-CAkey", caKey, "-CAcreateserial", "-out",
                         made.cert, "-days", "2", "-extfile", ext});
    return made;
}

}  // namespace ts::test
