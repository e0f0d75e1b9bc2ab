#include "platform/sha256_lanes.h"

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
    ASSERT_FALSE(widths.empty());
    EXPECT_EQ(widths.back(), 4);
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
