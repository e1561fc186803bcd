/* The least a door can do, the baseline door_bench holds hangdoor against.
 *
 * Without arguments: one byte to the caller on standard output, then every byte the caller
 * types echoed back, until an "n" (the answer hangdoor's last prompt takes) ends the program.
 *
 * With a replay file (door_bench writes it from a recorded call of hangdoor): the screens
 * hangdoor sent, each in one write. The file is a run of steps, each the keys that bring the
 * screen (a 32-bit length and the bytes) and then the screen (the same); the first step has no
 * keys and is sent at once. The program reads keys until they end with the next step's keys,
 * writes that step's screen and ends after the last step, or, given a step number after the
 * file, goes on from that step for ever (-1: it does not). It blocks in read() between keys.
 * Given a second step number, it first writes three small files before that step's screen, as
 * hangdoor writes its top-ten files before it asks about the list: each to a new name, flushed
 * and renamed over the last, then the directory flushed, in the directory it runs in. */
#include <fcntl.h>
#include <stdio.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int Echo(void) {
  char byte = ' ';
  if (write(1, &byte, 1) != 1) return 1;
  for (;;) {
    const ssize_t n = read(0, &byte, 1);
    if (n <= 0 || byte == 'n' || byte == 'N') return 0;
    if (write(1, &byte, 1) != 1) return 1;
  }
}

static int WriteAll(const char* bytes, size_t length) {
  while (length > 0) {
    const ssize_t n = write(1, bytes, length);
    if (n <= 0) return 1;
    bytes += n;
    length -= (size_t)n;
  }
  return 0;
}

/* Three files of 1 kB, each written whole under a new name, flushed and renamed into place;
 * then the directory flushed. */
static int WriteFiles(void) {
  static const char* const names[3] = {"BARE1.BLT", "BARE.BUL", "BARE2.BLT"};
  char bytes[1024];
  memset(bytes, 'x', sizeof bytes);
  for (int i = 0; i < 3; ++i) {
    const int fd = open("BARE.NEW", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return 1;
    const int failed = write(fd, bytes, sizeof bytes) != (ssize_t)sizeof bytes || fsync(fd) != 0;
    if (close(fd) != 0 || failed || rename("BARE.NEW", names[i]) != 0) return 1;
  }
  const int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return 1;
  const int failed = fsync(dir) != 0;
  return close(dir) != 0 || failed;
}

static int Replay(const char* path, int loopFrom, int filesAt) {
  const int fd = open(path, O_RDONLY);
  if (fd < 0) return 2;
  const off_t size = lseek(fd, 0, SEEK_END);
  char* file = malloc((size_t)size + 1);
  if (file == NULL || pread(fd, file, (size_t)size, 0) != size) return 2;
  close(fd);
  char typed[256];
  size_t typedLength = 0;
  off_t loopAt = -1;
  for (off_t at = 0, step = 0; at < size || loopAt >= 0; ++step) {
    if (at >= size) at = loopAt;
    if ((int)step == loopFrom) loopAt = at;
    uint32_t keyLength = 0;
    uint32_t screenLength = 0;
    memcpy(&keyLength, file + at, 4);
    const char* keys = file + at + 4;
    memcpy(&screenLength, keys + keyLength, 4);
    const char* screen = keys + keyLength + 4;
    at += 8 + keyLength + screenLength;
    while (typedLength < keyLength ||
           memcmp(typed + typedLength - keyLength, keys, keyLength) != 0) {
      if (typedLength == sizeof typed) typedLength = 0;
      const ssize_t n = read(0, typed + typedLength, sizeof typed - typedLength);
      if (n <= 0) return 0;
      typedLength += (size_t)n;
    }
    typedLength = 0;
    if ((int)step == filesAt && WriteFiles() != 0) return 1;
    if (WriteAll(screen, screenLength) != 0) return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 2) return Echo();
  return Replay(argv[1], argc > 2 ? atoi(argv[2]) : -1, argc > 3 ? atoi(argv[3]) : -1);
}
