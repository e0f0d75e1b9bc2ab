#include "platform/core/unique_fd.h"

#include <gtest/gtest.h>

#include <cerrno>

using platform::UniqueFd;

namespace {
bool isOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}
}  // namespace

// Each way an owner lets go of its descriptor closes it exactly when it should: a moved-from
// owner closes nothing, a move or reset onto an owner closes what it held, release hands the
// descriptor over open.
TEST(UniqueFd, ClosesWhatItOwnsOnceAndNothingElse) {
    auto [readEnd, writeEnd] = UniqueFd::pipe();
    ASSERT_TRUE(readEnd && writeEnd);
    const int r = readEnd.get(), w = writeEnd.get();

    UniqueFd moved(std::move(readEnd));
    EXPECT_FALSE(readEnd.valid());
    EXPECT_EQ(moved.get(), r);
    EXPECT_TRUE(isOpen(r));

    moved = std::move(writeEnd);  // closes the read end, takes the write end
    EXPECT_FALSE(isOpen(r));
    EXPECT_TRUE(isOpen(w));

    moved.reset(moved.get());  // the same descriptor again: kept open
    EXPECT_TRUE(isOpen(w));

    const int released = moved.release();
    EXPECT_EQ(released, w);
    EXPECT_FALSE(moved.valid());
    EXPECT_TRUE(isOpen(w));
    { UniqueFd owner(released); }
    EXPECT_FALSE(isOpen(w));
}

TEST(UniqueFd, PipeEndsCarryDataAndAreCloseOnExec) {
    auto [readEnd, writeEnd] = UniqueFd::pipe();
    ASSERT_TRUE(readEnd && writeEnd);
    EXPECT_TRUE(::fcntl(readEnd.get(), F_GETFD) & FD_CLOEXEC);
    EXPECT_TRUE(::fcntl(writeEnd.get(), F_GETFD) & FD_CLOEXEC);
    ASSERT_EQ(::write(writeEnd.get(), "x", 1), 1);
    writeEnd.reset();
    char c = 0;
    EXPECT_EQ(::read(readEnd.get(), &c, 1), 1);
    EXPECT_EQ(c, 'x');
    EXPECT_EQ(::read(readEnd.get(), &c, 1), 0);  // the write end was closed: end of file
}
