#pragma once

#include <QString>

namespace ts::test {

// A certificate authority of the test's own and a server certificate it signed for
// *.provider.test (and provider.test), made with openssl in `dir`.
struct TestCertificates {
    QString ca;    // the CA certificate, PEM: what --cacert names
    QString cert;  // the server's certificate, PEM
    QString key;   // the server's private key, PEM
    bool made = false;
};

TestCertificates makeTestCertificates(const QString& dir);

}  // namespace ts::test
