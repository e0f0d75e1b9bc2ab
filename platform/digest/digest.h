#pragma once
// SHA-256 digests, over the system's crypto library (libcrypto) where the build has it: its
// implementation uses the processor's vector units and is several times faster than a portable
// one on large pictures. Built without it (CINELLE_LIBCRYPTO=OFF), Qt's portable one.
//
// Thread: an object is used by one thread at a time; distinct objects on any threads.

#include <QByteArray>

#include <cstddef>
#include <memory>

namespace platform {

class Sha256 {
  public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    // Adds `size` bytes at `data` to the message.
    void addData(const void* data, std::size_t size);
    // The 32-byte digest of everything added; the object then starts a new message. Empty when
    // the crypto library failed (an "ERROR: " line says so).
    QByteArray result();

  private:
    struct Context;
    std::unique_ptr<Context> _context;
};

}  // namespace platform
