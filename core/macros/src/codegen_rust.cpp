// The code generators' Rust writer: key literals that denote exactly the
// key's bytes, and the table expression as a block of typed statics, laid
// out as rustfmt would lay it out.
#include "codegen_rust.hpp"

#include <charconv>
#include <optional>

#include "lexing.hpp"
#include "zuk/panic.hpp"

namespace zuk::codegen::gen {

// ------------------------------------------------------------ literals --

bool is_bidi_control(char32_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void append_unicode_escape(std::string& out, char32_t c) {
  char buf[16];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<uint32_t>(c), 16);
  out += "\\u{";
  out.append(buf, end);
  out += '}';
}

// A literal the compiler takes as written: control characters escaped, and
// also the code points that change text direction, which rustc refuses to
// see unescaped in a literal.
std::string str_literal(std::string_view s) {
  std::string quoted = quote_string(s);
  if (quoted.find('\xE2') == std::string::npos) return quoted;
  std::string out;
  out.reserve(quoted.size() + 8);
  for (size_t i = 0; i < quoted.size();) {
    lexing::Utf8Char u = lexing::decode_utf8(quoted, i);
    if (is_bidi_control(u.ch)) {
      append_unicode_escape(out, u.ch);
    } else {
      out.append(quoted, i, u.len);
    }
    i += u.len;
  }
  return out;
}

std::string char_literal(char32_t c) {
  std::string out = "'";
  switch (c) {
    case '\'': out += "\\'"; break;
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    case '\0': out += "\\0"; break;
    default:
      if (c < 0x20 || c == 0x7F || is_bidi_control(c)) {
        append_unicode_escape(out, c);
      } else {
        lexing::append_utf8(out, c);
      }
  }
  out += '\'';
  return out;
}

std::string decimal(u128 v) {
  char buf[40];
  char* p = buf + sizeof buf;
  do {
    *--p = static_cast<char>('0' + static_cast<int>(v % 10));
    v /= 10;
  } while (v != 0);
  return std::string(p, buf + sizeof buf);
}

// The key's literal for a table of `type`.
std::string literal_of(const ParsedKey& key, const KeyType& type) {
  return key.visit([&](const auto& v) -> std::string {
    using T = std::decay_t<decltype(v)>;
    if constexpr (std::is_same_v<T, std::string>) {
      return str_literal(v);
    } else if constexpr (std::is_same_v<T, std::span<const uint8_t>>) {
      if (type.bytes != BytesForm::Array) return quote_byte_string(v);
      std::string out = "[";
      for (size_t i = 0; i < v.size(); ++i) {
        if (i) out += ", ";
        out += std::to_string(v[i]);
      }
      return out + "]";
    } else if constexpr (std::is_same_v<T, char32_t>) {
      return char_literal(v);
    } else if constexpr (std::is_same_v<T, bool>) {
      return v ? "true" : "false";
    } else {
      const char* suffix = kTypeNames[static_cast<size_t>(key.kind())];
      using U = std::make_unsigned_t<T>;
      auto bits = static_cast<U>(v);
      if constexpr (std::is_signed_v<T>) {
        // The most negative value reads back as itself: 128i8 is -128.
        if (v < 0) return "-" + decimal(static_cast<U>(U{0} - bits)) + suffix;
      }
      return decimal(bits) + suffix;
    }
  });
}

// ----------------------------------------------------------- emission --

Names names(Family family) {
  switch (family) {
    case Family::Sip: return {"zuk::Map", "zuk::Set", "zuk::Slice"};
    case Family::Fast: return {"zuk::FastMap", "zuk::FastSet", "zuk::Slice"};
    case Family::Ordered: return {"zuk::OrderedMap", "zuk::OrderedSet", "zuk::Slice"};
  }
  throw Panic{"internal error: unknown table family"};
}

// rustfmt's limits: a line of 100 columns, an array of at most 60 columns of
// items on one line, a tuple of at most 60 columns of fields.
constexpr size_t kMaxWidth = 100;
constexpr size_t kArrayWidth = 60;
constexpr size_t kTupleWidth = 60;

void append_u32(std::string& out, uint32_t v) {
  char buf[16];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, end);
  out += "u32";
}

size_t digits(uint32_t v) {
  size_t n = 1;
  while (v >= 10) v /= 10, ++n;
  return n;
}

// `    static NAME: [(ELEMENT); COUNT] = [ITEMS];` laid out as rustfmt does:
// when the items are few and short enough, on the same line, or else on the
// next; otherwise one per line. `item(i)` appends item i; `item_width(i)`
// gives its columns, or nullopt when it spans lines.
template <class Item, class ItemWidth>
void static_array(Output& output, const char* name, std::string_view element, size_t count,
                  Item item, ItemWidth item_width) {
  std::string& out = output.text;
  size_t head = out.size();
  // A tuple element is parenthesised; a lone type is not.
  const bool tuple = element.find(',') != std::string_view::npos;
  out += "    static ";
  out += name;
  out += tuple ? ": [(" : ": [";
  out += element;
  out += tuple ? "); " : "; ";
  out += std::to_string(count);
  out += "] =";
  size_t prefix = width(std::string_view(out).substr(head)) + 2;  // and ` [`
  // `[ITEMS];` on the line of the name, or on one line of its own.
  bool one_line = count == 0, next_line = false;
  if (count > 0 && count <= kArrayWidth / 6) {
    size_t items = 2 * (count - 1);
    bool ok = true;
    for (size_t i = 0; i < count && ok; ++i) {
      std::optional<size_t> w = item_width(i);
      ok = w.has_value();
      if (ok) items += *w;
    }
    // A single item is not held to the array's width.
    ok = ok && (count == 1 || items <= kArrayWidth);
    one_line = ok && prefix + items + 2 <= kMaxWidth;
    next_line = ok && !one_line && 8 + 1 + items + 2 <= kMaxWidth;
  }
  if (one_line || next_line) {
    out += next_line ? "\n        [" : " [";
    for (size_t i = 0; i < count; ++i) {
      if (i) out += ", ";
      item(i);
    }
    out += "];\n";
    return;
  }
  out += " [\n";
  for (size_t i = 0; i < count; ++i) {
    out += "        ";
    item(i);
    out += ",\n";
    output.pass();
  }
  out += "    ];\n";
}

// The table expression: a block that holds the displacements and the
// entries in statics of their own, typed in full, and the table over them.
// rustc builds a table in this form faster than one whose arrays are
// temporaries in the constructor, typed through the slices; the names are
// the core's own, so that no value expression means another item by them.
void write_table(Output& output, const Names& n, Table table, std::string_view element,
                 const HashState& state, std::span<const Texts> texts) {
  std::string& out = output.text;
  out += "{\n";
  const auto& disps = state.disps;
  static_array(
      output, "ZUK_DISPS", "u32, u32", disps.size(),
      [&](size_t i) {
        out += '(';
        append_u32(out, disps[i].first);
        out += ", ";
        append_u32(out, disps[i].second);
        out += ')';
      },
      [&](size_t i) -> std::optional<size_t> {
        return digits(disps[i].first) + digits(disps[i].second) + 10;
      });
  const auto& slots = state.slots;
  for (size_t index : slots) {
    if (index >= texts.size()) throw Panic{"internal error: slot index out of range"};
  }
  auto long_tuple = [&](const Texts& t) {
    return width(t.key) + width(t.value) + 2 > kTupleWidth &&
           t.key.find('\n') == std::string_view::npos &&
           t.value.find('\n') == std::string_view::npos;
  };
  if (slots.size() == 1 && long_tuple(texts[slots[0]])) {
    // rustfmt lets a lone long tuple overflow the brackets.
    const Texts& t = texts[slots[0]];
    out += "    static ZUK_ENTRIES: [(";
    out += element;
    out += "); 1] = [(\n        ";
    out += t.key;
    out += ",\n        ";
    out += t.value;
    out += ",\n    )];\n";
  } else {
    static_array(
        output, "ZUK_ENTRIES", element, slots.size(),
        [&](size_t s) {
          // Slot order is a random walk over the entries and their texts:
          // fetch them well ahead, or every entry waits for memory twice.
          if (s + 16 < slots.size()) __builtin_prefetch(&texts[slots[s + 16]]);
          if (s + 8 < slots.size()) {
            const Texts& ahead = texts[slots[s + 8]];
            __builtin_prefetch(ahead.key.data());
            __builtin_prefetch(ahead.value.data());
          }
          const Texts& t = texts[slots[s]];
          if (long_tuple(t)) {
            // One field a line, as rustfmt breaks a long tuple.
            out += "(\n            ";
            out += t.key;
            out += ",\n            ";
            out += t.value;
            out += ",\n        )";
            return;
          }
          out += '(';
          out += t.key;
          out += ", ";
          out += t.value;
          out += ')';
        },
        [&](size_t s) -> std::optional<size_t> {
          const Texts& t = texts[slots[s]];
          if (t.key.find('\n') != std::string_view::npos ||
              t.value.find('\n') != std::string_view::npos)
            return std::nullopt;
          return width(t.key) + width(t.value) + 4;
        });
  }
  std::string indent = "    ";
  if (table == Table::Set) {
    out += "    ";
    out += n.set;
    out += " {\n        map: ";
    indent = "        ";
  } else {
    out += "    ";
  }
  out += n.map;
  out += " {\n";
  out += indent + "    key: " + std::to_string(state.key) + "u64,\n";
  out += indent + "    disps: " + n.slice + "::Static(&ZUK_DISPS),\n";
  out += indent + "    entries: " + n.slice + "::Static(&ZUK_ENTRIES),\n";
  out += indent + "}";
  if (table == Table::Set) out += ",\n    }";
  out += "\n}";
}

// `    static NAME: [TYPE; COUNT] = [ITEMS];` for literal items, as rustfmt
// lays out an array of short literals: all on one line when they fit,
// otherwise as many a line as fit when every item is at most 10 columns,
// else one a line.
template <class Item>
void literal_array(Output& output, const char* name, const char* type, size_t count, Item item) {
  constexpr size_t kShortItem = 10;
  std::string& out = output.text;
  std::vector<std::string> items;
  size_t widest = 0, total = 0;
  for (size_t i = 0; i < count; ++i) {
    items.push_back(item(i));
    widest = std::max(widest, items.back().size());
    total += items.back().size() + (i ? 2 : 0);
  }
  std::string head =
      std::string("    static ") + name + ": [" + type + "; " + std::to_string(count) + "] =";
  out += head;
  if (count == 0 || (total <= kArrayWidth && head.size() + 2 + total + 2 <= kMaxWidth &&
                     (count == 1 || count <= kArrayWidth / 6 || widest <= kShortItem))) {
    out += " [";
    for (size_t i = 0; i < count; ++i) {
      if (i) out += ", ";
      out += items[i];
    }
    out += "];\n";
    return;
  }
  out += " [\n";
  if (widest <= kShortItem) {
    size_t column = 0;
    for (size_t i = 0; i < count; ++i) {
      const size_t w = items[i].size() + 1;  // and its comma
      // rustfmt leaves the last column of such a line free.
      if (column > 0 && column + 1 + w >= kMaxWidth) {
        out += "\n";
        column = 0;
        output.pass();
      }
      out += column == 0 ? "        " : " ";
      column += column == 0 ? 8 : 1;
      out += items[i];
      out += ',';
      column += w;
    }
    out += "\n";
  } else {
    for (size_t i = 0; i < count; ++i) {
      out += "        " + items[i] + ",\n";
      output.pass();
    }
  }
  out += "    ];\n";
}

// The fast family's table expression, in the form of write_table: statics
// for the pilots, tags, (ordered) the source order and positions or the
// slots' entry indices, and the entries (in slot order, or in source order
// for a large ordered table), then the table, as the macros lay it out.
// Keys that ignore ASCII case go in `zuk::IgnoreAsciiCase(..)`.
void write_fast_table(Output& output, const Names& n, Table table, std::string_view element,
                      const FastState& state, std::span<const Texts> texts, bool ordered,
                      bool fold) {
  std::string& out = output.text;
  for (size_t index : state.slots) {
    if (index >= texts.size()) throw Panic{"internal error: slot index out of range"};
  }
  out += "{\n";
  literal_array(output, "ZUK_PILOTS", "u64", state.pilots.size(),
                [&](size_t i) { return std::to_string(state.pilots[i]) + "u64"; });
  literal_array(output, "ZUK_TAGS", "u8", state.tags.size(),
                [&](size_t i) { return std::to_string(state.tags[i]) + "u8"; });
  const bool narrow = texts.size() <= kOrderedNarrowEntries;
  if (ordered && narrow) {
    const std::vector<size_t> order = slots_by_entry(state.slots);
    literal_array(output, "ZUK_ORDER", "u16", order.size(),
                  [&](size_t i) { return std::to_string(order[i]) + "u16"; });
    literal_array(output, "ZUK_POSITIONS", "u16", state.slots.size(),
                  [&](size_t i) { return std::to_string(state.slots[i]) + "u16"; });
  } else if (ordered) {
    literal_array(output, "ZUK_INDICES", "u32", state.slots.size(),
                  [&](size_t i) { return std::to_string(state.slots[i]) + "u32"; });
  }
  const size_t count = texts.size();
  const bool in_source_order = ordered && !narrow;
  auto entry = [&](size_t i) -> const Texts& {
    return texts[in_source_order ? i : state.slots[i]];
  };
  auto key = [&](const Texts& t) {
    return fold ? "zuk::IgnoreAsciiCase(" + std::string(t.key) + ")" : std::string(t.key);
  };
  auto long_tuple = [&](const std::string& k, std::string_view value) {
    return width(k) + width(value) + 2 > kTupleWidth && k.find('\n') == std::string::npos &&
           value.find('\n') == std::string_view::npos;
  };
  if (count == 1 && long_tuple(key(texts[0]), texts[0].value)) {
    // rustfmt lets a lone long tuple overflow the brackets.
    out += "    static ZUK_ENTRIES: [(";
    out += element;
    out += "); 1] = [(\n        " + key(texts[0]) + ",\n        ";
    out += texts[0].value;
    out += ",\n    )];\n";
  } else {
    static_array(
        output, "ZUK_ENTRIES", element, count,
        [&](size_t i) {
          const Texts& t = entry(i);
          std::string k = key(t);
          if (long_tuple(k, t.value)) {
            out += "(\n            " + k + ",\n            ";
            out += t.value;
            out += ",\n        )";
            return;
          }
          out += '(' + k + ", ";
          out += t.value;
          out += ')';
        },
        [&](size_t i) -> std::optional<size_t> {
          const Texts& t = entry(i);
          std::string k = key(t);
          if (k.find('\n') != std::string::npos || t.value.find('\n') != std::string_view::npos ||
              width(k) + width(t.value) + 2 > kTupleWidth)
            return std::nullopt;
          return width(k) + width(t.value) + 4;
        });
  }
  std::string indent = "    ";
  out += "    ";
  if (table == Table::Set) {
    out += n.set;
    out += " {\n        map: ";
    indent = "        ";
  }
  out += n.map;
  out += " {\n";
  out += indent + "    seed: " + std::to_string(state.seed) + "u64,\n";
  out += indent + "    pilots: " + n.slice + "::Static(&ZUK_PILOTS),\n";
  out += indent + "    tags: " + n.slice + "::Static(&ZUK_TAGS),\n";
  if (ordered && narrow) {
    out += indent + "    order: " + n.slice + "::Static(&ZUK_ORDER),\n";
    out += indent + "    positions: " + n.slice + "::Static(&ZUK_POSITIONS),\n";
    out += indent + "    indices: " + n.slice + "::Static(&[]),\n";
  } else if (ordered) {
    out += indent + "    order: " + n.slice + "::Static(&[]),\n";
    out += indent + "    positions: " + n.slice + "::Static(&[]),\n";
    out += indent + "    indices: " + n.slice + "::Static(&ZUK_INDICES),\n";
  }
  out += indent + "    entries: " + n.slice + "::Static(&ZUK_ENTRIES),\n";
  out += indent + "}";
  if (table == Table::Set) out += ",\n    }";
  out += "\n}";
}

}  // namespace zuk::codegen::gen
