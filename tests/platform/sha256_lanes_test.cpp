#include "platform/digest/sha256_lanes.h"

#include "platform/digest/digest.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>

using platform::Sha256Lanes;

namespace {

QByteArray randomBytes(std::size_t size, std::mt19937& random) {
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    for (char& c : bytes) c = char(random());
    return bytes;
}

// Reads `bytes` as the hasher asks for them.
Sha256Lanes::Reader readerOf(const QByteArray& bytes) {
    auto at = std::make_shared<std::size_t>(0);
    return [bytes, at](std::uint8_t* out, std::size_t capacity) {
        const std::size_t count = std::min(capacity, std::size_t(bytes.size()) - *at);
        if (count > 0) std::memcpy(out, bytes.constData() + *at, count);
        *at += count;
        return count;
    };
}

QByteArray expected(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

}  // namespace

// The published test vectors, through the single digest and every width of the lanes (a
// one-lane run takes the scalar rounds), so that no two implementations can agree on a wrong
// answer.
TEST(Sha256Lanes, KnownDigestsFromEveryImplementation) {
    const struct {
        QByteArray message;
        const char* digest;
    } cases[] = {
        {QByteArray(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {QByteArray("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {QByteArray(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digest);
        platform::Sha256 single;
        // In two pieces, the second one empty for the empty message.
        const qsizetype half = c.message.size() / 2;
        single.addData(c.message.constData(), std::size_t(half));
        single.addData(c.message.constData() + half, std::size_t(c.message.size() - half));
        EXPECT_EQ(single.result().toHex(), QByteArray(c.digest));
        for (const int width : Sha256Lanes::supportedLanes()) {
            SCOPED_TRACE(width);
            Sha256Lanes hasher(width);
            bool given = false;
            QByteArray digest;
            hasher.run(
                [&](Sha256Lanes::Message& message) {
                    if (given) return false;
                    given = true;
                    message.read = readerOf(c.message);
                    return true;
                },
                [&](std::size_t, const QByteArray& d) { digest = d; });
            EXPECT_EQ(digest.toHex(), QByteArray(c.digest));
        }
    }
}

TEST(Sha256Lanes, DigestsOfEveryLengthAtEveryWidth) {
    // Lengths around the padding's edges (55, 56, 64 bytes) and the reads' (4096 bytes), and
    // large ones that take many reads, mixed so that the lanes end at different blocks.
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 200; ++n) lengths.push_back(n);
    for (const std::size_t n : {4031u, 4032u, 4039u, 4040u, 4095u, 4096u, 4097u, 8192u, 8247u, 100003u})
        lengths.push_back(n);
    std::mt19937 random(7);
    std::shuffle(lengths.begin(), lengths.end(), random);
    std::vector<QByteArray> messages;
    for (const std::size_t n : lengths) messages.push_back(randomBytes(n, random));

    const std::vector<int> widths = Sha256Lanes::supportedLanes();
    ASSERT_GE(widths.size(), 2u);
    // The generic vectors and the scalar rounds run everywhere.
    EXPECT_EQ(widths[widths.size() - 2], 4);
    EXPECT_EQ(widths.back(), 1);
    for (const int width : widths) {
        SCOPED_TRACE(width);
        Sha256Lanes hasher(width);
        EXPECT_EQ(hasher.lanes(), width);
        std::size_t next = 0;
        std::map<std::size_t, QByteArray> digests;
        hasher.run(
            [&](Sha256Lanes::Message& message) {
                if (next == messages.size()) return false;
                message.read = readerOf(messages[next]);
                message.tag = next++;
                return true;
            },
            [&](std::size_t tag, const QByteArray& digest) {
                EXPECT_TRUE(digests.emplace(tag, digest).second);
            });
        ASSERT_EQ(digests.size(), messages.size());
        for (std::size_t i = 0; i < messages.size(); ++i) {
            ASSERT_EQ(digests[i].toHex(), expected(messages[i]).toHex()) << "length " << messages[i].size();
        }
    }
}

TEST(Sha256Lanes, MessagesComingInOverTime) {
    // `next` has nothing for a while between messages: the busy lanes go on, the new messages
    // are taken as they come, and the object can run again afterwards.
    std::mt19937 random(11);
    std::vector<QByteArray> messages;
    for (int i = 0; i < 40; ++i) messages.push_back(randomBytes(std::size_t(random() % 20000), random));
    Sha256Lanes hasher;
    for (int pass = 0; pass < 2; ++pass) {
        std::size_t next = 0;
        int asked = 0;
        std::map<std::size_t, QByteArray> digests;
        hasher.run(
            [&](Sha256Lanes::Message& message) {
                // Every third question finds nothing, but only while a message is in a lane.
                if (next == messages.size() || (++asked % 3 == 0 && digests.size() < next)) return false;
                message.read = readerOf(messages[next]);
                message.tag = next++;
                return true;
            },
            [&](std::size_t tag, const QByteArray& digest) { digests[tag] = digest; });
        ASSERT_EQ(digests.size(), messages.size());
        for (std::size_t i = 0; i < messages.size(); ++i) EXPECT_EQ(digests[i], expected(messages[i]));
    }
}
