/*
 * Runs PKCS #1 v1.5 encryption, decryption, signing and signature recovery over OpenSSL's EVP
 * interface. The four public operations differ just in the value they pass to one shared routine,
 * which parses the PEM key afresh on each call, sets up a context, fixes the padding and writes
 * into the caller's buffer. Both key readers end in the same check, which takes over the parsed
 * key and lets through RSA keys alone. Keys, contexts and BIOs sit in owning handles, so an early
 * return frees them.
 */
#include "core/rsacrypto.h"

#include <QFile>

#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstdio>

namespace {

struct BioDeleter
{
    void operator()(BIO *bio) const { BIO_free(bio); }
};
struct PkeyContextDeleter
{
    void operator()(EVP_PKEY_CTX *context) const { EVP_PKEY_CTX_free(context); }
};
using PkeyContext = std::unique_ptr<EVP_PKEY_CTX, PkeyContextDeleter>;

// Flushes at once, so the message shows even when standard output is a pipe and buffered in
// blocks.
void printRsaMessage(const char *message)
{
    std::printf("%s\n", message);
    std::fflush(stdout);
}

// An encrypted PEM key fails instead of asking for a password on the terminal.
int refusePassword(char *, int, int, void *)
{
    return -1;
}

// Takes ownership of `key`, which may be null after a failed read. A key of another type, such as
// an EC key, is freed here and an empty handle returned.
RsaKeyHandle acceptRsa(EVP_PKEY *key)
{
    RsaKeyHandle handle(key);
    if (handle && EVP_PKEY_get_base_id(handle.get()) != EVP_PKEY_RSA)
        handle.reset();
    if (!handle)
        printRsaMessage("Failed to create RSA");
    return handle;
}

enum class RsaOperation { Encrypt, Decrypt, Sign, VerifyRecover };

int runOperation(RsaOperation operation, const unsigned char *input, int inputLength,
                 const char *keyPem, unsigned char *output)
{
    // A null input is accepted only with length 0. A negative length has to stop here, since it
    // would become a huge size_t further down.
    if (!keyPem || inputLength < 0 || (!input && inputLength > 0) || !output)
        return -1;
    // Encrypting and recovering a signature need the public half of the key; decrypting and
    // signing need the private one.
    const bool isPublic
        = operation == RsaOperation::Encrypt || operation == RsaOperation::VerifyRecover;
    const RsaKeyHandle key = rsaKeyFromPem(keyPem, isPublic);
    // A result can be as long as the modulus: 256 bytes for a 2048-bit key, 4096 for a 32768-bit
    // one. A larger key is refused before anything is written to `output`.
    if (!key || EVP_PKEY_get_size(key.get()) > kRsaBufferSize)
        return -1;
    const PkeyContext context(EVP_PKEY_CTX_new(key.get(), nullptr));
    if (!context)
        return -1;
    int ready = 0;
    switch (operation) {
    case RsaOperation::Encrypt:
        ready = EVP_PKEY_encrypt_init(context.get());
        break;
    case RsaOperation::Decrypt:
        ready = EVP_PKEY_decrypt_init(context.get());
        break;
    case RsaOperation::Sign:
        ready = EVP_PKEY_sign_init(context.get());
        break;
    case RsaOperation::VerifyRecover:
        ready = EVP_PKEY_verify_recover_init(context.get());
        break;
    }
    // The padding belongs to the operation chosen by the init call, so it can only be set after
    // that call has succeeded.
    if (ready <= 0 || EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) <= 0)
        return -1;
#ifdef OSSL_ASYM_CIPHER_PARAM_IMPLICIT_REJECTION
    // A wrong key or a damaged text must fail, not decrypt to random bytes.
    if (operation == RsaOperation::Decrypt) {
        // `params` keeps a pointer to this variable, so it has to live until the parameters are
        // set.
        unsigned int implicitRejection = 0;
        OSSL_PARAM params[] = {
            OSSL_PARAM_construct_uint(OSSL_ASYM_CIPHER_PARAM_IMPLICIT_REJECTION,
                                      &implicitRejection),
            OSSL_PARAM_construct_end(),
        };
        if (EVP_PKEY_CTX_set_params(context.get(), params) <= 0)
            return -1;
    }
#endif
    // Goes in as the room in `output` and comes back as the number of bytes written.
    size_t outputLength = kRsaBufferSize;
    int done = 0;
    const size_t length = size_t(inputLength);
    switch (operation) {
    case RsaOperation::Encrypt:
        done = EVP_PKEY_encrypt(context.get(), output, &outputLength, input, length);
        break;
    case RsaOperation::Decrypt:
        done = EVP_PKEY_decrypt(context.get(), output, &outputLength, input, length);
        break;
    case RsaOperation::Sign:
        done = EVP_PKEY_sign(context.get(), output, &outputLength, input, length);
        break;
    case RsaOperation::VerifyRecover:
        done = EVP_PKEY_verify_recover(context.get(), output, &outputLength, input, length);
        break;
    }
    if (done <= 0 || outputLength > size_t(kRsaBufferSize))
        return -1;
    return int(outputLength);
}

} // namespace

void RsaKeyDeleter::operator()(EVP_PKEY *key) const
{
    EVP_PKEY_free(key);
}

int rsaPublicEncrypt(const unsigned char *input, int inputLength, const char *keyPem,
                     unsigned char *output)
{
    return runOperation(RsaOperation::Encrypt, input, inputLength, keyPem, output);
}

int rsaPrivateDecrypt(const unsigned char *input, int inputLength, const char *keyPem,
                      unsigned char *output)
{
    return runOperation(RsaOperation::Decrypt, input, inputLength, keyPem, output);
}

// Signs with no digest set: the input is padded as it stands, without a hash or algorithm
// identifier, and rsaPublicDecrypt gives the same bytes back. The padding takes at least 11 bytes,
// so a 2048-bit key accepts up to 245.
int rsaPrivateEncrypt(const unsigned char *input, int inputLength, const char *keyPem,
                      unsigned char *output)
{
    return runOperation(RsaOperation::Sign, input, inputLength, keyPem, output);
}

int rsaPublicDecrypt(const unsigned char *input, int inputLength, const char *keyPem,
                     unsigned char *output)
{
    return runOperation(RsaOperation::VerifyRecover, input, inputLength, keyPem, output);
}

RsaKeyHandle rsaKeyFromPem(const char *pem, bool isPublic)
{
    // Length -1 makes OpenSSL measure the text up to its NUL. The BIO reads the caller's memory
    // without copying it, so `pem` must stay valid until the key is parsed.
    const std::unique_ptr<BIO, BioDeleter> bio(pem ? BIO_new_mem_buf(pem, -1) : nullptr);
    if (!bio) {
        printRsaMessage("Failed to create key BIO");
        return RsaKeyHandle();
    }
    EVP_PKEY *key = isPublic ? PEM_read_bio_PUBKEY(bio.get(), nullptr, refusePassword, nullptr)
                             : PEM_read_bio_PrivateKey(bio.get(), nullptr, refusePassword, nullptr);
    return acceptRsa(key);
}

RsaKeyHandle rsaKeyFromFile(const QString &path, bool isPublic)
{
    const QByteArray nativePath = QFile::encodeName(path);
    FILE *file = std::fopen(nativePath.constData(), "rb");
    if (!file) {
        std::printf("Unable to open file %s \n", nativePath.constData());
        std::fflush(stdout);
        return RsaKeyHandle();
    }
    EVP_PKEY *key = isPublic ? PEM_read_PUBKEY(file, nullptr, refusePassword, nullptr)
                             : PEM_read_PrivateKey(file, nullptr, refusePassword, nullptr);
    // The parsed key no longer depends on the file, so the file is closed whether or not parsing
    // succeeded.
    std::fclose(file);
    return acceptRsa(key);
}

// Takes the oldest entry off the calling thread's OpenSSL error queue, so repeated calls walk
// through the queue. Text longer than the buffer is cut and still NUL-terminated.
void rsaPrintError(const char *prefix)
{
    char text[130] = {};
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    std::printf("%s ERROR: %s\n", prefix ? prefix : "", text);
    std::fflush(stdout);
}
