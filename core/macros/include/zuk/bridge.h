/* C ABI between the proc-macro shim and the C++ core.
 *
 * Token buffers are flat pre-order records; all integers are little-endian.
 *
 * Input (shim -> core). Trees are numbered 0, 1, 2, ... in the order their
 * records start; the span handle of input tree k is k + 1 (0 is the call site).
 *   0x00 GROUP   u8 delimiter (0 paren, 1 brace, 2 bracket, 3 none)
 *                ... child records ... 0x04 END
 *   0x01 IDENT   u32 len, len bytes of UTF-8 (raw identifiers start "r#")
 *   0x02 PUNCT   u8 char (ASCII), u8 spacing (0 joint, 1 alone)
 *   0x03 LITERAL u32 len, len bytes: the literal as the compiler prints it
 *   0x04 END     closes the innermost open GROUP
 *
 * Output (core -> shim): the same records, each carrying a u32 span handle
 * right after its fixed fields, plus COPY and two integer literal forms:
 *   0x00 GROUP   u8 delimiter, u32 span ... 0x04 END
 *   0x01 IDENT   u32 span, u32 len, bytes
 *   0x02 PUNCT   u8 char, u8 spacing, u32 span
 *   0x03 LITERAL u32 span, u32 len, bytes
 *   0x05 COPY    u32 k: input tree k, unchanged, with everything inside it
 *   0x06 U32     u32 span, u32 value: the literal `{value}u32`
 *   0x07 U64     u32 span, u64 value: the literal `{value}u64`
 * U32 and U64 stand for LITERAL records of exactly that text (decimal, no
 * leading zeros or separators); the shim builds them without a literal parse.
 */
#ifndef ZUK_BRIDGE_H
#define ZUK_BRIDGE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  ZUK_MODE_MAP = 0,
  ZUK_MODE_SET = 1,
  ZUK_MODE_DERIVE_MAP = 2,
  ZUK_MODE_DERIVE_SET = 3,
  ZUK_MODE_FAST_MAP = 4,
  ZUK_MODE_FAST_SET = 5,
  ZUK_MODE_DERIVE_FAST_MAP = 6,
  ZUK_MODE_DERIVE_FAST_SET = 7,
  ZUK_MODE_ORDERED_MAP = 8,
  ZUK_MODE_ORDERED_SET = 9,
  ZUK_MODE_DERIVE_ORDERED_MAP = 10,
  ZUK_MODE_DERIVE_ORDERED_SET = 11,
};

enum {
  ZUK_OK = 0,    /* *output holds an output token buffer */
  ZUK_PANIC = 1, /* *output holds the panic message as UTF-8 */
};

/* Expands one invocation. Never throws, never aborts. The output buffer is
 * allocated by the core and must be released with zuk_free. */
int32_t zuk_expand(uint32_t mode, const uint8_t* input, size_t input_len, uint8_t** output,
                   size_t* output_len);

/* Releases a buffer returned by any function here. */
void zuk_free(uint8_t* output, size_t output_len);

/* Code generation (the zuk_codegen crate): a table written as Rust source.
 * A generator checks each entry as it is given; zuk_codegen_build runs the
 * whole-table checks and the search and writes the table expression. Texts
 * are UTF-8 Rust source: key literals, value expressions, the key and value
 * types. Faults come back as ZUK_ERRORS: *output holds messages, each a u32
 * length and that many bytes of UTF-8. A panic (ZUK_PANIC) leaves a message
 * in *output, or NULL when memory ran out. */
typedef struct zuk_codegen zuk_codegen;

enum { ZUK_ERRORS = 2 };

enum { ZUK_TABLE_MAP = 0, ZUK_TABLE_SET = 1 };

/* zuk::Map / zuk::Set, zuk::FastMap / zuk::FastSet, zuk::OrderedMap /
 * zuk::OrderedSet. A family may carry ZUK_CODEGEN_IGNORE_ASCII_CASE (OR-ed
 * in): keys found in any ASCII case, for the fast and ordered families. */
enum { ZUK_FAMILY_SIP = 0, ZUK_FAMILY_FAST = 1, ZUK_FAMILY_ORDERED = 2 };
enum { ZUK_CODEGEN_IGNORE_ASCII_CASE = 1 << 16 };

/* How zuk_codegen_entry's key is given: a Rust literal, or a value of one
 * key type in its hash encoding (UTF-8 text; bytes; a char as u32; integers
 * little-endian in their width; bool as one byte, 0 or 1), which the core
 * writes as a literal of the table's key type. */
enum {
  ZUK_KEY_LITERAL = 0,
  ZUK_KEY_STR = 1,
  ZUK_KEY_BYTES = 2,
  ZUK_KEY_CHAR = 3,
  ZUK_KEY_I8 = 4,
  ZUK_KEY_I16 = 5,
  ZUK_KEY_I32 = 6,
  ZUK_KEY_I64 = 7,
  ZUK_KEY_I128 = 8,
  ZUK_KEY_U8 = 9,
  ZUK_KEY_U16 = 10,
  ZUK_KEY_U32 = 11,
  ZUK_KEY_U64 = 12,
  ZUK_KEY_U128 = 13,
  ZUK_KEY_BOOL = 14,
};

/* NULL when memory runs out or the table or family is unknown. A fault of
 * the key or value type fails every entry and the build. */
zuk_codegen* zuk_codegen_new(uint32_t table, uint32_t family, const uint8_t* key_type,
                             size_t key_type_len, const uint8_t* value_type, size_t value_type_len);

/* ZUK_OK (*output NULL): the entry is kept. ZUK_ERRORS: its faults, and it
 * is not kept. A set ignores the value. */
int32_t zuk_codegen_entry(zuk_codegen* gen, uint32_t key_form, const uint8_t* key, size_t key_len,
                          const uint8_t* value, size_t value_len, uint8_t** output,
                          size_t* output_len);

/* Takes the table expression piece by piece, so that it is never held twice. */
typedef void (*zuk_codegen_sink)(void* context, const uint8_t* text, size_t len);

/* ZUK_OK (*output NULL): the table expression went to `sink`. ZUK_ERRORS:
 * every fault of the table, those of the entries included, in entry order;
 * nothing went to the sink. */
int32_t zuk_codegen_build(const zuk_codegen* gen, zuk_codegen_sink sink, void* context,
                          uint8_t** output, size_t* output_len);

void zuk_codegen_free(zuk_codegen* gen);

#ifdef __cplusplus
}
#endif

#endif
