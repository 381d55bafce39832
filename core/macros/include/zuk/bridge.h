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
};

enum {
  ZUK_OK = 0,    /* *output holds an output token buffer */
  ZUK_PANIC = 1, /* *output holds the panic message as UTF-8 */
};

/* Expands one invocation. Never throws, never aborts. The output buffer is
 * allocated by the core and must be released with zuk_free. */
int32_t zuk_expand(uint32_t mode, const uint8_t* input, size_t input_len, uint8_t** output,
                   size_t* output_len);

void zuk_free(uint8_t* output, size_t output_len);

#ifdef __cplusplus
}
#endif

#endif
