#include "platform/system/unique_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <utility>

namespace platform {
namespace {

bool IsOpen(int fd) {
  return ::fcntl(fd, F_GETFD) != -1;
}

int OpenNull() {
  return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

// Each case gets two fresh descriptors and does something with owners of them; once every
// owner is gone, each descriptor is open or closed as the case says.
TEST(UniqueFdTest, EachDescriptorIsClosedByItsLastOwnerOnly) {
  struct Case {
    const char* name;
    std::function<void(int fd, int other)> run;
    bool fdOpen;
    bool otherOpen;
  };
  const Case cases[] = {
      {"its owner goes", [](int fd, int) { UniqueFd owner(fd); }, false, true},
      {"released",
       [](int fd, int) {
         UniqueFd owner(fd);
         EXPECT_EQ(owner.Release(), fd);
         EXPECT_EQ(owner.Get(), -1);
       },
       true, true},
      {"moved, both owners go",
       [](int fd, int) {
         UniqueFd from(fd);
         UniqueFd to(std::move(from));
         EXPECT_EQ(from.Get(), -1);  // NOLINT(bugprone-use-after-move): what a move leaves
         EXPECT_EQ(to.Get(), fd);
       },
       false, true},
      {"moved, the new owner releases",
       [](int fd, int) {
         UniqueFd from(fd);
         UniqueFd to(std::move(from));
         EXPECT_EQ(to.Release(), fd);
       },
       true, true},
      {"moved over an owner of another",
       [](int fd, int other) {
         UniqueFd from(fd);
         UniqueFd to(other);
         to = std::move(from);
         EXPECT_EQ(to.Get(), fd);
         EXPECT_EQ(to.Release(), fd);
       },
       true, false},
      {"moved onto itself",
       [](int fd, int) {
         UniqueFd owner(fd);
         UniqueFd& same = owner;
         owner = std::move(same);
         EXPECT_EQ(owner.Release(), fd);
       },
       true, true},
      {"reset to nothing",
       [](int fd, int) {
         UniqueFd owner(fd);
         owner.Reset();
         EXPECT_FALSE(owner.Valid());
       },
       false, true},
      {"reset to another",
       [](int fd, int other) {
         UniqueFd owner(fd);
         owner.Reset(other);
         EXPECT_EQ(owner.Release(), other);
       },
       false, true},
      {"reset to its own descriptor",
       [](int fd, int) {
         UniqueFd owner(fd);
         owner.Reset(fd);
         EXPECT_EQ(owner.Release(), fd);
       },
       true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int fd = OpenNull();
    const int other = OpenNull();
    ASSERT_GE(fd, 0);
    ASSERT_GE(other, 0);
    c.run(fd, other);
    EXPECT_EQ(IsOpen(fd), c.fdOpen);
    EXPECT_EQ(IsOpen(other), c.otherOpen);
    if (IsOpen(fd)) ::close(fd);
    if (IsOpen(other)) ::close(other);
  }
}

// Once its owner has closed it, the number can be given to a file opened later: an owner
// moved from, released or reset must not close it a second time.
TEST(UniqueFdTest, AClosedNumberReusedElsewhereIsLeftAlone) {
  const int fd = OpenNull();
  ASSERT_GE(fd, 0);
  {
    UniqueFd from(fd);
    UniqueFd released(OpenNull());
    { UniqueFd to(std::move(from)); }
    ASSERT_FALSE(IsOpen(fd));
    ASSERT_EQ(::dup2(released.Get(), fd), fd);  // another file now holds the number
    from.Reset();  // NOLINT(bugprone-use-after-move): a moved-from owner holds nothing
    ::close(released.Release());
  }
  EXPECT_TRUE(IsOpen(fd));
  ::close(fd);
}

}  // namespace
}  // namespace platform
