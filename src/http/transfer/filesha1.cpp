/*
 * Wraps one OpenSSL digest context that lives as long as the object and is initialised anew for
 * each hash.
 */
#include "transfer/filesha1.h"

#include <openssl/evp.h>

struct FileSha1::Context
{
    EVP_MD_CTX *digest = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(digest); }
};

FileSha1::FileSha1()
    : m_context(std::make_unique<Context>())
{
    reset();
}

FileSha1::~FileSha1() = default;

void FileSha1::addData(const char *data, qint64 size)
{
    if (size > 0)
        EVP_DigestUpdate(m_context->digest, data, size_t(size));
}

void FileSha1::reset()
{
    EVP_DigestInit_ex(m_context->digest, EVP_sha1(), nullptr);
}

QByteArray FileSha1::result()
{
    unsigned char sha1[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context->digest, sha1, &length);
    // A finalised context takes no more data until it is initialised again, so the next addData()
    // relies on this.
    reset();
    return QByteArray(reinterpret_cast<const char *>(sha1), int(length));
}
