/*
 * Keeps token text and token streams in reference-counted heap blocks, and prints trees as source
 * text. A stream points at one Block, a header with its trees right behind it, and several streams
 * may share it. Adding trees first makes the stream the block's one owner with enough room, by way
 * of reallocate(), and then constructs the new trees in place while raising `size`. The block's
 * `owning` flag must be set along with the first tree that holds something, as destroy() relies on
 * it.
 */
#include "zuk/tokens.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace zuk {

// ----------------------------------------------------------- TokenText --

void TokenText::assign_heap(std::string_view s) {
  // The size is stored in 32 bits, so a longer text is refused before the cast can cut it.
  if (s.size() > std::numeric_limits<uint32_t>::max())
    throw Panic{"internal error: token text too long"};
  auto* h = static_cast<Heap*>(::operator new(sizeof(Heap) + s.size()));
  h->refs = 1;
  h->size = static_cast<uint32_t>(s.size());
  std::memcpy(h + 1, s.data(), s.size());
  // The buffer gets the pointer, a copy of the size, and the tag that marks this form; the count
  // above starts at 1 for this owner.
  std::memcpy(b_, &h, sizeof h);
  std::memcpy(b_ + sizeof h, &h->size, sizeof h->size);
  b_[kTag] = kHeapTag;
}

void TokenText::release() noexcept {
  Heap* h = heap();
  if (--h->refs == 0) ::operator delete(h);
}

std::string TokenText::cat(std::string_view a, std::string_view b) {
  std::string out;
  out.reserve(a.size() + b.size());
  out.append(a);
  out.append(b);
  return out;
}

// --------------------------------------------------------- TokenStream --

static_assert(sizeof(TokenTree) == 32, "trees stay small: a body holds millions of them");
static_assert(alignof(TokenTree) <= 16);

TokenStream::Block* TokenStream::allocate(size_t capacity) {
  if (capacity > std::numeric_limits<uint32_t>::max())
    throw Panic{"internal error: token stream too long"};
  auto* b = static_cast<Block*>(::operator new(sizeof(Block) + capacity * sizeof(TokenTree)));
  b->refs = 1;
  b->size = 0;
  b->capacity = static_cast<uint32_t>(capacity);
  b->owning = 0;
  return b;
}

void TokenStream::destroy(Block* b) noexcept {
  // Trees that hold nothing need no destructor run.
  if (b->owning) {
    TokenTree* t = trees_of(b);
    for (uint32_t i = 0; i < b->size; ++i) t[i].~TokenTree();
  }
  ::operator delete(b);
}

TokenStream::TokenStream(std::vector<TokenTree> trees) {
  if (trees.empty()) return;
  b_ = allocate(trees.size());
  TokenTree* to = trees_of(b_);
  for (TokenTree& t : trees) {
    if (owns(t)) b_->owning = 1;
    new (to + b_->size++) TokenTree(std::move(t));
  }
}

// A capacity below the present size is raised to it, so no tree is lost. The new block has one
// owner, this stream.
void TokenStream::reallocate(size_t capacity) {
  const size_t n = size();
  Block* fresh = allocate(std::max(capacity, n));
  TokenTree* to = trees_of(fresh);
  if (b_) {
    TokenTree* from = trees_of(b_);
    // A shared block is copied (its groups and long texts shared in turn);
    // an owned one is moved.
    if (b_->refs == 1) {
      // Moved-from trees still count in the old block's size, so destroy() below runs their
      // destructors.
      for (size_t i = 0; i < n; ++i) new (to + i) TokenTree(std::move(from[i]));
    } else {
      for (size_t i = 0; i < n; ++i) new (to + i) TokenTree(from[i]);
    }
    fresh->size = static_cast<uint32_t>(n);
    fresh->owning = b_->owning;
    if (--b_->refs == 0) destroy(b_);
  }
  b_ = fresh;
}

// An owned block with room for 8 goes to 16; a shared one holding 10 trees is copied into one for
// 10 + 1 + 5 = 16. A stream without a block asks for 1 and gets 4.
void TokenStream::grow() {
  size_t n = size();
  // Doubling an owned block moves each tree twice at most, all told.
  size_t capacity = b_ && b_->refs == 1 ? 2 * b_->capacity : n + 1 + n / 2;
  reallocate(std::max<size_t>(4, capacity));
}

void TokenStream::reserve(size_t n) {
  if (n > size()) own(n);
}

// For 7 trees in an owned block of 8, adding 3 wants 10 and gets 16. A shared block is copied with
// just the room wanted.
void TokenStream::reserve_more(size_t n) {
  size_t want = size() + n;
  if (b_ && b_->refs == 1 && b_->capacity >= want) return;
  // Geometric, so that appending piece by piece stays linear.
  size_t capacity = b_ && b_->refs == 1 ? b_->capacity : 0;
  reallocate(std::max(want, 2 * capacity));
}

void TokenStream::append(const TokenStream& other) {
  if (empty()) {
    *this = other;
    return;
  }
  append(other, 0, other.size());
}

void TokenStream::append(const TokenStream& other, size_t begin, size_t end) {
  if (begin >= end) return;
  if (empty() && begin == 0 && end == other.size()) {
    *this = other;
    return;
  }
  // `other` may be this stream, or inside it: keep its trees alive while
  // copying.
  const TokenStream source(other);
  // The extra reference held by `source` makes a block common to both streams count as shared, so
  // this call copies it and leaves the trees read below in place.
  reserve_more(end - begin);
  const TokenTree* from = source.begin();
  TokenTree* to = trees_of(b_);
  // The flag speaks for the whole source block, so it may be set when the copied range holds
  // nothing. That costs a destructor run; a missing flag would leak.
  b_->owning |= source.b_->owning;
  for (size_t i = begin; i < end; ++i) new (to + b_->size++) TokenTree(from[i]);
}

void TokenStream::append(TokenStream&& other) {
  if (empty()) {
    *this = std::move(other);
    return;
  }
  if (!other.b_) return;
  if (other.b_->refs != 1) {
    append(static_cast<const TokenStream&>(other));
    other = TokenStream();
    return;
  }
  reserve_more(other.size());
  TokenTree* from = trees_of(other.b_);
  TokenTree* to = trees_of(b_);
  b_->owning |= other.b_->owning;
  for (uint32_t i = 0; i < other.b_->size; ++i) new (to + b_->size++) TokenTree(std::move(from[i]));
  other = TokenStream();
}

// ------------------------------------------------------------- printing --

void write_group(const Group& g, std::string& out,
                 void (*contents)(const TokenStream&, std::string&)) {
  // Indexed by the delimiter's value, so the order here must be that of the enum; None prints as
  // nothing.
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
    out += i->text.view();
  } else if (const Punct* p = t.punct()) {
    out += p->ch;
  } else {
    out += t.literal()->text.view();
  }
}

void write_stream(const TokenStream& s, std::string& out) {
  for (size_t i = 0; i < s.size(); ++i) {
    write_tree(s[i], out);
    // Stops before the spacing, so no space follows the last tree. Elsewhere a Joint `=` before
    // `>` prints as `=>`.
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

namespace {

// `"..."` with the escapes both quoting forms share; bytes from 0x80 up are
// escaped only in a byte string, where they stand for themselves.
std::string escaped_literal(std::string_view s, bool escape_non_ascii) {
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
        // Byte 0x1b becomes `\x1b` in both forms. Byte 0xc3 passes unchanged in a string, as part
        // of a UTF-8 character, but becomes `\xc3` in a byte string.
        if (c < 0x20 || c == 0x7f || (escape_non_ascii && c >= 0x80)) {
          static constexpr char kHex[] = "0123456789abcdef";
          out += "\\x";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace

std::string quote_string(std::string_view s) { return escaped_literal(s, false); }

std::string quote_byte_string(std::span<const uint8_t> bytes) {
  return "b" +
         escaped_literal(
             std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), true);
}

}  // namespace zuk
