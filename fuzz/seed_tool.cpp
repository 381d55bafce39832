// Turns text inputs into seeds. `zuk_fuzz_seeds OUT_DIR MODE FILE...` lexes
// every file and writes the mode byte and the input buffer of its tokens
// (`$( ... )` read as an invisible group) to OUT_DIR; with MODE `literals`
// it writes the text of every literal token instead. Seeds are named by a
// hash of their contents; files that do not lex are skipped.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "input_buffer.hpp"
#include "test_support.hpp"
#include "zuk/lexer.hpp"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUT_DIR MODE FILE...\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const bool literals = std::string(argv[2]) == "literals";
  const auto mode = literals ? uint8_t{0} : static_cast<uint8_t>(std::stoul(argv[2]));
  auto write = [&](const std::vector<uint8_t>& buf) {
    uint64_t h = 1469598103934665603ULL;  // FNV-1a
    for (uint8_t b : buf) h = (h ^ b) * 1099511628211ULL;
    char name[32];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(h));
    std::ofstream(dir + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(buf.data()), static_cast<std::streamsize>(buf.size()));
  };
  for (int a = 3; a < argc; ++a) {
    std::ifstream in(argv[a], std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto r = zuk::lex(text);
    auto* l = std::get_if<zuk::Lexed>(&r);
    if (!l) continue;
    if (!literals) {
      zuk::fuzz::invisible_groups(l->stream);
      std::vector<uint8_t> buf{mode};
      std::vector<uint8_t> body = zuk::test_support::encode_input(l->stream);
      buf.insert(buf.end(), body.begin(), body.end());
      write(buf);
      continue;
    }
    std::vector<const zuk::TokenStream*> stack{&l->stream};
    while (!stack.empty()) {
      const zuk::TokenStream* s = stack.back();
      stack.pop_back();
      for (const zuk::TokenTree& t : *s) {
        if (const zuk::Group* g = t.group()) stack.push_back(&g->stream);
        if (const zuk::Literal* lit = t.literal()) write({lit->text.begin(), lit->text.end()});
      }
    }
  }
  return 0;
}
