// Token model mirroring the compiler's proc-macro interface.
//
// A stream owns its trees; a group owns its inner stream. Trees that came
// from the compiler remember their pre-order input id (`origin`), so that an
// unchanged tree can be handed back as the user's own token.
//
// Trees are small (32 bytes) and cheap to copy, since a body of a million
// entries is several million of them and the expansion hands most of them
// back: a group's stream and a long text are shared by their copies and
// copied only when one of the copies changes. Streams and texts are not for
// sharing between threads.
#pragma once

#include <compare>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "zuk/panic.hpp"

namespace zuk {

// Opaque span handle. 0 is the call site. In an expansion, handle k+1 is the
// span of input tree k; for streams built by the lexer, a handle names a byte
// range of the source text (see `SourceMap`).
struct Span {
  uint32_t handle = 0;

  static constexpr Span call_site() { return Span{0}; }
  friend constexpr bool operator==(Span, Span) = default;
};

enum class Delimiter : uint8_t { Parenthesis, Brace, Bracket, None };
enum class Spacing : uint8_t { Joint, Alone };

// Input tree id of a tree the core created itself.
inline constexpr uint32_t kNoOrigin = UINT32_MAX;

// Groups may nest at most this deep; deeper input is rejected before any
// recursive algorithm (copy, destruction, parsing) sees it.
inline constexpr uint32_t kMaxNesting = 256;

// The immutable text of an identifier or a literal, read like a
// std::string_view. Up to 15 bytes live in the object itself; a longer
// text lives on the heap, shared by the copies.
class TokenText {
 public:
  static constexpr size_t npos = std::string_view::npos;

  TokenText() noexcept { b_[kTag] = 0; }
  TokenText(std::string_view s) { assign(s); }
  TokenText(const std::string& s) { assign(s); }
  TokenText(const char* s) { assign(s); }
  TokenText(const TokenText& o) noexcept {
    std::memcpy(b_, o.b_, sizeof b_);
    if (on_heap()) ++heap()->refs;
  }
  TokenText(TokenText&& o) noexcept {
    std::memcpy(b_, o.b_, sizeof b_);
    o.b_[kTag] = 0;
  }
  TokenText& operator=(const TokenText& o) noexcept {
    TokenText copy(o);
    swap(copy);
    return *this;
  }
  TokenText& operator=(TokenText&& o) noexcept {
    TokenText moved(std::move(o));
    swap(moved);
    return *this;
  }
  ~TokenText() {
    if (on_heap()) release();
  }

  const char* data() const {
    return on_heap() ? heap()->chars() : reinterpret_cast<const char*>(b_);
  }
  size_t size() const {
    if (!on_heap()) return b_[kTag];
    uint32_t n;
    std::memcpy(&n, b_ + sizeof(Heap*), sizeof n);
    return n;
  }
  size_t length() const { return size(); }
  bool empty() const { return size() == 0; }
  std::string_view view() const { return {data(), size()}; }
  operator std::string_view() const { return view(); }
  // For code that wants a std::string (a copy).
  operator std::string() const { return std::string(view()); }
  std::string str() const { return std::string(view()); }

  char operator[](size_t i) const { return data()[i]; }
  char front() const { return data()[0]; }
  char back() const { return data()[size() - 1]; }
  const char* begin() const { return data(); }
  const char* end() const { return data() + size(); }
  std::string substr(size_t pos, size_t n = npos) const {
    return std::string(view().substr(pos, n));
  }
  size_t find(char c, size_t pos = 0) const { return view().find(c, pos); }
  size_t find(std::string_view s, size_t pos = 0) const { return view().find(s, pos); }
  size_t rfind(char c, size_t pos = npos) const { return view().rfind(c, pos); }
  size_t rfind(std::string_view s, size_t pos = npos) const { return view().rfind(s, pos); }
  bool starts_with(std::string_view s) const { return view().starts_with(s); }
  bool ends_with(std::string_view s) const { return view().ends_with(s); }
  int compare(std::string_view s) const { return view().compare(s); }

  friend bool operator==(const TokenText& a, const TokenText& b) { return a.view() == b.view(); }
  friend bool operator==(const TokenText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const TokenText& a, const char* b) { return a.view() == b; }
  friend bool operator==(const TokenText& a, const std::string& b) { return a.view() == b; }
  friend auto operator<=>(const TokenText& a, std::string_view b) { return a.view() <=> b; }

  friend std::string operator+(const TokenText& a, std::string_view b) { return cat(a.view(), b); }
  friend std::string operator+(std::string_view a, const TokenText& b) { return cat(a, b.view()); }
  friend std::string operator+(const TokenText& a, const char* b) { return cat(a.view(), b); }
  friend std::string operator+(const char* a, const TokenText& b) { return cat(a, b.view()); }
  friend std::string operator+(const TokenText& a, const std::string& b) {
    return cat(a.view(), b);
  }
  friend std::string operator+(const std::string& a, const TokenText& b) {
    return cat(a, b.view());
  }
  friend std::string operator+(const TokenText& a, const TokenText& b) {
    return cat(a.view(), b.view());
  }

  // Whether the text lives on the heap (so that its holder has something
  // to release).
  bool on_heap() const { return b_[kTag] == kHeapTag; }

  void swap(TokenText& o) noexcept {
    unsigned char t[sizeof b_];
    std::memcpy(t, b_, sizeof b_);
    std::memcpy(b_, o.b_, sizeof b_);
    std::memcpy(o.b_, t, sizeof b_);
  }

 private:
  struct Heap {
    uint32_t refs;
    uint32_t size;
    const char* chars() const { return reinterpret_cast<const char*>(this + 1); }
  };
  static constexpr size_t kTag = 15;  // inline: the size; on the heap: kHeapTag
  static constexpr unsigned char kHeapTag = 0xFF;
  static constexpr size_t kInline = 15;

  Heap* heap() const {
    Heap* h;
    std::memcpy(&h, b_, sizeof h);
    return h;
  }
  void assign(std::string_view s) {
    if (s.size() <= kInline) {
      if (!s.empty()) std::memcpy(b_, s.data(), s.size());
      b_[kTag] = static_cast<unsigned char>(s.size());
    } else {
      assign_heap(s);
    }
  }
  void assign_heap(std::string_view s);
  void release() noexcept;
  static std::string cat(std::string_view a, std::string_view b);

  alignas(8) unsigned char b_[16];
};

// For test output. A template, so that only the code that prints compiles
// the stream headers.
template <class Char, class Traits>
std::basic_ostream<Char, Traits>& operator<<(std::basic_ostream<Char, Traits>& os,
                                             const TokenText& t) {
  return os << t.view();
}

class TokenTree;

// A sequence of trees. Copies share the trees until one of them changes;
// a reference from a non-const accessor is valid until the stream is next
// copied or changed.
class TokenStream {
 public:
  TokenStream() noexcept = default;
  explicit TokenStream(std::vector<TokenTree> trees);
  TokenStream(const TokenStream& o) noexcept : b_(o.b_) {
    if (b_) ++b_->refs;
  }
  TokenStream(TokenStream&& o) noexcept : b_(std::exchange(o.b_, nullptr)) {}
  TokenStream& operator=(const TokenStream& o) noexcept {
    TokenStream copy(o);
    std::swap(b_, copy.b_);
    return *this;
  }
  TokenStream& operator=(TokenStream&& o) noexcept {
    TokenStream moved(std::move(o));
    std::swap(b_, moved.b_);
    return *this;
  }
  ~TokenStream() {
    if (b_ && --b_->refs == 0) destroy(b_);
  }

  bool empty() const { return size() == 0; }
  size_t size() const { return b_ ? b_->size : 0; }
  // Defined below TokenTree: clang wants the element type complete here.
  const TokenTree& operator[](size_t i) const;
  TokenTree& operator[](size_t i);
  const TokenTree* begin() const;
  const TokenTree* end() const;
  TokenTree* begin();
  TokenTree* end();
  std::span<const TokenTree> trees() const;

  // The tree, in its place in the stream.
  TokenTree& push(TokenTree tree);
  void append(const TokenStream& other);
  void append(TokenStream&& other);
  // Copies of trees [begin, end) of `other`.
  void append(const TokenStream& other, size_t begin, size_t end);
  void reserve(size_t n);

  // Rust-like text: trees separated by single spaces, Joint punctuation glued
  // to the next token.
  std::string to_string() const;

 private:
  // The trees follow the header in the same allocation.
  struct Block {
    uint32_t refs;
    uint32_t size;
    uint32_t capacity;
    // Whether a tree may hold a group or a heap text; when none does, the
    // block is freed without visiting its trees.
    uint32_t owning;
  };
  static bool owns(const TokenTree& t);
  // Marks the block as possibly owning, for trees handed out to be changed.
  void changing() {
    if (b_) b_->owning = 1;
  }
  static TokenTree* trees_of(Block* b);
  static Block* allocate(size_t capacity);
  static void destroy(Block* b) noexcept;
  // Makes the trees this stream's own, with room for `capacity` of them.
  void own(size_t capacity) {
    if (b_ ? b_->refs != 1 || b_->capacity < capacity : capacity > 0) reallocate(capacity);
  }
  void reallocate(size_t capacity);
  // Room for n more trees, owned.
  void reserve_more(size_t n);
  bool owned_with_room() const { return b_ && b_->refs == 1 && b_->size < b_->capacity; }
  void grow();

  Block* b_ = nullptr;
};

struct Group {
  Delimiter delimiter = Delimiter::Parenthesis;
  TokenStream stream;
  Span span;
  uint32_t origin = kNoOrigin;
};

struct Ident {
  TokenText text;  // raw identifiers keep their "r#" prefix
  Span span;
  uint32_t origin = kNoOrigin;

  bool is_raw() const { return text.size() > 2 && text[0] == 'r' && text[1] == '#'; }
  // The name without an "r#" prefix.
  std::string_view name() const { return is_raw() ? text.view().substr(2) : text.view(); }
};

struct Punct {
  char ch = 0;
  Spacing spacing = Spacing::Alone;
  Span span;
  uint32_t origin = kNoOrigin;
};

// A literal keeps its source text, as the compiler prints it; decoding is in
// literal.hpp.
struct Literal {
  TokenText text;
  Span span;
  uint32_t origin = kNoOrigin;
};

class TokenTree : public std::variant<Group, Ident, Punct, Literal> {
 public:
  using variant::variant;

  const Group* group() const { return std::get_if<Group>(this); }
  const Ident* ident() const { return std::get_if<Ident>(this); }
  const Punct* punct() const { return std::get_if<Punct>(this); }
  const Literal* literal() const { return std::get_if<Literal>(this); }

  Span span() const {
    return std::visit([](const auto& t) { return t.span; }, static_cast<const variant&>(*this));
  }
  uint32_t origin() const {
    return std::visit([](const auto& t) { return t.origin; }, static_cast<const variant&>(*this));
  }

  bool is_punct(char c) const {
    const Punct* p = punct();
    return p && p->ch == c;
  }
  // True for an identifier with this exact text (raw ones never match a keyword).
  bool is_ident(std::string_view s) const {
    const Ident* i = ident();
    return i && i->text == s;
  }

  // Text form: an identifier's name (raw with "r#"), a punctuation character,
  // a literal's text, a group with its delimiters and contents.
  std::string to_string() const;
};

inline TokenTree* TokenStream::trees_of(Block* b) {
  return std::launder(reinterpret_cast<TokenTree*>(b + 1));
}
inline const TokenTree& TokenStream::operator[](size_t i) const { return trees_of(b_)[i]; }
inline TokenTree& TokenStream::operator[](size_t i) {
  own(size());
  changing();
  return trees_of(b_)[i];
}
inline const TokenTree* TokenStream::begin() const { return b_ ? trees_of(b_) : nullptr; }
inline const TokenTree* TokenStream::end() const { return b_ ? trees_of(b_) + b_->size : nullptr; }
inline TokenTree* TokenStream::begin() {
  if (!b_) return nullptr;
  own(size());
  changing();
  return trees_of(b_);
}
inline TokenTree* TokenStream::end() {
  if (!b_) return nullptr;
  own(size());
  changing();
  return trees_of(b_) + b_->size;
}
inline std::span<const TokenTree> TokenStream::trees() const { return {begin(), size()}; }
inline bool TokenStream::owns(const TokenTree& t) {
  if (const Ident* i = t.ident()) return i->text.on_heap();
  if (const Literal* l = t.literal()) return l->text.on_heap();
  return t.group() != nullptr;
}
inline TokenTree& TokenStream::push(TokenTree tree) {
  if (!owned_with_room()) grow();
  if (owns(tree)) b_->owning = 1;
  TokenTree* t = new (trees_of(b_) + b_->size) TokenTree(std::move(tree));
  ++b_->size;
  return *t;
}

// Convenience constructors for trees the core creates (no origin).
inline TokenTree make_ident(std::string_view text, Span span = Span::call_site()) {
  return Ident{TokenText(text), span};
}
inline TokenTree make_punct(char ch, Spacing spacing, Span span = Span::call_site()) {
  return Punct{ch, spacing, span};
}
inline TokenTree make_literal(std::string_view text, Span span = Span::call_site()) {
  return Literal{TokenText(text), span};
}
inline TokenTree make_group(Delimiter d, TokenStream stream, Span span = Span::call_site()) {
  return Group{d, std::move(stream), span};
}

// Appends `g` with its delimiters around what `contents` writes. Braces get
// inner spaces, as rustc prints them: `S { a : 1 }`, `(a , b)`.
void write_group(const Group& g, std::string& out,
                 void (*contents)(const TokenStream&, std::string&));

// Quoted Rust string literal text for `s` (escapes quotes, backslashes and
// control characters).
std::string quote_string(std::string_view s);
// The same for a byte string, `b"..."`: bytes from 0x80 up escaped too.
std::string quote_byte_string(std::span<const uint8_t> bytes);

}  // namespace zuk
