// zuk-gen: writes a zuk::Map or zuk::Set table (or a table of the fast or
// ordered family) as Rust source, or a table of the C++ runtime as a header,
// from a file of keys and values, with the
// same core, checks and layout as the macros.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zuk/codegen.hpp"
#include "zuk/lexer.hpp"

namespace {

// main prints this text on standard output when asked for help. Nothing ties it to parse_args, so
// a new or renamed option has to be entered in both places.
constexpr const char* kHelp =
    R"(usage: zuk-gen map|set --key-type TYPE [--value-type TYPE] [--name NAME]
               [--family sip|fast|ordered] [--ignore-ascii-case]
               [INPUT|-] [-o FILE]
       zuk-gen map|set --lang c++ --key-type TYPE [--value-type TYPE] --name NAME
               [--namespace NS] [--family sip|fast|ordered] [--ignore-ascii-case]
               [INPUT|-] [-o FILE]

Writes the Rust source of a Zuk table (zuk::Map, zuk::FastMap,
zuk::OrderedMap or their sets) whose keys (and values) are read from INPUT,
with the hash key, displacements or pilots and slot order that the matching
macro would give the same keys, and the element types written out. With
--lang c++, a C++ header that defines the table as an inline constexpr
zuk::map, zuk::set (SipHash), zuk::fast_map, zuk::fast_set
(the fast family), zuk::ordered_map or zuk::ordered_set (the ordered family)
for the header-only runtime <zuk/table.hpp>, with the layout of the Rust
output of the same family and keys.

Input, UTF-8, one entry per line:
  map    a key literal, a tab, a value expression:   "amp"<TAB>'&'
  set    a key literal:                              'x'
The key is read first and the line split at the tab after it, so a tab
inside a string key is part of the key. Blank lines and lines starting with
// are skipped; CRLF line ends are fine. Keys are the literals zuk_map!
takes ("text", b"bytes", [1, 2], 'c', 5u32, -5i8, true); all of one key
type. A value is one Rust expression, valid in a static; for C++, a C++
expression, copied as written (the C++ compiler checks it).

Options (each as --OPTION VALUE or --OPTION=VALUE)
  --key-type TYPE     &'static str, &'static [u8], &'static [u8; N], [u8; N]
                      (&str and the like without 'static too), char, bool,
                      or an integer type i8 ... i128, u8 ... u128
  --value-type TYPE   the values' type (maps only, required there)
  --name NAME         write an item: pub static NAME: zuk::Map<K, V> = ...;
                      (without it, the bare expression)
  --family FAMILY     sip (the default): zuk::Map / zuk::Set, as zuk_map!;
                      fast: zuk::FastMap / zuk::FastSet, as zuk_fast_map!;
                      ordered: zuk::OrderedMap / zuk::OrderedSet, as
                      zuk_ordered_map!, iterated in input order
  --ignore-ascii-case keys found in any ASCII case (fast and ordered, text
                      and byte keys), as #![ignore_ascii_case]: the key
                      type is zuk::IgnoreAsciiCase<K>; in C++ the table's
                      last parameter is zuk::ignore_ascii_case
  --lang rust|c++     the language to write (rust without it)
  C++ only:
  --key-type TYPE     std::string_view (text and byte strings), char32_t, bool,
                      std::int8_t ... std::int64_t, std::uint8_t ...
                      std::uint64_t, zuk::int128 (__int128), zuk::uint128
                      (unsigned __int128), std::array<std::uint8_t, N>
                      (the integer types also without std::)
  --value-type TYPE   a C++ type, copied as written
  --name NAME         the table's name (required)
  --namespace NS      the namespace to define it in, such as app::tables
  --family FAMILY     sip (zuk::map, zuk::set), fast (zuk::fast_map,
                      zuk::fast_set) or ordered (zuk::ordered_map,
                      zuk::ordered_set); sip without it
  -o FILE, --output FILE
                      write to FILE (replaced only when all went well);
                      standard output without it
  --verbose           the time each step took, on standard error
  INPUT               the input file; "-" or none reads standard input

Exit status
  0    the table was written
  1    the input has faults, every one reported on its own line:
         FILE:L1.C1-L2.C2: error: MESSAGE
       (lines from 1, columns from 1 in characters, the end column just past
       the last character; FILE:L.C for a fault at one point)
  2    bad usage, a bad type, or a file that cannot be read or written
  101  an internal error:   FILE: panic: MESSAGE
On a terminal, large inputs show their progress on standard error.
)";

// Prints the reason on standard error and returns exit status 2, so a caller can return the result
// directly or store it as the status. run also uses it for files that cannot be read or written.
int usage_error(const std::string& why) {
  std::fprintf(stderr, "zuk-gen: %s\n(try zuk-gen --help)\n", why.c_str());
  return 2;
}

// The command line as parse_args leaves it. The optionals tell an option that was not given from
// one given an empty value: "--name=" stores an empty string in name, while leaving the option out
// stores nothing.
struct Args {
  zuk::codegen::Table table = zuk::codegen::Table::Map;
  zuk::codegen::Lang lang = zuk::codegen::Lang::Rust;
  zuk::codegen::Family family = zuk::codegen::Family::Sip;
  std::optional<std::string> key_type, value_type, name, output, lang_name, name_space, family_name;
  std::string input = "-";
  bool verbose = false;
  bool ignore_ascii_case = false;
};

// The --family value; nullopt for an unknown one.
std::optional<zuk::codegen::Family> family_named(const std::optional<std::string>& name) {
  using zuk::codegen::Family;
  // No --family option at all counts as sip, so a nullopt result means that a name was given and
  // did not match. parse_args relies on this when it dereferences family_name for its error
  // message.
  if (!name || *name == "sip") return Family::Sip;
  if (*name == "fast") return Family::Fast;
  if (*name == "ordered") return Family::Ordered;
  return std::nullopt;
}

// nullopt after printing a usage error.
std::optional<Args> parse_args(int argc, char** argv, int& status) {
  // argv[1] has to exist, which main checks first. status is written on failure alone; on success
  // the caller's value stays as it was.
  Args a;
  std::string mode = argv[1];
  if (mode == "set") {
    a.table = zuk::codegen::Table::Set;
  } else if (mode != "map") {
    status = usage_error("unknown table '" + mode + "' (map or set)");
    return std::nullopt;
  }
  bool have_input = false;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    std::optional<std::string>* slot = nullptr;
    // The option's name is the part before the first '='. Without one, find returns npos and
    // substr keeps the whole argument, so flag and arg then have the same length.
    std::string flag = arg.substr(0, arg.find('='));
    if (flag == "--key-type") slot = &a.key_type;
    if (flag == "--value-type") slot = &a.value_type;
    if (flag == "--name") slot = &a.name;
    if (flag == "-o" || flag == "--output") slot = &a.output;
    if (flag == "--lang") slot = &a.lang_name;
    if (flag == "--namespace") slot = &a.name_space;
    if (flag == "--family") slot = &a.family_name;
    // The two switches are compared with the whole argument, not with flag, so "--verbose=1" does
    // not match here and ends up as an unknown option.
    if (arg == "--verbose" || arg == "--ignore-ascii-case") {
      (arg == "--verbose" ? a.verbose : a.ignore_ascii_case) = true;
    } else if (slot) {
      // A longer arg means that an '=' was found, and the value is everything after it:
      // "--name=A=B" gives "A=B". Otherwise the next argument is taken as it stands, even if it
      // starts with '-', and ++i keeps the loop from reading it again. A repeated option
      // overwrites the earlier value.
      if (arg.size() > flag.size()) {
        *slot = arg.substr(flag.size() + 1);
      } else if (i + 1 < argc) {
        *slot = argv[++i];
      } else {
        status = usage_error(flag + " needs a value");
        return std::nullopt;
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      // The size test above lets a lone "-" through to the input branch, where it stands for
      // standard input.
      status = usage_error("unknown option '" + arg + "'");
      return std::nullopt;
    } else if (have_input) {
      status = usage_error("more than one input file");
      return std::nullopt;
    } else {
      a.input = arg;
      have_input = true;
    }
  }
  if (!a.key_type) {
    status = usage_error("--key-type is required");
    return std::nullopt;
  }
  // A missing --lang and "rust" both keep the default set in Args; "c++" and "cpp" mean the same.
  if (a.lang_name && *a.lang_name != "rust") {
    if (*a.lang_name != "c++" && *a.lang_name != "cpp") {
      status = usage_error("unknown language '" + *a.lang_name + "' (rust or c++)");
      return std::nullopt;
    }
    a.lang = zuk::codegen::Lang::Cpp;
  }
  if (std::optional<zuk::codegen::Family> family = family_named(a.family_name)) {
    a.family = *family;
  } else {
    status = usage_error("unknown --family '" + *a.family_name + "' (sip, fast or ordered)");
    return std::nullopt;
  }
  if (a.lang == zuk::codegen::Lang::Rust && a.name_space) {
    status = usage_error("--namespace needs --lang c++");
    return std::nullopt;
  }
  if (a.table == zuk::codegen::Table::Map && !a.value_type) {
    status = usage_error("--value-type is required for a map");
    return std::nullopt;
  }
  if (a.table == zuk::codegen::Table::Set && a.value_type) {
    status = usage_error("a set has no --value-type");
    return std::nullopt;
  }
  // The checks on the name depend on the language, so they come after --lang has been settled. In
  // C++ the table is always a named definition; in Rust the name may be missing, which gives a
  // bare expression.
  if (a.lang == zuk::codegen::Lang::Cpp) {
    if (!a.name) {
      status = usage_error("--name is required with --lang c++");
      return std::nullopt;
    }
    if (!zuk::codegen::is_cpp_identifier(*a.name)) {
      status = usage_error("--name '" + *a.name + "' is not a C++ identifier");
      return std::nullopt;
    }
    if (a.name_space && !zuk::codegen::is_cpp_namespace(*a.name_space)) {
      status = usage_error("--namespace '" + *a.name_space + "' is not a C++ namespace name");
      return std::nullopt;
    }
  } else if (a.name) {
    // Keywords (as of edition 2024), which a raw identifier may spell.
    static constexpr std::string_view kKeywords[] = {
        "as",     "async",   "await",   "break",  "const", "continue", "crate",  "dyn",
        "else",   "enum",    "extern",  "false",  "fn",    "for",      "gen",    "if",
        "impl",   "in",      "let",     "loop",   "match", "mod",      "move",   "mut",
        "pub",    "ref",     "return",  "self",   "Self",  "static",   "struct", "super",
        "trait",  "true",    "type",    "unsafe", "use",   "where",    "while",  "abstract",
        "become", "box",     "do",      "final",  "macro", "override", "priv",   "try",
        "typeof", "unsized", "virtual", "yield",  "_"};
    // The name is pasted unquoted into the generated source, so it has to lex as exactly one
    // identifier token. Something like "A B" gives two tokens and is refused, as is a name that
    // does not lex at all.
    auto lexed = zuk::lex(*a.name);
    auto* l = std::get_if<zuk::Lexed>(&lexed);
    if (!l || l->stream.size() != 1 || !l->stream[0].ident() ||
        std::find(std::begin(kKeywords), std::end(kKeywords), l->stream[0].ident()->text) !=
            std::end(kKeywords)) {
      status = usage_error("--name '" + *a.name + "' is not an identifier");
      return std::nullopt;
    }
  }
  return a;
}

// One line on standard error, rewritten in place; only on a terminal.
class ProgressLine {
 public:
  explicit ProgressLine(bool on) : on_(on) {}
  // Erases the line on each way out of run, including an exception: unwinding destroys this object
  // before the handler in main prints its message.
  ~ProgressLine() { clear(); }
  void show(const std::string& text) {
    if (!on_) return;
    // The carriage return goes back to the first column and ESC [K erases to the end of the line,
    // so a shorter text leaves no remains of a longer one. No newline is written, hence the
    // explicit flush.
    std::fprintf(stderr, "\r\033[Kzuk-gen: %s", text.c_str());
    std::fflush(stderr);
    shown_ = true;
  }
  void clear() {
    // Depends on shown_, which show sets only when on_ is true, so no escape codes reach a
    // standard error that is not a terminal. Calling it twice does no harm.
    if (shown_) std::fputs("\r\033[K", stderr);
    shown_ = false;
  }

 private:
  bool on_;
  bool shown_ = false;
};

// With --verbose: each step and the milliseconds it took.
class Steps {
 public:
  explicit Steps(bool on) : on_(on), start_(Clock::now()) {}
  // Starting a step ends the one before it, so run needs an explicit end() for the last step only.
  // The first call finds an empty name and prints nothing.
  void start(std::string name) {
    end();
    name_ = std::move(name);
  }
  void end() {
    auto now = Clock::now();
    if (on_ && !name_.empty()) {
      std::fprintf(stderr, "zuk-gen: %-32s %8.1f ms\n", name_.c_str(),
                   std::chrono::duration<double, std::milli>(now - start_).count());
    }
    name_.clear();
    // The next step is timed from the moment this one ended, before the line above was printed.
    start_ = now;
  }

 private:
  using Clock = std::chrono::steady_clock;
  bool on_;
  Clock::time_point start_;
  std::string name_;
};

// File positions of diagnostics, from views into the input.
class Positions {
 public:
  explicit Positions(std::string_view input) : input_(input) {
    starts_.push_back(0);
    for (size_t i = 0; i < input.size(); ++i) {
      if (input[i] == '\n') starts_.push_back(i + 1);
    }
  }
  // Tells by address whether the text lies in the input buffer; equal characters stored elsewhere
  // do not count. The end itself is included, so an empty view just past the last byte still has a
  // position.
  bool contains(std::string_view text) const {
    return text.data() >= input_.data() && text.data() <= input_.data() + input_.size();
  }
  // The file position of `rel`, a position within `text`.
  zuk::LineCol at(std::string_view text, zuk::LineCol rel) const {
    // Meaningful only for a text that contains() accepts, which print_errors checks first.
    auto offset = static_cast<size_t>(text.data() - input_.data());
    auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
    size_t start = *(it - 1);
    auto line = static_cast<uint32_t>(it - starts_.begin());
    uint32_t column = 1;
    for (size_t i = start; i < offset; ++i) {
      // Bytes of the form 10xxxxxx continue a UTF-8 character and add nothing, so columns count
      // characters: a two-byte letter moves the column by one.
      column += (static_cast<unsigned char>(input_[i]) & 0xC0) != 0x80;
    }
    // Only the text's first line is shifted by the text's own column. With the text at 2.5, the
    // relative position 1.3 becomes 2.7, but 2.3 becomes 3.3, because later lines of the text
    // begin at column 1 of the file.
    if (rel.line == 1) return zuk::LineCol{line, column + rel.column - 1};
    return zuk::LineCol{line + rel.line - 1, rel.column};
  }

 private:
  std::string_view input_;
  std::vector<size_t> starts_;
};

// Builds one line for each diagnostic and writes them together to standard output, unlike usage
// errors, which go to standard error. A range looks like "in.txt:3.1-3.6: error: ..."; a point has
// no second half, and a text outside the input gets the label alone.
void print_errors(const std::string& label, std::string_view input,
                  const std::vector<zuk::codegen::Diagnostic>& errors) {
  Positions positions(input);
  std::string out;
  for (const zuk::codegen::Diagnostic& d : errors) {
    out += label;
    if (positions.contains(d.text)) {
      zuk::LineCol a = positions.at(d.text, d.start);
      out += ':' + std::to_string(a.line) + '.' + std::to_string(a.column);
      if (!d.point) {
        zuk::LineCol b = positions.at(d.text, d.end);
        out += '-' + std::to_string(b.line) + '.' + std::to_string(b.column);
      }
    }
    out += ": error: " + d.message + "\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
}

bool read_all(const std::string& path, std::string& text) {
  if (path == "-") {
    // The stream buffer iterator takes the bytes unformatted, so white space and line ends are
    // kept.
    text.assign(std::istreambuf_iterator<char>(std::cin), {});
    return !std::cin.bad();
  }
  // Opening at the end makes tellg return the file's size, so the string is sized once and filled
  // by a single read. Binary mode keeps offsets equal to the bytes on disk.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  std::streamoff size = in.tellg();
  if (size < 0) return false;
  text.resize(static_cast<size_t>(size));
  in.seekg(0);
  // read sets the fail bit if fewer than size bytes arrive, so a file that shrank in between
  // counts as unreadable. An empty file reads zero bytes and succeeds.
  return static_cast<bool>(in.read(text.data(), size));
}

// The table's destination: standard output, or a file written under a
// temporary name and moved into place once complete, so that a failed run
// leaves no half-written table behind.
class Destination {
 public:
  explicit Destination(const std::optional<std::string>& path) : path_(path) {}
  ~Destination() {
    // A file still open here means that commit was not reached, because of bad input or an
    // exception, so the partial file is deleted and an existing target stays untouched.
    if (file_ && file_ != stdout) {
      std::fclose(file_);
      std::remove(partial().c_str());
    }
  }
  // A copy would close the same FILE a second time and delete the partial file under the other
  // object.
  Destination(const Destination&) = delete;
  Destination& operator=(const Destination&) = delete;

  bool write(std::string_view text) {
    // Opened at the first write, so a run that stops before producing output creates no file.
    if (!file_) file_ = path_ ? std::fopen(partial().c_str(), "wb") : stdout;
    // ok_ stays false after the first failure. Callers may therefore ignore the result of each
    // write and rely on commit to report it.
    ok_ = ok_ && file_ && std::fwrite(text.data(), 1, text.size(), file_) == text.size();
    return ok_;
  }
  bool commit() {
    if (!file_) return false;
    // Buffered output may fail only when it is flushed, so the flush belongs to the result.
    if (file_ == stdout) return ok_ && std::fflush(stdout) == 0;
    // fclose comes first in the condition so that the file is closed even after a failed write; it
    // also reports errors in the last buffered bytes. Clearing file_ then keeps the destructor
    // from closing it again.
    bool ok = std::fclose(file_) == 0 && ok_;
    file_ = nullptr;
    ok = ok && std::rename(partial().c_str(), path_->c_str()) == 0;
    if (!ok) std::remove(partial().c_str());
    return ok;
  }

 private:
  // "out.rs" is written as "out.rs.partial" in the same directory, which keeps the rename within
  // one file system.
  std::string partial() const { return *path_ + ".partial"; }
  // A reference, so the optional passed to the constructor has to outlive this object. run passes
  // args.output, which main owns; a temporary would dangle.
  const std::optional<std::string>& path_;
  std::FILE* file_ = nullptr;
  bool ok_ = true;
};

// Carries out the whole job for checked arguments and returns the exit status: 0 for a written
// table, 1 for faults in the input, 2 for bad types or file trouble. Panics and failed allocations
// pass through to main.
int run(const Args& args) {
  using namespace zuk::codegen;
  std::string label = args.input == "-" ? "<stdin>" : args.input;
  Steps steps(args.verbose);
  steps.start("reading the input");
  std::string input;
  if (!read_all(args.input, input)) return usage_error("cannot read " + args.input);
  steps.start("checking the entries");

  const std::string value_type = args.value_type.value_or("");
  Options options;
  options.table = args.table;
  options.ignore_ascii_case = args.ignore_ascii_case;
  options.key_type = *args.key_type;
  options.value_type = value_type;
  // print_errors locates a diagnostic by comparing its text's address with the input buffer, so
  // texts copied elsewhere would lose their positions. For the same reason input must not change
  // or be reallocated after this point.
  options.copy_texts = false;
  options.lang = args.lang;
  options.family = args.family;
  const bool cpp = args.lang == Lang::Cpp;
  if (cpp) {
    options.cpp_name = *args.name;
    if (args.name_space) options.cpp_namespace = *args.name_space;
  }
  Generator gen(options);
  // Type faults come from the command line, not from the input, so they are reported by option
  // name and end the run before any entry is read.
  if (!gen.type_errors().empty()) {
    for (const Diagnostic& d : gen.type_errors()) {
      std::fprintf(stderr, "zuk-gen: %s %s\n",
                   d.part == Part::KeyType ? "--key-type:" : "--value-type:", d.message.c_str());
    }
    return 2;
  }

  // One more than the newlines, for a last line without one: "a\nb" has one newline but two lines.
  // Skipped lines are counted too, so this may be higher than the number of entries.
  gen.reserve(static_cast<size_t>(std::count(input.begin(), input.end(), '\n')) + 1);
  constexpr size_t kLargeInput = size_t{1} << 20;
  // Progress needs both a terminal and at least 1 MiB (1048576 bytes) of input.
  ProgressLine progress(isatty(STDERR_FILENO) && input.size() >= kLargeInput);
  std::string_view rest = input;
  size_t lines = 0;
  while (!rest.empty()) {
    size_t eol = rest.find('\n');
    // Without a newline eol is npos: substr then takes all that is left, and the next statement
    // empties rest, which ends the loop.
    std::string_view line = rest.substr(0, eol);
    rest.remove_prefix(eol == std::string_view::npos ? rest.size() : eol + 1);
    // Removes the carriage return of a CRLF line end before the line is tested or split, so that
    // it does not become part of a value.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!is_skipped(line)) gen.add_line(split_line(line, args.table));
    // Counts skipped lines as well and updates the display every 65536 lines. rest already
    // excludes the current line: with 1200000 of 3000000 bytes left it shows 60%. The division has
    // a nonzero divisor, since the loop runs only for nonempty input.
    if (++lines % 65536 == 0) {
      progress.show(std::to_string(lines) + " lines read, " +
                    std::to_string((input.size() - rest.size()) * 100 / input.size()) + "%");
    }
  }

  Destination dest(args.output);
  std::string item;
  // The opening of a Rust item is held back until the first piece arrives, so preparing it does
  // not open the destination. It stays empty for C++ and for a bare Rust expression.
  if (args.name && !cpp) item = "pub static " + *args.name + ": " + gen.table_type() + " = ";
  std::vector<Diagnostic> errors;
  bool ok = gen.finish(
      [&](std::string_view piece) {
        if (!item.empty()) {
          dest.write(item);
          // Emptied after use, so that later pieces do not repeat the opening.
          item.clear();
        }
        dest.write(piece);
      },
      errors,
      [&](const char* step) {
        progress.show(step);
        steps.start(step);
      });
  // The progress line has to go before errors or timings are printed, or they would share its row
  // on the terminal.
  progress.clear();
  if (!ok) {
    print_errors(label, input, errors);
    return 1;
  }
  steps.start(args.output ? "closing the file" : "flushing the standard output");
  // Closes what was begun above: a semicolon for a named Rust item, just a line end for a bare
  // expression. C++ output is complete already.
  if (!cpp) dest.write(args.name ? ";\n" : "\n");
  // Any write that failed earlier shows up here, as does a failed close or rename.
  if (!dest.commit()) {
    return usage_error(args.output ? "cannot write " + *args.output
                                   : std::string("cannot write the standard output"));
  }
  steps.end();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Help is looked for in all arguments before anything is checked, so it works without a table
  // and next to faulty options.
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      std::fputs(kHelp, stdout);
      return 0;
    }
  }
  if (argc < 2) return usage_error("expected map or set");
  int status = 0;
  std::optional<Args> args = parse_args(argc, argv, status);
  if (!args) return status;
  try {
    return run(*args);
  } catch (const zuk::Panic& p) {
    // Reported on standard output in the same FILE: prefix form as input errors. By now run's
    // locals are destroyed, so an uncommitted partial file has been removed.
    std::printf("%s: panic: %s\n", args->input == "-" ? "<stdin>" : args->input.c_str(),
                p.message.c_str());
    return 101;
  } catch (const std::bad_alloc&) {
    std::printf("%s: panic: out of memory\n", args->input == "-" ? "<stdin>" : args->input.c_str());
    return 101;
  }
}
