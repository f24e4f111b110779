#pragma once

// A fresh self-signed certificate for the test server: P-256 key, valid one day, names
// 127.0.0.1 and localhost. Made in memory; WritePem() stores it for clients that trust it.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <string>

class TestCertificate {
public:
    TestCertificate() = default;
    ~TestCertificate();
    TestCertificate(const TestCertificate&) = delete;
    TestCertificate& operator=(const TestCertificate&) = delete;

    bool Make();
    bool WritePem(const std::string& path) const;

    X509* Certificate() const { return certificate_; }
    EVP_PKEY* Key() const { return key_; }

private:
    X509* certificate_ = nullptr;
    EVP_PKEY* key_ = nullptr;
};
