/*
 * Makes detached Ed25519 signatures with a private key read from a PEM file in the Qt resources,
 * and gives out the matching public half. signSetupFile reads a whole file, has signUpdateBytes
 * sign it and writes the result beside it. The key is loaded afresh on each call, so no state is
 * shared and no order of calls is needed.
 */
#include "SimUpdateSigning.h"

#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

// Outside any namespace: the macro declares the resource's initialiser.
static void initSimKeys()
{
    // Resources linked in from a static library are registered only by an explicit call like this
    // one.
    Q_INIT_RESOURCE(simkeys);
}

namespace kdsim {

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

Key testKey()
{
    initSimKeys();
    QFile file(QStringLiteral(":/sim/update-signing-test-key.pem"));
    if (!file.open(QIODevice::ReadOnly))
        return Key(nullptr, &EVP_PKEY_free);
    const QByteArray pem = file.readAll();
    // The BIO reads straight from pem's buffer without copying it, so pem must outlive bio.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), pem.size()),
                                                  &BIO_free);
    return Key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr,
               &EVP_PKEY_free);
}

} // namespace

QByteArray signUpdateBytes(const QByteArray &data)
{
    const Key key = testKey();
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
    QByteArray signature(64, '\0');
    size_t size = size_t(signature.size());
    // Ed25519 does its own hashing, so the digest argument stays null and the data goes in whole;
    // the signature takes 64 bytes.
    if (!key || !context
        || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1
        || EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &size,
                          reinterpret_cast<const unsigned char *>(data.constData()),
                          size_t(data.size()))
               != 1)
        return QByteArray();
    signature.resize(int(size));
    return signature;
}

bool signSetupFile(const QString &nativePath)
{
    QFile file(nativePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray signature = signUpdateBytes(file.readAll());
    QFile out(nativePath + QStringLiteral(".sig"));
    // The signature is tested before the file is opened, so a failed signing leaves an earlier
    // .sig file as it was.
    return !signature.isEmpty() && out.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && out.write(signature) == signature.size();
}

QString updateSigningPublicKey()
{
    const Key key = testKey();
    QByteArray raw(32, '\0');
    size_t size = size_t(raw.size());
    if (!key
        || EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char *>(raw.data()),
                                       &size)
               != 1
        || size != 32)
        return QString();
    return QString::fromLatin1(raw.toBase64());
}

} // namespace kdsim
