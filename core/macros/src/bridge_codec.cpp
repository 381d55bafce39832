// Token buffers of the C ABI (format in bridge.h): the input buffer into the
// token model, the output token model into a buffer.
#include "zuk/bridge_codec.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "decimal.hpp"
#include "unicode.hpp"
#include "zuk/panic.hpp"

namespace zuk::bridge {
namespace {

// Characters the compiler accepts in a punctuation token.
bool is_punct_char(uint8_t c) {
  static constexpr auto kTable = [] {
    std::array<bool, 256> t{};
    for (char ch : std::string_view("=<>!~+-*/%^&|@.,;:#$?'")) t[static_cast<uint8_t>(ch)] = true;
    return t;
  }();
  return kTable[c];
}

struct Malformed {
  std::string detail;
};

[[noreturn]] void malformed(std::string what, size_t offset) {
  throw Malformed{std::move(what) + " at byte " + std::to_string(offset)};
}

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  bool done() const { return pos_ == bytes_.size(); }
  size_t pos() const { return pos_; }

  uint8_t u8(const char* what) {
    if (bytes_.size() - pos_ < 1) malformed(std::string("truncated ") + what, pos_);
    return bytes_[pos_++];
  }

  uint32_t u32(const char* what) {
    if (bytes_.size() - pos_ < 4) malformed(std::string("truncated ") + what, pos_);
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | bytes_[pos_ + static_cast<size_t>(i)];
    pos_ += 4;
    return v;
  }

  // A u32 length and that many bytes of non-empty UTF-8, checked and skipped.
  void text(const char* what) {
    size_t at = pos_;
    uint32_t len = u32(what);
    if (len == 0) malformed(std::string("empty ") + what, at);
    if (bytes_.size() - pos_ < len)
      malformed(std::string(what) + " length " + std::to_string(len) + " exceeds the buffer", at);
    std::string_view s(reinterpret_cast<const char*>(bytes_.data() + pos_), len);
    if (!lexing::is_utf8(s)) malformed(std::string(what) + " is not UTF-8", at);
    pos_ += len;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

// What the checking pass learns for the building pass: how many trees each
// stream holds, so that every stream is allocated once at its size.
struct BufferShape {
  size_t top = 0;
  std::vector<uint32_t> groups;  // trees inside each group, groups in pre-order
  uint32_t trees = 0;
};

// The checking pass: the whole buffer against the format, in order, so that
// the first fault is the one reported. A well-formed buffer that nests too
// deeply yields the error at the first group that goes too deep.
std::variant<BufferShape, ParseError> check_buffer(std::span<const uint8_t> bytes) {
  Reader r(bytes);
  BufferShape shape;
  std::vector<uint32_t> open;  // group numbers; at most kMaxNesting entries
  open.reserve(kMaxNesting);
  // Groups beyond the limit are still checked for well-formedness but not
  // counted; this counts how many of them are open.
  uint32_t skipped = 0;
  std::optional<ParseError> too_deep;
  uint32_t next_id = 0;

  while (!r.done()) {
    size_t at = r.pos();
    uint8_t tag = r.u8("tag");
    if (tag == kEnd) {
      if (skipped > 0) {
        --skipped;
        continue;
      }
      if (open.empty()) malformed("END without an open group", at);
      open.pop_back();
      continue;
    }
    if (tag > kLiteral) malformed("unknown record tag " + std::to_string(tag), at);
    // Ids stop one short of kNoOrigin so that id + 1 still fits a handle.
    if (next_id == kNoOrigin) malformed("too many token trees", at);
    uint32_t id = next_id++;
    if (skipped == 0) {
      if (open.empty())
        ++shape.top;
      else
        ++shape.groups[open.back()];
    }

    switch (tag) {
      case kGroup: {
        uint8_t d = r.u8("delimiter");
        if (d > static_cast<uint8_t>(Delimiter::None))
          malformed("bad delimiter " + std::to_string(d), at);
        if (skipped > 0 || open.size() == kMaxNesting) {
          if (!too_deep) too_deep = nested_too_deeply(Span{id + 1}, "delimiters", kMaxNesting);
          ++skipped;
        } else {
          open.push_back(static_cast<uint32_t>(shape.groups.size()));
          shape.groups.push_back(0);
        }
        break;
      }
      case kIdent: r.text("identifier"); break;
      case kPunct: {
        uint8_t ch = r.u8("punctuation");
        uint8_t spacing = r.u8("spacing");
        if (!is_punct_char(ch)) malformed("bad punctuation character " + std::to_string(ch), at);
        if (spacing > static_cast<uint8_t>(Spacing::Alone))
          malformed("bad spacing " + std::to_string(spacing), at);
        break;
      }
      case kLiteral: r.text("literal"); break;
    }
  }
  if (!open.empty() || skipped > 0) malformed("unclosed group", r.pos());
  if (too_deep) return std::move(*too_deep);
  shape.trees = next_id;
  return shape;
}

uint32_t read_le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The building pass over a buffer that check_buffer() accepted: no checks left,
// every stream allocated at its final size.
TokenStream build_streams(std::span<const uint8_t> bytes, const BufferShape& shape) {
  TokenStream top;
  top.reserve(shape.top);
  TokenStream* open[kMaxNesting + 1];
  size_t depth = 0;
  open[0] = &top;
  uint32_t next_id = 0, next_group = 0;
  const uint8_t* p = bytes.data();
  const uint8_t* const end = p + bytes.size();
  while (p != end) {
    uint8_t tag = *p++;
    if (tag == kEnd) {
      --depth;
      continue;
    }
    uint32_t id = next_id++;
    Span span{id + 1};
    TokenStream& into = *open[depth];
    switch (tag) {
      case kGroup: {
        TokenStream inner;
        inner.reserve(shape.groups[next_group++]);
        TokenTree& g = into.push(Group{static_cast<Delimiter>(*p++), std::move(inner), span, id});
        open[++depth] = &std::get<Group>(g).stream;
        break;
      }
      case kIdent:
      case kLiteral: {
        uint32_t len = read_le32(p);
        TokenText text(std::string_view(reinterpret_cast<const char*>(p + 4), len));
        p += 4 + len;
        if (tag == kIdent)
          into.push(Ident{std::move(text), span, id});
        else
          into.push(Literal{std::move(text), span, id});
        break;
      }
      case kPunct:
        into.push(Punct{static_cast<char>(p[0]), static_cast<Spacing>(p[1]), span, id});
        p += 2;
        break;
    }
  }
  return top;
}

DecodeResult decode(std::span<const uint8_t> bytes) {
  std::variant<BufferShape, ParseError> shape = check_buffer(bytes);
  if (ParseError* e = std::get_if<ParseError>(&shape)) return std::move(*e);
  const BufferShape& s = std::get<BufferShape>(shape);
  return DecodedInput{build_streams(bytes, s), s.trees};
}

// The value of a literal that reads `{n}u32` or `{n}u64` exactly as
// Literal::u32_suffixed / u64_suffixed print it, with its tag.
std::optional<std::pair<Tag, uint64_t>> suffixed_int(std::string_view text) {
  if (text.size() < 4) return std::nullopt;
  std::string_view suffix = text.substr(text.size() - 3);
  Tag tag;
  uint64_t max;
  if (suffix == "u32") {
    tag = kU32, max = UINT32_MAX;
  } else if (suffix == "u64") {
    tag = kU64, max = UINT64_MAX;
  } else {
    return std::nullopt;
  }
  std::string_view digits = text.substr(0, text.size() - 3);
  if (digits.size() > 1 && digits[0] == '0') return std::nullopt;
  Decimal<uint64_t> d = parse_decimal(digits, max);
  if (d.fault != DecimalFault::None) return std::nullopt;
  return std::pair{tag, d.value};
}

}  // namespace

DecodeResult decode_input(std::span<const uint8_t> bytes) {
  try {
    return decode(bytes);
  } catch (Malformed& m) {
    return MalformedBuffer{std::move(m.detail)};
  }
}

BufferSink::BufferSink(uint32_t input_trees, size_t expected_bytes) : input_trees_(input_trees) {
  if (expected_bytes) room(expected_bytes);
}

BufferSink::~BufferSink() { std::free(data_); }

void BufferSink::grow(size_t n) {
  size_t capacity = std::max(size_ + n, std::max<size_t>(capacity_ * 2, 4096));
  auto* p = static_cast<uint8_t*>(std::realloc(data_, capacity));
  if (!p) throw std::bad_alloc();
  data_ = p;
  capacity_ = capacity;
}

// A length and the bytes, after the record's fixed fields.
void BufferSink::text(std::string_view s) {
  if (s.size() > UINT32_MAX) throw Panic{"internal error: token text too long"};
  room(4 + s.size());
  put32(static_cast<uint32_t>(s.size()));
  std::memcpy(data_ + size_, s.data(), s.size());
  size_ += s.size();
}

uint32_t BufferSink::handle(Span s) const {
  if (s.handle > input_trees_)
    throw Panic{"internal error: span handle " + std::to_string(s.handle) + " out of range"};
  return s.handle;
}

// The largest record without text: U64, 1 + 4 + 8 bytes.
constexpr size_t kRecord = 13;

void BufferSink::ident(std::string_view s, Span span) {
  room(kRecord);
  put8(kIdent);
  put32(handle(span));
  text(s);
}

void BufferSink::punct(char ch, Spacing spacing, Span span) {
  auto c = static_cast<uint8_t>(ch);
  auto sp = static_cast<uint8_t>(spacing);
  if (!is_punct_char(c) || sp > static_cast<uint8_t>(Spacing::Alone))
    throw Panic{"internal error: bad punctuation token"};
  room(kRecord);
  put8(kPunct);
  put8(c);
  put8(sp);
  put32(handle(span));
}

void BufferSink::literal(std::string_view s, Span span) {
  room(kRecord);
  if (auto n = suffixed_int(s)) {
    put8(n->first);
    put32(handle(span));
    if (n->first == kU32)
      put32(static_cast<uint32_t>(n->second));
    else
      put64(n->second);
    return;
  }
  put8(kLiteral);
  put32(handle(span));
  text(s);
}

void BufferSink::u32(uint32_t value) {
  room(kRecord);
  put8(kU32);
  put32(0);
  put32(value);
}

void BufferSink::u64(uint64_t value) {
  room(kRecord);
  put8(kU64);
  put32(0);
  put64(value);
}

void BufferSink::open(Delimiter delimiter, Span span) {
  auto d = static_cast<uint8_t>(delimiter);
  if (d > static_cast<uint8_t>(Delimiter::None)) throw Panic{"internal error: bad delimiter"};
  room(kRecord);
  put8(kGroup);
  put8(d);
  put32(handle(span));
}

void BufferSink::close() {
  room(1);
  put8(kEnd);
}

void BufferSink::input_trees(uint32_t first, uint32_t count) {
  if (first >= input_trees_ || input_trees_ - first < count)
    throw Panic{"internal error: copy of input tree " + std::to_string(first) + " out of range"};
  room(5 * size_t{count});
  for (uint32_t k = first; k < first + count; ++k) {
    put8(kCopy);
    put32(k);
  }
}

// A tree without its contents: COPY for an input tree, or its record.
void BufferSink::one_tree(const TokenTree& t) {
  if (uint32_t k = t.origin(); k != kNoOrigin) {
    input_trees(k, 1);
  } else if (const Group* g = t.group()) {
    open(g->delimiter, g->span);
    stack_.emplace_back(g->stream.begin(), g->stream.end());
  } else if (const Ident* i = t.ident()) {
    ident(i->text, i->span);
  } else if (const Punct* p = t.punct()) {
    punct(p->ch, p->spacing, p->span);
  } else {
    const Literal* l = t.literal();
    literal(l->text, l->span);
  }
}

// Groups nest at most a few levels above kMaxNesting, walked without
// recursion all the same.
void BufferSink::tree(const TokenTree& t) {
  const size_t base = stack_.size();
  one_tree(t);
  while (stack_.size() > base) {
    auto& [next, end] = stack_.back();
    if (next == end) {
      stack_.pop_back();
      close();
      continue;
    }
    one_tree(*next++);  // may grow stack_, so the reference is not used after
  }
}

EncodedBuffer BufferSink::take() {
  if (size_ == 0 && !data_) {
    // Never a null buffer for an empty output.
    data_ = static_cast<uint8_t*>(std::malloc(1));
    if (!data_) throw std::bad_alloc();
  } else if (size_ < capacity_) {
    if (auto* p = static_cast<uint8_t*>(std::realloc(data_, size_))) data_ = p;
  }
  EncodedBuffer out{data_, size_};
  data_ = nullptr;
  size_ = capacity_ = 0;
  return out;
}

EncodedBuffer encode_output_buffer(const TokenStream& stream, uint32_t input_trees) {
  BufferSink out(input_trees);
  out.trees(stream);
  return out.take();
}

std::vector<uint8_t> encode_output(const TokenStream& stream, uint32_t input_trees) {
  EncodedBuffer b = encode_output_buffer(stream, input_trees);
  std::vector<uint8_t> out(b.data, b.data + b.size);
  std::free(b.data);
  return out;
}

}  // namespace zuk::bridge
