/* The yardstick of the end-to-end benchmark: reads the files named on the command line and turns
   every run of digits into a number once, the least work any run of the model must do with the
   same input. Prints how many numbers it read and their sum, so that the work cannot be left out. */
#include <stdio.h>

int main(int argc, char** argv) {
  static unsigned char buf[1 << 16];
  unsigned long long count = 0, sum = 0;
  for (int a = 1; a < argc; ++a) {
    FILE* f = fopen(argv[a], "rb");
    if (!f) {
      perror(argv[a]);
      return 1;
    }
    unsigned long long v = 0;
    int in_number = 0;
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) {
      for (size_t i = 0; i < n; ++i) {
        unsigned d = (unsigned)buf[i] - '0';
        if (d <= 9) {
          v = v * 10 + d;
          in_number = 1;
        } else if (in_number) {
          sum += v;
          ++count;
          v = 0;
          in_number = 0;
        }
      }
    }
    if (in_number) {
      sum += v;
      ++count;
    }
    fclose(f);
  }
  printf("%llu numbers, sum %llu\n", count, sum);
  return 0;
}
