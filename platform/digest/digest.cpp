#include "platform/digest/digest.h"

#include "platform/core/log.h"

#if CINELLE_HAVE_LIBCRYPTO
#include <openssl/evp.h>
#else
#include <QCryptographicHash>
#endif

namespace platform {

#if CINELLE_HAVE_LIBCRYPTO

struct Sha256::Context {
    struct Deleter {
        void operator()(EVP_MD_CTX* md) const { EVP_MD_CTX_free(md); }
    };
    std::unique_ptr<EVP_MD_CTX, Deleter> context{EVP_MD_CTX_new()};
    bool ok = false;

    void start() { ok = context && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) == 1; }
};

Sha256::Sha256() : _context(std::make_unique<Context>()) {
    _context->start();
}

Sha256::~Sha256() = default;

void Sha256::addData(const void* data, std::size_t size) {
    if (_context->ok && size > 0) _context->ok = EVP_DigestUpdate(_context->context.get(), data, size) == 1;
}

QByteArray Sha256::result() {
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    const bool ok =
        _context->ok && EVP_DigestFinal_ex(_context->context.get(),
                                           reinterpret_cast<unsigned char*>(digest.data()), &length) == 1;
    _context->start();
    if (!ok) {
        CN_ERROR(QStringLiteral("Sha256: The crypto library failed to make a digest."));
        return {};
    }
    digest.truncate(int(length));
    return digest;
}

#else

// Without the crypto library: Qt's portable implementation.
struct Sha256::Context {
    QCryptographicHash hash{QCryptographicHash::Sha256};
};

Sha256::Sha256() : _context(std::make_unique<Context>()) {}

Sha256::~Sha256() = default;

void Sha256::addData(const void* data, std::size_t size) {
    if (size > 0)
        _context->hash.addData(QByteArrayView(static_cast<const char*>(data), static_cast<qsizetype>(size)));
}

QByteArray Sha256::result() {
    QByteArray digest = _context->hash.result();
    _context->hash.reset();
    return digest;
}

#endif

}  // namespace platform
