/*
 * Answers questions about a word by finding its bit set in one sorted constant table. A word
 * missing from the table gets 0, and the predicates take that to mean an ordinary name; none of
 * them checks that the text is an identifier at all. A new keyword therefore needs only a table
 * row with the right bits.
 */
#include "keywords.hpp"

#include <algorithm>
#include <cstdint>

namespace zuk::detail {

namespace {

// The bits combine. `_` carries no kReserved, so a test for that bit alone takes it for a name.
enum : uint8_t {
  kReserved = 1,     // never a name
  kPathSegment = 2,  // self, Self, super, crate
  kBeginsExpr = 4,
  kUnderscore = 8,
};

struct Keyword {
  std::string_view word;
  uint8_t flags;
};

constexpr uint8_t kR = kReserved;
constexpr uint8_t kE = kReserved | kBeginsExpr;
constexpr uint8_t kP = kReserved | kBeginsExpr | kPathSegment;

// Sorted by word, for the binary search.
constexpr Keyword kKeywords[] = {
    {"Self", kP},     {"_", kBeginsExpr | kUnderscore},
    {"abstract", kR}, {"as", kR},
    {"async", kE},    {"await", kR},
    {"become", kE},   {"box", kR},
    {"break", kE},    {"const", kE},
    {"continue", kE}, {"crate", kP},
    {"do", kR},       {"dyn", kR},
    {"else", kR},     {"enum", kR},
    {"extern", kR},   {"false", kE},
    {"final", kR},    {"fn", kR},
    {"for", kE},      {"if", kE},
    {"impl", kR},     {"in", kR},
    {"let", kE},      {"loop", kE},
    {"macro", kR},    {"match", kE},
    {"mod", kR},      {"move", kE},
    {"mut", kR},      {"override", kR},
    {"priv", kR},     {"pub", kR},
    {"ref", kR},      {"return", kE},
    {"self", kP},     {"static", kE},
    {"struct", kR},   {"super", kP},
    {"trait", kR},    {"true", kE},
    {"try", kE},      {"type", kR},
    {"typeof", kR},   {"unsafe", kE},
    {"unsized", kR},  {"use", kR},
    {"virtual", kR},  {"where", kR},
    {"while", kE},    {"yield", kE},
};

// Byte order puts `Self` before `_` and both before lowercase words; a misplaced row could make
// the search miss keywords silently.
static_assert(std::is_sorted(std::begin(kKeywords), std::end(kKeywords),
                             [](const Keyword& a, const Keyword& b) { return a.word < b.word; }));

// The word's flags; 0 for a name.
uint8_t flags(std::string_view word) {
  const Keyword* it =
      std::lower_bound(std::begin(kKeywords), std::end(kKeywords), word,
                       [](const Keyword& k, std::string_view w) { return k.word < w; });
  // lower_bound may stop at a later word or at the end, so equality decides.
  return it != std::end(kKeywords) && it->word == word ? it->flags : 0;
}

}  // namespace

bool is_reserved(std::string_view word) { return flags(word) & kReserved; }

bool word_begins_expr(std::string_view word) {
  uint8_t f = flags(word);
  // `_` passes by its own bit, `foo` by having none, and `as` fails.
  return (f & kBeginsExpr) || !(f & kReserved);
}

bool is_path_start(std::string_view word) {
  uint8_t f = flags(word);
  // kUnderscore is tested here because `_` lacks kReserved.
  return (f & kPathSegment) || !(f & (kReserved | kUnderscore));
}

bool can_be_raw(std::string_view word) { return !(flags(word) & (kPathSegment | kUnderscore)); }

}  // namespace zuk::detail
