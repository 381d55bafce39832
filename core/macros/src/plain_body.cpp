// A plain body, from input records to output records. The scanner accepts
// only what the general path certainly reads the same way (the parser's
// literal and path rules, the codec's record checks) and gives up on
// anything else, so every message and span stays the general path's.
#include "zuk/plain_body.hpp"

#include <string_view>
#include <vector>

#include "keywords.hpp"
#include "unicode.hpp"
#include "zuk/body.hpp"
#include "zuk/keys.hpp"
#include "zuk/literal.hpp"

namespace zuk {

namespace {

// An entry as input tree numbers: the key's trees from `key`, then `=>`, then
// the value's. A set's entries have no value trees.
struct PlainRow {
  uint32_t key;
  uint16_t key_trees;
  uint16_t value_trees;
};

// The records of the input, read without trusting them: any record the
// scanner does not expect, or that breaks the format, ends the scan.
class RecordScanner {
 public:
  explicit RecordScanner(std::span<const uint8_t> bytes)
      : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}

  bool done() const { return p_ == end_; }
  uint32_t trees() const { return trees_; }

  // A LITERAL or IDENT record's text, checked as the codec checks it.
  bool text(uint8_t tag, std::string_view& out) {
    if (end_ - p_ < 5 || *p_ != tag) return false;
    const uint32_t len = static_cast<uint32_t>(p_[1]) | static_cast<uint32_t>(p_[2]) << 8 |
                         static_cast<uint32_t>(p_[3]) << 16 | static_cast<uint32_t>(p_[4]) << 24;
    if (len == 0 || static_cast<size_t>(end_ - p_ - 5) < len) return false;
    std::string_view s(reinterpret_cast<const char*>(p_ + 5), len);
    if (!ascii(s) && !lexing::is_utf8(s)) return false;
    out = s;
    p_ += 5 + len;
    ++trees_;
    return true;
  }

  // A PUNCT record of `ch`, of any spacing or only `Joint`.
  bool punct(char ch, bool joint_only = false) {
    if (end_ - p_ < 3 || p_[0] != bridge::kPunct || p_[1] != static_cast<uint8_t>(ch) ||
        p_[2] > 1 || (joint_only && p_[2] != 0))
      return false;
    p_ += 3;
    ++trees_;
    return true;
  }

  static bool ascii(std::string_view s) {
    unsigned char any = 0;
    for (char c : s) any |= static_cast<unsigned char>(c);
    return any < 0x80;
  }

  bool at_punct(char ch) const {
    return end_ - p_ >= 3 && p_[0] == bridge::kPunct && p_[1] == static_cast<uint8_t>(ch);
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
  uint32_t trees_ = 0;
};

// The keys as the scan finds them: while every key is a plain string
// literal, views of the input between its quotes (no copy); from the first
// other key on, the classified values of all.
class PlainKeys {
 public:
  explicit PlainKeys(size_t most) : most_(most) { texts_.reserve(most); }

  bool all_texts() const { return !classified_; }
  std::span<const std::string_view> texts() const { return texts_; }
  std::span<const ParsedKey> values() const { return values_; }

  void add_text(std::string_view text) { texts_.push_back(text); }
  void add(ParsedKey key) {
    if (!classified_) {
      classified_ = true;
      values_.reserve(most_);
      for (std::string_view t : texts_) values_.push_back(ParsedKey{std::string(t)});
      texts_ = {};
    }
    values_.push_back(std::move(key));
  }

 private:
  size_t most_;
  bool classified_ = false;
  std::vector<std::string_view> texts_;
  std::vector<ParsedKey> values_;
};

// A key and its number of trees (0: not a plain key).
uint16_t scan_key(RecordScanner& r, PlainKeys& keys) {
  std::string_view text;
  bool negated = r.punct('-');
  if (r.text(bridge::kLiteral, text)) {
    if (!negated && keys.all_texts()) {
      if (std::optional<std::string_view> plain = plain_string_value(text)) {
        keys.add_text(*plain);
        return 1;
      }
    }
    std::optional<ParsedKey> key = literal_key(text, negated);
    if (!key) return 0;
    keys.add(std::move(*key));
    return negated ? 2 : 1;
  }
  if (negated || !r.text(bridge::kIdent, text) || (text != "true" && text != "false")) return 0;
  keys.add(ParsedKey{text == "true"});
  return 1;
}

// A value that the parser reads as one whole expression; its number of
// trees (0: not a plain value).
uint16_t scan_value(RecordScanner& r) {
  std::string_view text;
  if (r.punct('-')) return r.text(bridge::kLiteral, text) ? 2 : 0;
  if (r.text(bridge::kLiteral, text)) return 1;
  if (!r.text(bridge::kIdent, text)) return 0;
  if (text == "true" || text == "false") return 1;
  // A name, `self`, `Self`, `super` or `crate`, and more segments after
  // `::`; keywords that begin other expressions are not path starts.
  if (!detail::is_path_start(text)) return 0;
  uint32_t trees = 1;
  while (r.at_punct(':')) {
    if (!r.punct(':', true) || !r.punct(':') || !r.text(bridge::kIdent, text) ||
        !detail::is_path_start(text) || (trees += 3) > UINT16_MAX)
      return 0;
  }
  return static_cast<uint16_t>(trees);
}

// The entries as the emitter reads them: each key and value is a run of
// input trees, written as COPY records.
class PlainRows final : public EntryRows {
 public:
  // `values` is empty when every key is text.
  PlainRows(std::span<const PlainRow> rows, std::span<const ParsedKey> values, bool set)
      : rows_(rows), values_(values), set_(set) {}

  size_t size() const override { return rows_.size(); }
  KeyType key_type(size_t i) const override {
    return KeyType{values_.empty() ? ParsedKey::Kind::Str : values_[i].kind()};
  }
  void key(TokenSink& out, size_t i) const override {
    out.input_trees(rows_[i].key, rows_[i].key_trees);
  }
  void value(TokenSink& out, size_t i) const override {
    if (set_) {
      // The `()` of every set entry, at the call site.
      out.open(Delimiter::Parenthesis);
      out.close();
      return;
    }
    const PlainRow& r = rows_[i];
    out.input_trees(r.key + r.key_trees + 2, r.value_trees);
  }
  // The rows are read in slot order, which is random against theirs.
  void prefetch_slot(std::span<const size_t> slots, size_t s) const override {
    if (s + 16 < slots.size() && slots[s + 16] < rows_.size())
      __builtin_prefetch(&rows_[slots[s + 16]]);
  }

 private:
  std::span<const PlainRow> rows_;
  std::span<const ParsedKey> values_;
  bool set_;
};

// The table of the scanned entries, or nullopt when keys conflict.
template <class Key>
std::optional<bridge::EncodedBuffer> plain_table(const PlainRows& rows, std::span<const Key> keys,
                                                 Family family, bool set, uint32_t trees,
                                                 size_t input_size) {
  if (keys_conflict(keys)) return std::nullopt;
  // The expected size is a guess that costs nothing when too big: the pages
  // it does not reach are never touched.
  bridge::BufferSink out(trees, input_size + input_size / 4 + 256);
  emit_table(out, rows, keys, family, set);
  return out.take();
}

std::optional<bridge::EncodedBuffer> expand_plain(Mode mode, std::span<const uint8_t> input) {
  const auto m = static_cast<uint32_t>(mode);
  if (m > static_cast<uint32_t>(Mode::DeriveOrderedSet) || m % 4 >= 2) return std::nullopt;
  // Input tree numbers fit in 32 bits, each record taking 3 bytes or more.
  if (input.size() > UINT32_MAX) return std::nullopt;
  const bool set = m % 2 == 1;
  const auto family = m < 4 ? Family::SipHash : m < 8 ? Family::Fast : Family::Ordered;

  // A set's entry takes about 9 bytes or more (`"",`), a map's 21; the room
  // reserved beyond what the entries need is never touched.
  const size_t most = input.size() / (set ? 9 : 21) + 1;
  std::vector<PlainRow> rows;
  rows.reserve(most);
  PlainKeys keys(most);
  RecordScanner r(input);
  while (!r.done()) {
    const uint32_t first = r.trees();
    const uint16_t key_trees = scan_key(r, keys);
    if (!key_trees) return std::nullopt;
    uint16_t value_trees = 0;
    if (!set) {
      if (!r.punct('=', true) || !r.punct('>')) return std::nullopt;
      value_trees = scan_value(r);
      if (!value_trees) return std::nullopt;
    }
    rows.push_back(PlainRow{first, key_trees, value_trees});
    if (!r.done() && !r.punct(',')) return std::nullopt;
  }
  const PlainRows entries(rows, keys.values(), set);
  if (keys.all_texts())
    return plain_table(entries, keys.texts(), family, set, r.trees(), input.size());
  return plain_table(entries, keys.values(), family, set, r.trees(), input.size());
}

}  // namespace

std::optional<bridge::EncodedBuffer> expand_plain_body(Mode mode, std::span<const uint8_t> input) {
  try {
    return expand_plain(mode, input);
  } catch (const Panic&) {
    // An integer key too large for its type, or no table found: the general
    // path meets the same and reports it as it always has.
    return std::nullopt;
  }
}

}  // namespace zuk
