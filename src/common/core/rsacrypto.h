#pragma once

#include <QString>

#include <memory>

typedef struct evp_pkey_st EVP_PKEY;

// The RSA operations behind the password fields, over libcrypto. Every one
// uses PKCS #1 v1.5 padding. The four operations take the input, its length,
// the key as NUL-terminated PEM text and an output buffer of at least
// kRsaBufferSize bytes; they answer the number of output bytes, or -1 on any
// failure (unreadable key, a key that is no RSA key, an input the key cannot
// take, an output that would not fit the buffer). They keep no state and may
// run on any thread.

// Holds the output of keys up to 32768 bits.
constexpr int kRsaBufferSize = 4098;

struct RsaKeyDeleter
{
    void operator()(EVP_PKEY *key) const;
};
using RsaKeyHandle = std::unique_ptr<EVP_PKEY, RsaKeyDeleter>;

int rsaPublicEncrypt(const unsigned char *input, int inputLength, const char *keyPem,
                     unsigned char *output);
int rsaPrivateDecrypt(const unsigned char *input, int inputLength, const char *keyPem,
                      unsigned char *output);
int rsaPrivateEncrypt(const unsigned char *input, int inputLength, const char *keyPem,
                      unsigned char *output);
int rsaPublicDecrypt(const unsigned char *input, int inputLength, const char *keyPem,
                     unsigned char *output);

// An RSA key read from PEM text (public when isPublic, private otherwise) or
// from a PEM file; empty when it cannot be read or is no RSA key. Failures
// print their message on standard output, never the key.
RsaKeyHandle rsaKeyFromPem(const char *pem, bool isPublic);
RsaKeyHandle rsaKeyFromFile(const QString &path, bool isPublic);

// Prints "<prefix> ERROR: <the library's latest error>" on standard output.
void rsaPrintError(const char *prefix);
