// Writes the input of MANY (many_keys.hpp) to the file named by its argument.
#include <cstdio>

#include "many_keys.hpp"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) return 1;
  for (std::uint32_t i = 0; i < kManyKeys; ++i)
    std::fprintf(out, "%uu32\t%u\n", static_cast<unsigned>(many_key(i)),
                 static_cast<unsigned>(i + 1));
  return std::fclose(out) == 0 ? 0 : 1;
}
