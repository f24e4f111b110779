/*
 * Builds a self-signed certificate with OpenSSL: Make creates the P-256 key and the certificate,
 * fills in serial, validity, names and extension, and signs it; WritePem saves the certificate in
 * PEM form, and the destructor frees both objects. The getters return null until Make has created
 * the objects.
 */
#include "TestCertificate.h"

#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <cstdio>

TestCertificate::~TestCertificate() {
    X509_free(certificate_);
    EVP_PKEY_free(key_);
}

bool TestCertificate::Make() {
    key_ = EVP_EC_gen("P-256");
    certificate_ = X509_new();
    // On failure any object already created stays in the members and is freed by the destructor.
    if (key_ == nullptr || certificate_ == nullptr) return false;

    // A random serial: clients that cache sessions never mix two test servers up.
    unsigned char serial[8];
    RAND_bytes(serial, sizeof serial);
    BIGNUM* serialNumber = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(serialNumber, X509_get_serialNumber(certificate_));
    BN_free(serialNumber);

    X509_set_version(certificate_, X509_VERSION_3);
    // Valid from one hour before now until 24 hours after, so a small clock difference does not
    // make it not yet valid.
    X509_gmtime_adj(X509_getm_notBefore(certificate_), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate_), 24 * 3600);
    X509_set_pubkey(certificate_, key_);
    X509_NAME* name = X509_get_subject_name(certificate_);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer and subject are the same name, which makes the certificate self-signed.
    X509_set_issuer_name(certificate_, name);

    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate serves as both issuer and subject for the extension context.
    X509V3_set_ctx(&context, certificate_, certificate_, nullptr, nullptr, 0);
    X509_EXTENSION* names =
        X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    if (names == nullptr) return false;
    X509_add_ext(certificate_, names, -1);
    X509_EXTENSION_free(names);

    // X509_sign returns the signature size, so any positive value means success.
    return X509_sign(certificate_, key_, EVP_sha256()) > 0;
}

bool TestCertificate::WritePem(const std::string& path) const {
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) return false;
    bool written = PEM_write_X509(file, certificate_) == 1;
    // fclose flushes the buffered data, so both the PEM write and the close must succeed.
    return std::fclose(file) == 0 && written;
}
