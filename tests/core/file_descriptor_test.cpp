#include "core/file_descriptor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vexa {
namespace {

bool isOpen(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

int openNull()
{
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

TEST(FileDescriptor, TheOwnerClosesItOnceWhereverItWasMoved)
{
    const int fd = openNull();
    ASSERT_GE(fd, 0);
    {
        FileDescriptor first(fd);
        FileDescriptor second(std::move(first));
        EXPECT_FALSE(first.isValid());
        EXPECT_EQ(second.get(), fd);
        FileDescriptor third;
        third = std::move(second);
        EXPECT_FALSE(second.isValid());
        EXPECT_TRUE(isOpen(fd)) << "closed by an owner it was moved away from";
    }
    EXPECT_FALSE(isOpen(fd));
}

// A descriptor given to an owner that already holds one replaces it: the old one is closed, not lost.
TEST(FileDescriptor, TakingAnotherDescriptorClosesTheOneHeld)
{
    FileDescriptor owner(openNull());
    const int old = owner.get();
    ASSERT_TRUE(owner.isValid());
    owner = FileDescriptor(openNull());
    EXPECT_FALSE(isOpen(old));
    EXPECT_TRUE(isOpen(owner.get()));
    const int replaced = owner.get();
    owner.reset(openNull());
    EXPECT_FALSE(isOpen(replaced));
    owner.reset();
    EXPECT_FALSE(owner.isValid());
}

TEST(FileDescriptor, ReleasedItStaysOpenForTheCaller)
{
    int fd = -1;
    {
        FileDescriptor owner(openNull());
        fd = owner.release();
        EXPECT_FALSE(owner.isValid());
    }
    EXPECT_TRUE(isOpen(fd));
    EXPECT_TRUE(FileDescriptor(fd).close());
    EXPECT_FALSE(isOpen(fd));
}

TEST(FileDescriptor, CloseReportsAFailureWhileResetKeepsTheReasonOfAnother)
{
    FileDescriptor owner(openNull());
    ::close(owner.get()); // closed behind the owner's back
    errno = 0;
    EXPECT_FALSE(owner.close());
    EXPECT_EQ(errno, EBADF);
    EXPECT_FALSE(owner.isValid());
    EXPECT_TRUE(owner.close()) << "nothing left to close";

    FileDescriptor another(openNull());
    errno = ENOSPC; // the failure being reported when the owner goes
    another.reset();
    EXPECT_EQ(errno, ENOSPC);
}

TEST(FileDescriptor, APipeEndsWhenItsWriteEndsOwnerCloses)
{
    std::optional<Pipe> pipe = Pipe::open(O_CLOEXEC);
    ASSERT_TRUE(pipe);
    ASSERT_EQ(::write(pipe->writeEnd.get(), "x", 1), 1);
    pipe->writeEnd.reset();
    char bytes[2] = {};
    EXPECT_EQ(::read(pipe->readEnd.get(), bytes, sizeof bytes), 1);
    EXPECT_EQ(::read(pipe->readEnd.get(), bytes, sizeof bytes), 0); // no writer left
}

} // namespace
} // namespace vexa
