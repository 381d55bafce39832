// The derive wrapper on lexed input, for maps and sets of every family: a
// `macro_rules!` definition around the expansion, or one of the wrapper's
// documented unwrap panics.
#include "test_support.hpp"
#include "zuk/derive.hpp"

using namespace zuk;
using namespace zuk::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::optional<TokenStream> input = macro_input(data, size);
  if (!input) return 0;
  for (int mode = 0; mode < 6; ++mode) {
    const bool set = mode & 1;
    const Family family = static_cast<Family>(mode / 2);
    TokenStream out;
    try {
      out = derive_wrapper(*input, set, family);
    } catch (const Panic& p) {
      check(derive_panic(p.message), "undocumented panic", p.message);
      continue;
    }
    StreamStats st = check_stream(out, "derive output");
    check(st.depth <= kMaxNesting + 10, "derive output nests too deep");
    check(out.size() == 4 && out[0].is_ident("macro_rules") && out[1].is_punct('!') &&
              out[2].ident() && out[3].group(),
          "derive output is not a macro_rules definition");
    check(out[2].ident()->text.starts_with("proc_macro_call"), "generated name",
          out[2].ident()->text);
  }
  return 0;
}
