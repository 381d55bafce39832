// The derive wrapper: a zuk_map!/zuk_set! (or zuk_fast_map!/zuk_fast_set!)
// body that arrives packed inside the item handed to a derive, expanded and
// handed back as a `macro_rules!` definition (the protocol is described in
// derive.cpp).
#pragma once

#include <string>

#include "zuk/expand.hpp"
#include "zuk/tokens.hpp"

namespace zuk {

// Unpacks the body from the derive input, expands it as a map or set of the
// family and returns `macro_rules! NAME { () => { OUTPUT } }`. Throws Panic on
// a malformed input.
TokenStream derive_wrapper(const TokenStream& input, bool set, Family family = Family::SipHash);

// The wrapper's steps, for tools that want the inner result.
struct DeriveInput {
  std::string name;  // text form of the name token
  TokenStream body;  // the real input
};
DeriveInput unpack_derive(const TokenStream& input);
// "proc_macro_call", or "proc_macro_call_N" for a name beginning "Nested":
// N is the number after "Nested" (0 if none) plus the `!` in the body.
std::string generated_name(const DeriveInput& input);
TokenStream macro_rules(const std::string& name, TokenStream output);

}  // namespace zuk
