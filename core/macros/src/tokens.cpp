#include "zuk/tokens.hpp"

#include <cstdio>

namespace zuk {

TokenStream::TokenStream(std::vector<TokenTree> trees) : trees_(std::move(trees)) {}

void TokenStream::push(TokenTree tree) { trees_.push_back(std::move(tree)); }

void TokenStream::append(const TokenStream& other) {
  trees_.insert(trees_.end(), other.trees_.begin(), other.trees_.end());
}

void TokenStream::append(const TokenStream& other, size_t begin, size_t end) {
  trees_.insert(trees_.end(), other.trees_.begin() + static_cast<std::ptrdiff_t>(begin),
                other.trees_.begin() + static_cast<std::ptrdiff_t>(end));
}

void TokenStream::append(TokenStream&& other) {
  if (trees_.empty()) {
    trees_ = std::move(other.trees_);
    return;
  }
  trees_.reserve(trees_.size() + other.trees_.size());
  for (TokenTree& t : other.trees_) trees_.push_back(std::move(t));
  other.trees_.clear();
}

Span TokenTree::span() const {
  return std::visit([](const auto& t) { return t.span; }, static_cast<const variant&>(*this));
}

uint32_t TokenTree::origin() const {
  return std::visit([](const auto& t) { return t.origin; }, static_cast<const variant&>(*this));
}

void write_group(const Group& g, std::string& out,
                 void (*contents)(const TokenStream&, std::string&)) {
  static constexpr const char* open[] = {"(", "{", "[", ""};
  static constexpr const char* close[] = {")", "}", "]", ""};
  auto d = static_cast<size_t>(g.delimiter);
  bool pad = g.delimiter == Delimiter::Brace && !g.stream.empty();
  out += open[d];
  if (pad) out += ' ';
  contents(g.stream, out);
  if (pad) out += ' ';
  out += close[d];
}

namespace {

void write_stream(const TokenStream& s, std::string& out);

void write_tree(const TokenTree& t, std::string& out) {
  if (const Group* g = t.group()) {
    write_group(*g, out, write_stream);
  } else if (const Ident* i = t.ident()) {
    out += i->text;
  } else if (const Punct* p = t.punct()) {
    out += p->ch;
  } else {
    out += t.literal()->text;
  }
}

void write_stream(const TokenStream& s, std::string& out) {
  for (size_t i = 0; i < s.size(); ++i) {
    write_tree(s[i], out);
    if (i + 1 == s.size()) break;
    const Punct* p = s[i].punct();
    if (!(p && p->spacing == Spacing::Joint)) out += ' ';
  }
}

}  // namespace

std::string TokenStream::to_string() const {
  std::string out;
  write_stream(*this, out);
  return out;
}

std::string TokenTree::to_string() const {
  std::string out;
  write_tree(*this, out);
  return out;
}

std::string quote_string(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace zuk
