// The input buffer of the token bridge (format in bridge.h) written from a
// stream, independently of the codec under test (unit tests and fuzz
// harnesses alike).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "zuk/bridge_codec.hpp"
#include "zuk/tokens.hpp"

namespace zuk::test_support {

inline void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline std::vector<uint8_t> encode_input(const TokenStream& top) {
  std::vector<uint8_t> out;
  std::vector<std::pair<const TokenStream*, size_t>> stack{{&top, 0}};
  while (!stack.empty()) {
    auto& [s, i] = stack.back();
    if (i == s->size()) {
      stack.pop_back();
      if (!stack.empty()) out.push_back(bridge::kEnd);
      continue;
    }
    const TokenTree& t = (*s)[i++];
    if (const Group* g = t.group()) {
      out.push_back(bridge::kGroup);
      out.push_back(static_cast<uint8_t>(g->delimiter));
      stack.emplace_back(&g->stream, 0);
    } else if (const Punct* p = t.punct()) {
      out.push_back(bridge::kPunct);
      out.push_back(static_cast<uint8_t>(p->ch));
      out.push_back(static_cast<uint8_t>(p->spacing));
    } else {
      std::string_view text = t.ident() ? t.ident()->text : t.literal()->text;
      out.push_back(t.ident() ? bridge::kIdent : bridge::kLiteral);
      put32(out, static_cast<uint32_t>(text.size()));
      out.insert(out.end(), text.begin(), text.end());
    }
  }
  return out;
}

}  // namespace zuk::test_support
