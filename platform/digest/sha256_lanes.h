#pragma once
// SHA-256 digests of many messages at once, one message in each lane of the processor's vector
// unit: 16 with AVX-512, 8 with AVX2 (x86-64 builds with CINELLE_SIMD on), 4 in the compiler's
// generic vectors (any processor), and 1, the plain scalar rounds. A single SHA-256 message is a
// chain of dependent rounds that one core runs at about 12 cycles a byte without the SHA
// instructions; run side by side, the same rounds of 16 messages cost little more than those
// of one. For callers with many independent messages, such as every picture of a subtitle
// stream. The digests are those of Sha256 (and of any SHA-256).
//
// Thread: an object is used by one thread at a time; distinct objects on any threads.

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class Sha256Lanes {
  public:
    // A message's bytes in pieces: writes the next bytes at `out`, at most `capacity` (a
    // multiple of 64), and returns how many it wrote; fewer than `capacity` means the message
    // ends there (so an empty message returns 0 at once). Not called again after that.
    using Reader = std::function<std::size_t(std::uint8_t* out, std::size_t capacity)>;
    // A message to hash: its reader, and the caller's number for it.
    struct Message {
        Reader read;
        std::size_t tag = 0;
    };
    // Gives the next message to hash, or false when there is none for now.
    using Next = std::function<bool(Message& message)>;
    // Receives the 32-byte digest of the message of `tag`.
    using Done = std::function<void(std::size_t tag, const QByteArray& digest)>;

    // The lane counts this processor runs, widest first.
    static std::vector<int> supportedLanes();

    // With `lanes` lanes (one of supportedLanes(); 0 or an unsupported count: the widest).
    explicit Sha256Lanes(int lanes = 0);
    ~Sha256Lanes();
    Sha256Lanes(const Sha256Lanes&) = delete;
    Sha256Lanes& operator=(const Sha256Lanes&) = delete;

    int lanes() const;

    // Hashes messages until `next` gives none and every message it gave has ended, calling
    // `done` as each ends (not in the order they were given). `next` is asked whenever a lane is
    // free, so a caller whose messages come in over time gets them in as they come.
    void run(const Next& next, const Done& done);

  private:
    struct State;
    std::unique_ptr<State> _state;
};

}  // namespace platform
