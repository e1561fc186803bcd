/* The least a door can do, the baseline door_bench holds hangdoor against: one byte to the
 * caller on standard output, then every byte the caller types echoed back, until an "n" (the
 * answer hangdoor's last prompt takes) ends the program. It blocks in read() between keys. */
#include <unistd.h>

int main(void) {
  char byte = ' ';
  if (write(1, &byte, 1) != 1) return 1;
  for (;;) {
    const ssize_t n = read(0, &byte, 1);
    if (n <= 0 || byte == 'n' || byte == 'N') return 0;
    if (write(1, &byte, 1) != 1) return 1;
  }
}
