// The code generators' generator: each entry's key, value and types checked
// as the macros check them, the whole-table checks, the search, and the
// checked table handed to its writer (codegen_rust.cpp, codegen_cpp.cpp).
// Longer than the house's 700 lines: the checks are the Generator's own,
// kept beside the state they fill, one section per kind of check.
#include "zuk/codegen.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>

#include "codegen_cpp.hpp"
#include "codegen_rust.hpp"
#include "lexing.hpp"
#include "zuk/fast_generator.hpp"
#include "zuk/generator.hpp"
#include "zuk/literal.hpp"

namespace zuk::codegen {

// Named, not anonymous: Generator::Impl below holds these types, and a class
// of the public header must not have members of internal linkage (the
// build script's unity sources include this file, which g++ then warns of).
namespace gen {

// ------------------------------------------------------------- texts --

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// Code points, as columns are counted.
size_t width(std::string_view s) {
  size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The position just past the end of `s`, counted from its start.
LineCol end_of(std::string_view s) {
  size_t nl = s.rfind('\n');
  if (nl == std::string_view::npos) return LineCol{1, static_cast<uint32_t>(width(s) + 1)};
  auto lines = static_cast<uint32_t>(std::count(s.begin(), s.end(), '\n'));
  return LineCol{lines + 1, static_cast<uint32_t>(width(s.substr(nl + 1)) + 1)};
}

// Copies of the texts of a generator that does not borrow them. Chunks never
// move, so views into them stay valid.
class TextArena {
 public:
  std::string_view keep(std::string_view s) {
    if (s.empty()) return {};
    if (room_ < s.size()) {
      size_t n = std::max(kChunk, s.size());
      chunks_.emplace_back(new char[n]);
      next_ = chunks_.back().get();
      room_ = n;
    }
    std::memcpy(next_, s.data(), s.size());
    std::string_view kept(next_, s.size());
    next_ += s.size();
    room_ -= s.size();
    return kept;
  }

 private:
  static constexpr size_t kChunk = size_t{1} << 20;
  std::vector<std::unique_ptr<char[]>> chunks_;
  char* next_ = nullptr;
  size_t room_ = 0;
};

// A string literal without escapes or carriage returns: by far the most
// common key, recognised without the lexer. Its value is its contents, just
// as the lexer and from_expr would find; anything else takes their road.
std::optional<std::string_view> plain_string(std::string_view text) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
  std::string_view inside = text.substr(1, text.size() - 2);
  bool ascii = true;
  for (char ch : inside) {
    auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\' || c < 0x20 || c == 0x7F) return std::nullopt;
    ascii &= c < 0x80;
  }
  if (!ascii && lexing::invalid_utf8_offset(inside) != std::string_view::npos) return std::nullopt;
  return inside;
}

// Decimal digits with an optional numeric suffix: one literal token, so a
// complete expression.
bool plain_number(std::string_view text) {
  size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == 0) return false;
  std::string_view suffix = text.substr(digits);
  static constexpr std::string_view kSuffixes[] = {"",     "i8",    "i16",   "i32", "i64",
                                                   "i128", "isize", "u8",    "u16", "u32",
                                                   "u64",  "u128",  "usize", "f32", "f64"};
  return std::find(std::begin(kSuffixes), std::end(kSuffixes), suffix) != std::end(kSuffixes);
}

// ------------------------------------------------------------ key types --

std::string bytes_type(BytesForm form, uint64_t len) {
  switch (form) {
    case BytesForm::Slice: return "&'static [u8]";
    case BytesForm::RefArray: return "&'static [u8; " + std::to_string(len) + "]";
    default: return "[u8; " + std::to_string(len) + "]";
  }
}

const Ident* ident_at(const TokenStream& s, size_t i) {
  return i < s.size() ? s[i].ident() : nullptr;
}
bool punct_at(const TokenStream& s, size_t i, char c) { return i < s.size() && s[i].is_punct(c); }

// `u8` or `u8; N` inside brackets.
std::optional<KeyType> byte_array(const TokenStream& inside, BytesForm sized, BytesForm unsized) {
  const Ident* u8 = ident_at(inside, 0);
  if (!u8 || u8->text != "u8") return std::nullopt;
  if (inside.size() == 1) {
    if (unsized == BytesForm::None) return std::nullopt;
    return KeyType{Kind::Bytes, unsized, 0, bytes_type(unsized, 0)};
  }
  if (inside.size() != 3 || !punct_at(inside, 1, ';') || !inside[2].literal()) return std::nullopt;
  std::optional<IntLiteral> n = int_literal(inside[2].literal()->text);
  if (!n || !(n->suffix.empty() || n->suffix == "usize")) return std::nullopt;
  std::optional<u128> len = parse_unsigned(n->digits, 64);
  if (!len) return std::nullopt;
  auto count = static_cast<uint64_t>(*len);
  return KeyType{Kind::Bytes, sized, count, bytes_type(sized, count)};
}

const Group* bracket_at(const TokenStream& s, size_t i) {
  const Group* g = i < s.size() ? s[i].group() : nullptr;
  return g && g->delimiter == Delimiter::Bracket ? g : nullptr;
}

std::optional<KeyType> match_key_type(const TokenStream& s) {
  if (s.size() == 1) {
    if (const Ident* id = s[0].ident()) {
      for (size_t k = 0; k < std::size(kTypeNames); ++k) {
        if (k != static_cast<size_t>(Kind::Str) && k != static_cast<size_t>(Kind::Bytes) &&
            id->text == kTypeNames[k]) {
          return KeyType{static_cast<Kind>(k), BytesForm::None, 0, kTypeNames[k]};
        }
      }
      return std::nullopt;
    }
    if (const Group* g = bracket_at(s, 0))
      return byte_array(g->stream, BytesForm::Array, BytesForm::None);
    return std::nullopt;
  }
  // `&`, an optional `'static`, then `str`, `[u8]` or `[u8; N]`.
  if (!punct_at(s, 0, '&')) return std::nullopt;
  size_t i = 1;
  if (punct_at(s, 1, '\'')) {
    const Ident* lifetime = ident_at(s, 2);
    if (!lifetime || lifetime->text != "static") return std::nullopt;
    i = 3;
  }
  if (s.size() != i + 1) return std::nullopt;
  if (const Ident* id = s[i].ident(); id && id->text == "str") {
    return KeyType{Kind::Str, BytesForm::None, 0, kTypeNames[0]};
  }
  if (const Group* g = bracket_at(s, i)) {
    return byte_array(g->stream, BytesForm::RefArray, BytesForm::Slice);
  }
  return std::nullopt;
}

// The type of a key as it is written: `array` for `[..]` keys; `len` is
// the length of a byte string.
std::string type_of(Kind kind, size_t len, bool array) {
  if (kind != Kind::Bytes) return kTypeNames[static_cast<size_t>(kind)];
  return bytes_type(array ? BytesForm::Array : BytesForm::RefArray, len);
}

bool fits(const KeyType& type, Kind kind, size_t len, bool array) {
  if (type.bytes == BytesForm::Text) return kind == Kind::Str || (kind == Kind::Bytes && !array);
  if (kind != type.kind) return false;
  if (type.kind != Kind::Bytes) return true;
  switch (type.bytes) {
    case BytesForm::Slice: return !array;
    case BytesForm::RefArray: return !array && len == type.len;
    case BytesForm::Array: return array && len == type.len;
    case BytesForm::AnyArray: return len == type.len;
    case BytesForm::Text:
    case BytesForm::None: return false;
  }
  return false;
}

// ---------------------------------------------------------- key bytes --

// A kept key: the bytes it feeds the hash. A table's keys are all of one
// type (the key-type check sees to it), and keys of one type are equal
// exactly when their encodings are, so the bytes are all a key needs to be
// hashed and told from the others; the macros' check for keys of different
// types that encode alike has nothing to find here.
struct Encoded {
  std::string_view bytes;
};

void zuk_hash(const Encoded& k, SipHasher13& h) { h.write(k.bytes.data(), k.bytes.size()); }
uint64_t fast_hash(const Encoded& k, uint64_t seed) {
  return fast_hash_bytes(k.bytes.data(), k.bytes.size(), seed);
}
uint64_t fast_hash_folded(const Encoded& k, uint64_t seed) {
  return fast_hash_folded_bytes(k.bytes.data(), k.bytes.size(), seed);
}

// The encoding of a classified key, as zuk_hash writes it.
std::string encoding_of(const ParsedKey& k) {
  if (k.has_bytes()) return std::string(k.bytes());
  unsigned char bytes[16];
  const size_t n = k.scalar_bytes(bytes);
  return std::string(reinterpret_cast<const char*>(bytes), n);
}

// Calls duplicate(later, earlier) for every key equal to an earlier one,
// given every key's hash words under one hash key: an open-addressing table
// of entry numbers, probed by the words, which equal keys share.
template <class Duplicate>
void find_duplicates(std::span<const Encoded> keys, std::span<const Hashes> hashes,
                     Duplicate duplicate) {
  size_t size = 16;
  while (size < 2 * keys.size()) size *= 2;
  std::vector<uint32_t> table(size, 0);  // entry + 1; 0 is free
  const size_t mask = size - 1;
  for (size_t i = 0; i < keys.size(); ++i) {
    const Hashes& h = hashes[i];
    size_t slot = ((uint64_t{h.g} << 32) | h.f1) & mask;
    for (;; slot = (slot + 1) & mask) {
      uint32_t other = table[slot];
      if (other == 0) {
        table[slot] = static_cast<uint32_t>(i + 1);
        break;
      }
      if (hashes[other - 1] == h && keys[other - 1].bytes == keys[i].bytes) {
        duplicate(i, other - 1);
        break;
      }
    }
  }
}

// The search that generate_hash makes, over the hash words of its first
// candidate already computed for the duplicate check.
HashState search(std::span<const Encoded> keys, std::vector<Hashes>& hashes, uint64_t key,
                 CandidateStream& candidates) {
  for (uint64_t attempt = 1;; ++attempt) {
    if (auto state = try_generate_hash_from(hashes, key)) return std::move(*state);
    if (attempt == kMaxAttempts) throw Panic{"failed to solve ZUK"};
    key = candidates.next();
    for (size_t i = 0; i < keys.size(); ++i) hashes[i] = hash(keys[i], key);
  }
}

// ------------------------------------------------------------ checking --

// A checked key.
struct Checked {
  // Its value; absent for a plain string, whose contents are its value and
  // its encoding.
  std::optional<ParsedKey> key;
  std::string_view plain;
  std::string_view written;  // the tokens' extent in the text
  bool array = false;        // written as `[..]`

  Kind kind() const { return key ? key->kind() : Kind::Str; }
};

// The source range from the first to the last of `trees` [begin, end).
std::string_view extent(const Lexed& lexed, std::string_view text, const Span& first,
                        const Span& last) {
  uint32_t b = lexed.map.range(first).first;
  uint32_t e = lexed.map.range(last).second;
  return text.substr(b, e - b);
}

}  // namespace gen

using namespace gen;

// ---------------------------------------------------------- generator --

struct Generator::Impl {
  Table table;
  Family family;
  bool copy;
  bool fold = false;  // ignores ASCII case
  Lang lang;
  cpp::KeyType cpp_key;  // a C++ table's key type
  std::string cpp_name, cpp_namespace;
  std::optional<KeyType> key_type;
  std::string value_type;  // trimmed
  std::string element;     // `K, V` of the entries' static
  TextArena arena;
  std::vector<Encoded> keys;     // per kept entry
  std::vector<Texts> texts;      // per kept entry
  std::vector<size_t> rejected;  // offered indices not kept, ascending
  std::vector<Diagnostic> type_errors;

  // The offered index of kept entry `kept`: the least i such that [0, i]
  // holds kept + 1 entries that are not rejected.
  size_t offered_index(size_t kept) const {
    size_t lo = kept, hi = kept + rejected.size();
    while (lo < hi) {
      size_t mid = lo + (hi - lo) / 2;
      auto below = static_cast<size_t>(std::upper_bound(rejected.begin(), rejected.end(), mid) -
                                       rejected.begin());
      if (mid + 1 - below < kept + 1) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    return lo;
  }
};

namespace {

struct Context {
  std::vector<Diagnostic>& errors;
  size_t entry;
  std::string_view key;  // as given

  void add(Part part, std::string_view text, LineCol start, LineCol end, bool point,
           std::string message) {
    errors.push_back(Diagnostic{entry, part, key, text, start, end, point, std::move(message)});
  }
  void whole(Part part, std::string_view text, std::string message) {
    add(part, text, LineCol{}, end_of(text), false, std::move(message));
  }
  void parse_error(Part part, std::string_view text, const Lexed& lexed, const ParseError& e) {
    for (const ErrorMessage& m : e.messages) {
      add(part, text, lexed.map.start(m.start), lexed.map.end(m.end), false, m.text);
    }
  }
};

std::optional<Lexed> lex_or_report(Context& cx, Part part, std::string_view text) {
  std::variant<Lexed, LexError> r = lex(text);
  if (auto* e = std::get_if<LexError>(&r)) {
    cx.add(part, text, e->position, e->position, true, std::move(e->message));
    return std::nullopt;
  }
  return std::move(std::get<Lexed>(r));
}

// "unexpected token" for anything after the expression, as the macro's
// whole-input rule has it.
std::optional<ParseError> leftover(const Parser& p) {
  if (auto s = p.first_unread()) return ParseError::at(*s, "unexpected token");
  if (auto s = p.first_remaining()) return ParseError::at(*s, "unexpected token");
  return std::nullopt;
}

// A signed key written beyond its type's range, such as 200i8: classified
// as the wrapped value, as the macros do, but refused by rustc's
// overflowing_literals lint, which generated code cannot escape. The
// magnitude of the most negative value is fine right under a `-`.
std::optional<std::string> out_of_range(const Expr& lit, bool negated) {
  if (lit.kind != ExprKind::Lit || !lit.token().literal()) return std::nullopt;
  std::optional<IntLiteral> i = int_literal(lit.token().literal()->text);
  if (!i || i->suffix.empty() || i->suffix[0] != 'i') return std::nullopt;
  unsigned bits = i->suffix == "i8"    ? 8
                  : i->suffix == "i16" ? 16
                  : i->suffix == "i32" ? 32
                  : i->suffix == "i64" ? 64
                                       : 128;
  std::optional<u128> v = parse_unsigned(i->digits, bits);
  u128 max = (u128{1} << (bits - 1)) - 1;
  if (!v || *v <= max || (negated && *v == max + 1)) return std::nullopt;
  return "literal out of range for `" + i->suffix + "`";
}

std::optional<Checked> check_key(Context& cx, std::string_view text) {
  if (auto inside = plain_string(trim(text))) {
    return Checked{std::nullopt, *inside, trim(text), false};
  }
  std::optional<Lexed> lexed = lex_or_report(cx, Part::Key, text);
  if (!lexed) return std::nullopt;
  const TokenStream& tokens = lexed->stream;
  try {
    // A single literal is a literal expression, with no parser needed.
    if (tokens.size() == 1 &&
        (tokens[0].literal() || tokens[0].is_ident("true") || tokens[0].is_ident("false"))) {
      Expr lit{ExprKind::Lit, &tokens, 0, 1, 0, {}};
      std::optional<ParsedKey> key = from_expr(lit);
      Span s = tokens[0].span();
      std::optional<std::string> fault;
      if (!key) fault = "unsupported key expression";
      if (!fault) fault = out_of_range(lit, false);
      if (fault) {
        cx.parse_error(Part::Key, text, *lexed, ParseError::over(s, s, std::move(*fault)));
        return std::nullopt;
      }
      return Checked{std::move(key), {}, extent(*lexed, text, s, s), false};
    }
    ExprArena arena;
    Parser p(tokens, arena);
    const Expr* expr = p.parse_expr();
    std::optional<ParsedKey> key = from_expr(*expr);
    if (!key) {
      cx.parse_error(
          Part::Key, text, *lexed,
          ParseError::over(expr->first_span(), expr->last_span(), "unsupported key expression"));
      return std::nullopt;
    }
    if (auto e = leftover(p)) {
      cx.parse_error(Part::Key, text, *lexed, *e);
      return std::nullopt;
    }
    const Expr* core = expr;
    int negations = 0;
    while ((core->kind == ExprKind::Group || core->kind == ExprKind::Unary) &&
           !core->children.empty()) {
      negations += core->kind == ExprKind::Unary;
      core = core->children[0];
    }
    // --5i8 is classified as -5, as the macros do, but evaluates to 5, which
    // the table would then never find.
    std::optional<std::string> fault;
    if (negations > 1) fault = "unsupported key expression: a key takes at most one `-`";
    if (!fault) fault = out_of_range(*core, negations == 1);
    if (fault) {
      cx.parse_error(Part::Key, text, *lexed,
                     ParseError::over(expr->first_span(), expr->last_span(), std::move(*fault)));
      return std::nullopt;
    }
    return Checked{std::move(key),
                   {},
                   extent(*lexed, text, expr->first_span(), expr->last_span()),
                   core->kind == ExprKind::Array};
  } catch (ParseFailure& f) {
    cx.parse_error(Part::Key, text, *lexed, f.error);
  } catch (Panic& panic) {
    // An integer too large for its type: the macro's panic, here a fault of
    // this entry.
    cx.whole(Part::Key, text, std::move(panic.message));
  }
  return std::nullopt;
}

// The value's tokens' extent, when it is one complete expression.
std::optional<std::string_view> check_value(Context& cx, std::string_view text) {
  std::string_view trimmed = trim(text);
  if (plain_number(trimmed) || plain_string(trimmed)) return trimmed;
  std::optional<Lexed> lexed = lex_or_report(cx, Part::Value, text);
  if (!lexed) return std::nullopt;
  try {
    ExprArena arena;
    Parser p(lexed->stream, arena);
    const Expr* expr = p.parse_expr();
    if (auto e = leftover(p)) {
      cx.parse_error(Part::Value, text, *lexed, *e);
      return std::nullopt;
    }
    return extent(*lexed, text, expr->first_span(), expr->last_span());
  } catch (ParseFailure& f) {
    cx.parse_error(Part::Value, text, *lexed, f.error);
  }
  return std::nullopt;
}

constexpr const char* kKeyTypes =
    "&'static str, &'static [u8], &'static [u8; N], [u8; N], char, bool, i8 to i128 or u8 to u128";

std::optional<KeyType> check_key_type(Context& cx, std::string_view text, Lang lang) {
  std::string_view trimmed = trim(text);
  if (lang == Lang::Cpp) {
    if (auto t = cpp::parse_key_type(trimmed)) {
      BytesForm form = t->array               ? BytesForm::AnyArray
                       : t->kind == Kind::Str ? BytesForm::Text
                                              : BytesForm::None;
      return KeyType{t->kind, form, t->len, t->name};
    }
    cx.whole(Part::KeyType, text,
             "unsupported key type `" + std::string(trimmed) + "`: a key type is one of " +
                 cpp::kKeyTypes);
    return std::nullopt;
  }
  std::variant<Lexed, LexError> r = lex(trimmed);
  if (auto* lexed = std::get_if<Lexed>(&r)) {
    if (auto type = match_key_type(lexed->stream)) return type;
  }
  cx.whole(
      Part::KeyType, text,
      "unsupported key type `" + std::string(trimmed) + "`: a key type is one of " + kKeyTypes);
  return std::nullopt;
}

// A value type is checked by parsing `<TYPE>::x`, which the parser reads
// with its type grammar; `as` or a stray `>` at the top would let text that
// is no type through, so they are refused first.
bool check_value_type(Context& cx, std::string_view text) {
  std::string prefix = "invalid value type `" + std::string(trim(text)) + "`: ";
  std::variant<Lexed, LexError> r = lex(text);
  if (auto* e = std::get_if<LexError>(&r)) {
    cx.add(Part::ValueType, text, e->position, e->position, true, prefix + e->message);
    return false;
  }
  const Lexed& lexed = std::get<Lexed>(r);
  const TokenStream& type = lexed.stream;
  std::optional<ParseError> fault;
  if (type.empty()) fault = ParseError::at(Span::call_site(), "missing value type");
  int depth = 0;
  for (size_t i = 0; i < type.size() && !fault; ++i) {
    const TokenTree& t = type[i];
    if (t.is_punct('<')) ++depth;
    bool arrow =
        i > 0 && type[i - 1].is_punct('-') && type[i - 1].punct()->spacing == Spacing::Joint;
    if ((t.is_punct('>') && !arrow && --depth < 0) || (depth == 0 && t.is_ident("as"))) {
      fault = ParseError::at(t.span(), "expected a type");
    }
  }
  if (!fault) {
    TokenStream path;
    path.reserve(type.size() + 5);
    path.push(make_punct('<', Spacing::Alone));
    path.append(type);
    path.push(make_punct('>', Spacing::Alone));
    path.push(make_punct(':', Spacing::Joint));
    path.push(make_punct(':', Spacing::Alone));
    path.push(make_ident("x"));
    try {
      ExprArena arena;
      Parser p(path, arena);
      p.parse_expr();
      fault = leftover(p);
    } catch (ParseFailure& f) {
      fault = std::move(f.error);
    }
  }
  if (!fault) return true;
  for (ErrorMessage& m : fault->messages) m.text = prefix + m.text;
  cx.parse_error(Part::ValueType, text, lexed, *fault);
  return false;
}

// Only the fast and ordered families ignore ASCII case, and only for text
// and byte keys.
void check_ignore_ascii_case(Context& cx, Family family, Lang lang, std::string_view key_type,
                             const std::optional<KeyType>& type) {
  if (family == Family::Sip) {
    cx.whole(Part::KeyType, key_type,
             std::string("ignore_ascii_case needs the fast or the ordered family: ") +
                 (lang == Lang::Cpp ? "zuk::map and zuk::set" : "zuk::Map and zuk::Set") +
                 " compare keys exactly");
  } else if (type && type->kind != Kind::Str && type->kind != Kind::Bytes) {
    cx.whole(Part::KeyType, key_type,
             "unsupported key type `" + type->text +
                 "` for ignore_ascii_case: only text and byte keys have an ASCII case");
  }
}

// The keys lower-cased, for the duplicate check of a table that ignores
// case.
void fold_keys(std::span<const Encoded> keys, std::vector<std::string>& lowered,
               std::vector<Encoded>& folded) {
  lowered.reserve(keys.size());
  folded.reserve(keys.size());
  for (const Encoded& k : keys) {
    std::string& l = lowered.emplace_back(k.bytes);
    for (char& c : l)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  for (const std::string& l : lowered) folded.push_back(Encoded{l});
}

}  // namespace

Generator::Generator(const Options& options) : impl_(std::make_unique<Impl>()) {
  Impl& im = *impl_;
  im.table = options.table;
  im.family = options.family;
  im.copy = options.copy_texts;
  im.fold = options.ignore_ascii_case;
  im.lang = options.lang;
  if (im.lang == Lang::Rust) names(im.family);  // refuses a family it cannot write
  Context cx{im.type_errors, kNoEntry, {}};
  std::string_view key_type = options.key_type, value_type = options.value_type;
  if (im.copy) {
    key_type = im.arena.keep(key_type);
    value_type = im.arena.keep(value_type);
  }
  im.key_type = check_key_type(cx, key_type, im.lang);
  if (im.fold) check_ignore_ascii_case(cx, im.family, im.lang, key_type, im.key_type);
  if (im.lang == Lang::Cpp) {
    // A C++ type is the compiler's to check.
    if (im.table == Table::Map && trim(value_type).empty()) {
      cx.whole(Part::ValueType, value_type, "missing value type");
    }
    im.value_type = std::string(trim(value_type));
    if (im.key_type) {
      im.cpp_key = cpp::KeyType{im.key_type->kind, im.key_type->bytes == BytesForm::AnyArray,
                                im.key_type->len, im.key_type->text};
    }
    im.cpp_name = std::string(options.cpp_name);
    im.cpp_namespace = std::string(options.cpp_namespace);
  } else if (im.table == Table::Map) {
    if (check_value_type(cx, value_type)) im.value_type = std::string(trim(value_type));
  } else {
    im.value_type = "()";
  }
  // The element type of the entries' static. A reference there is 'static
  // already, and clippy asks for the lifetime to be left out.
  if (im.key_type) {
    const std::string& k = im.key_type->text;
    std::string key = k.rfind("&'static ", 0) == 0 ? "&" + k.substr(9) : k;
    if (im.fold) key = "zuk::IgnoreAsciiCase<" + key + ">";
    im.element = key + ", " + im.value_type;
  }
  errors_ = im.type_errors;
}

Generator::~Generator() = default;

bool Generator::add(std::string_view key, std::string_view value) { return add_entry(key, &value); }

bool Generator::add_line(const Line& line) {
  return add_entry(line.key, line.split || impl_->table == Table::Set ? &line.value : nullptr);
}

const std::vector<Diagnostic>& Generator::type_errors() const { return impl_->type_errors; }

size_t Generator::kept() const { return impl_->keys.size(); }

void Generator::reserve(size_t entries) {
  impl_->keys.reserve(impl_->keys.size() + entries);
  impl_->texts.reserve(impl_->texts.size() + entries);
}

// `value` is null for a map line that has none.
bool Generator::add_entry(std::string_view key, const std::string_view* value) {
  Impl& im = *impl_;
  size_t index = offered_++;
  auto reject = [&] {
    im.rejected.push_back(index);
    return false;
  };
  if (!im.type_errors.empty()) return reject();
  std::string_view given_value = value ? *value : key.substr(key.size());
  if (im.copy) {
    key = im.arena.keep(key);
    given_value = im.arena.keep(given_value);
  }
  Context cx{errors_, index, key};
  std::optional<Checked> checked = check_key(cx, key);
  std::string encoding;
  if (checked && checked->key) encoding = encoding_of(*checked->key);
  if (checked) {
    size_t len = checked->key ? encoding.size() : checked->plain.size();
    if (!fits(*im.key_type, checked->kind(), len, checked->array)) {
      cx.whole(Part::Key, key,
               "mismatched key type: expected `" + im.key_type->text + "`, found `" +
                   type_of(checked->kind(), len, checked->array) + "`");
      checked.reset();
    }
  }
  std::optional<std::string_view> written_value = std::string_view("()");
  if (im.table == Table::Map && im.lang == Lang::Cpp) {
    // A C++ expression, which the Rust parser cannot check: copied as written.
    written_value = trim(given_value);
    if (!value || written_value->empty()) {
      if (checked)
        cx.add(
            Part::Value, given_value, LineCol{}, LineCol{}, true,
            value ? "expected a value after the tab" : "expected a tab and a value after the key");
      written_value.reset();
    }
  } else if (im.table == Table::Map) {
    if (value) {
      written_value = check_value(cx, given_value);
    } else {
      // Where the tab should have been; said only when the key is sound.
      if (checked)
        cx.add(Part::Value, given_value, LineCol{}, LineCol{}, true,
               "expected a tab and a value after the key");
      written_value.reset();
    }
  }
  if (!checked) return reject();
  if (im.keys.size() == UINT32_MAX) {
    cx.whole(Part::Key, key, "too many entries: a table holds at most 4294967295 keys");
    return reject();
  }
  // A sound key is kept even with a faulty value, so that the duplicate
  // check sees it; a table with a fault is never written.
  im.keys.push_back(Encoded{checked->key ? im.arena.keep(encoding) : checked->plain});
  im.texts.push_back(Texts{checked->written, written_value.value_or(std::string_view())});
  return written_value.has_value();
}

bool Generator::add_value(const ParsedKey& key, std::string_view value) {
  Impl& im = *impl_;
  if (key.kind() == Kind::Str &&
      lexing::invalid_utf8_offset(key.bytes()) != std::string_view::npos) {
    throw Panic{"internal error: a string key that is not UTF-8"};
  }
  if (key.kind() == Kind::Char) {
    const auto c = static_cast<char32_t>(key.bits());
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) throw Panic{"internal error: not a char"};
  }
  // Without a valid key type the literal's form is unknown; the entry fails
  // on the type whatever it is written as.
  KeyType as = im.key_type.value_or(KeyType{});
  std::string literal = literal_of(key, as);
  size_t kept = im.keys.size();
  bool ok = add(literal, value);
  if (ok && im.keys[kept].bytes != encoding_of(key)) {
    throw Panic{"internal error: a key literal does not read back"};
  }
  return ok;
}

namespace {
cpp::TableShape cpp_shape(const Generator::Impl& im) {
  return cpp::TableShape{im.table,    im.family,        im.cpp_key, im.value_type,
                         im.cpp_name, im.cpp_namespace, im.fold};
}
}  // namespace

std::string Generator::table_type() const {
  const Impl& im = *impl_;
  if (im.lang == Lang::Cpp) return cpp::table_type(cpp_shape(im));
  Names n = names(im.family);
  std::string k = im.key_type ? im.key_type->text : "?";
  if (im.fold) k = "zuk::IgnoreAsciiCase<" + k + ">";
  if (im.table == Table::Set) return std::string(n.set) + "<" + k + ">";
  return std::string(n.map) + "<" + k + ", " + im.value_type + ">";
}

bool Generator::finish(const Sink& sink, std::vector<Diagnostic>& errors,
                       const Progress& progress) const {
  const Impl& im = *impl_;
  auto step = [&](const char* what) {
    if (progress) progress(what);
  };
  std::vector<Diagnostic> found;
  std::span<const Encoded> keys(im.keys);
  // The hash words under the first candidate serve the duplicate check and,
  // almost always, the search.
  step("hashing the keys");
  CandidateStream candidates;
  uint64_t first = candidates.next();
  std::vector<Hashes> hashes(keys.size());
  // Keys that ignore ASCII case are compared lower-cased.
  std::vector<std::string> lowered;
  std::vector<Encoded> folded;
  if (im.fold) fold_keys(keys, lowered, folded);
  std::span<const Encoded> compared = im.fold ? std::span<const Encoded>(folded) : keys;
  for (size_t i = 0; i < keys.size(); ++i) hashes[i] = hash(compared[i], first);
  step("checking for duplicate keys");
  find_duplicates(compared, hashes, [&](size_t later, size_t) {
    std::string_view key = im.texts[later].key;
    found.push_back(Diagnostic{im.offered_index(later), Part::Key, key, key, LineCol{}, end_of(key),
                               false, "duplicate key"});
  });
  if (!found.empty() || !errors_.empty()) {
    errors = errors_;
    errors.insert(errors.end(), found.begin(), found.end());
    std::stable_sort(errors.begin(), errors.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.entry < b.entry; });
    return false;
  }

  if (im.lang == Lang::Cpp) {
    std::vector<cpp::Entry> entries(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) entries[i] = {keys[i].bytes, im.texts[i].value};
    step("searching for a perfect hash");
    std::optional<HashState> sip;
    std::optional<FastState> fast;
    if (im.family == Family::Sip) {
      sip = search(keys, hashes, first, candidates);
      hashes = {};
    } else {
      hashes = {};
      fast = cpp::fast_search(entries, im.fold);
    }
    step("writing the table");
    cpp::write_header(cpp_shape(im), entries, sip ? &*sip : nullptr, fast ? &*fast : nullptr, sink);
    return true;
  }

  if (im.family != Family::Sip) {
    lowered = {};
    folded = {};
    return finish_fast(sink, progress);
  }
  step("searching for a perfect hash");
  HashState state;
  switch (im.family) {
    case Family::Sip: state = search(keys, hashes, first, candidates); break;
    default: break;
  }
  hashes = {};

  step("writing the table");
  Names n = names(im.family);
  std::span<const Texts> texts(im.texts);
  Output output(sink);
  write_table(output, n, im.table, im.element, state, texts);
  output.flush();
  return true;
}

bool Generator::finish_fast(const Sink& sink, const Progress& progress) const {
  const Impl& im = *impl_;
  if (progress) progress("searching for a perfect hash");
  std::span<const Encoded> keys(im.keys);
  const FastState state =
      im.fold ? generate_table<FoldedFastFamily>(keys) : generate_table<FastFamily>(keys);
  if (progress) progress("writing the table");
  Output output(sink);
  write_fast_table(output, names(im.family), im.table, im.element, state, im.texts,
                   im.family == Family::Ordered, im.fold);
  output.flush();
  return true;
}

bool Generator::finish(std::string& out, std::vector<Diagnostic>& errors,
                       const Progress& progress) const {
  return finish([&out](std::string_view piece) { out += piece; }, errors, progress);
}

// ------------------------------------------------------------ messages --

std::string describe(const Diagnostic& d) {
  if (d.part == Part::KeyType || d.part == Part::ValueType || d.entry == kNoEntry) {
    return d.message;
  }
  std::string shown(trim(d.key));
  size_t cut = std::min(shown.find('\n'), size_t{60});
  if (cut < shown.size()) {
    while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;
    shown = shown.substr(0, cut) + "...";
  }
  std::string out = "entry " + std::to_string(d.entry) + " (" + shown + "): ";
  if (d.part == Part::Value) {
    out += "value";
    if (d.start.line > 1) out += ", line " + std::to_string(d.start.line);
    if (d.start.line > 1 || d.start.column > 1) out += ", column " + std::to_string(d.start.column);
    out += ": ";
  }
  return out + d.message;
}

// ---------------------------------------------------------------- lines --

bool is_skipped(std::string_view line) {
  std::string_view t = trim(line);
  return t.empty() || t.substr(0, 2) == "//";
}

Line split_line(std::string_view line, Table table) {
  if (table == Table::Set) return Line{line, {}, false};
  for (size_t tab = line.find('\t'); tab != std::string_view::npos;
       tab = line.find('\t', tab + 1)) {
    std::string_view key = line.substr(0, tab);
    if (trim(key).empty()) continue;
    bool lexes = plain_string(trim(key)).has_value();
    if (!lexes) {
      std::variant<Lexed, LexError> r = lex(key);
      lexes = std::holds_alternative<Lexed>(r);
    }
    if (lexes) return Line{key, line.substr(tab + 1), true};
  }
  return Line{line, {}, false};
}

}  // namespace zuk::codegen
