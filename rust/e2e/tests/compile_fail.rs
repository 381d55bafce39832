//! Compiles every crate in compile-fail/ with rustc against the `zuk` rlib
//! that cargo built for this test, and compares the errors rustc reports
//! with the ones written at the top of the case file:
//!
//! ```text
//! // error: duplicate key @ 5:9-5:12
//! // error: proc macro panicked @ 3:40-5:2
//! //   help: message: called `Result::unwrap()` on an `Err` value: ...
//! ```
//!
//! An expected error is its message and the primary span as rustc's JSON
//! gives it (start line:column, end line:column, end exclusive); `a | b`
//! accepts either of two spans, for what rustc versions report differently.
//! Lines
//! indented under an error are its child diagnostics, matched exactly; the
//! "this error originates in the macro" note, whose wording depends on the
//! rustc version, is left out. Warnings are not compared. Other comment lines
//! in the header are free text.
//!
//! Set ZUK_E2E_CASE to a substring of a case name to run only matching cases.

use std::fmt::Write as _;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::Command;
use std::time::SystemTime;

#[test]
fn compile_fail_cases() {
    let env = Env::find();
    let dir = Path::new(env!("CARGO_MANIFEST_DIR")).join("compile-fail");
    let filter = std::env::var("ZUK_E2E_CASE").unwrap_or_default();
    let mut cases: Vec<PathBuf> = fs::read_dir(&dir)
        .unwrap_or_else(|e| panic!("reading {}: {}", dir.display(), e))
        .map(|e| e.unwrap().path())
        .filter(|p| p.extension().map_or(false, |x| x == "rs"))
        .filter(|p| p.file_stem().unwrap().to_string_lossy().contains(filter.as_str()))
        .collect();
    cases.sort();
    assert!(!cases.is_empty() || !filter.is_empty(), "no cases in {}", dir.display());

    let out_root = std::env::temp_dir().join(format!("zuk-e2e-compile-fail-{}", std::process::id()));
    let workers = 4;
    let reports: Vec<(String, Option<String>)> = std::thread::scope(|s| {
        let handles: Vec<_> = (0..workers)
            .map(|w| {
                let cases = &cases;
                let env = &env;
                let out_root = &out_root;
                s.spawn(move || {
                    cases
                        .iter()
                        .skip(w)
                        .step_by(workers)
                        .map(|case| {
                            let name = case.file_stem().unwrap().to_string_lossy().into_owned();
                            (name, run_case(env, case, out_root))
                        })
                        .collect::<Vec<_>>()
                })
            })
            .collect();
        handles.into_iter().flat_map(|h| h.join().unwrap()).collect()
    });
    let _ = fs::remove_dir_all(&out_root);

    let mut failed = Vec::new();
    for (name, report) in &reports {
        match report {
            None => eprintln!("compile-fail {} ... ok", name),
            Some(text) => {
                eprintln!("compile-fail {} ... FAILED\n{}", name, text);
                failed.push(name.as_str());
            }
        }
    }
    assert!(failed.is_empty(), "{} of {} compile-fail cases failed: {:?}", failed.len(), reports.len(), failed);
}

/// Where the compiler and the crates to link live.
struct Env {
    rustc: String,
    deps: PathBuf,
    zuk_rlib: PathBuf,
}

impl Env {
    fn find() -> Env {
        // RUSTC at run time wins; else the compiler cargo built this test
        // with (recorded by build.rs); else whatever is on PATH.
        let rustc = std::env::var("RUSTC")
            .ok()
            .or_else(|| option_env!("ZUK_E2E_RUSTC").map(String::from))
            .unwrap_or_else(|| "rustc".to_string());
        // This binary is target/<profile>/deps/compile_fail-<hash>; cargo put
        // the rlib of `zuk` and the macro library next to it. A target dir
        // shared by several toolchains holds one rlib per compiler: take the
        // newest that this rustc wrote (its version is in the metadata).
        let exe = std::env::current_exe().expect("current_exe");
        let deps = exe.parent().expect("deps dir").to_path_buf();
        let mut rlibs: Vec<(SystemTime, PathBuf)> = fs::read_dir(&deps)
            .expect("reading deps dir")
            .map(|e| e.unwrap().path())
            .filter(|p| {
                let name = p.file_name().unwrap().to_string_lossy();
                name.starts_with("libzuk-") && name.ends_with(".rlib")
            })
            .map(|p| (fs::metadata(&p).and_then(|m| m.modified()).unwrap_or(SystemTime::UNIX_EPOCH), p))
            .collect();
        rlibs.sort();
        let version = Command::new(&rustc)
            .arg("--version")
            .output()
            .map(|o| String::from_utf8_lossy(&o.stdout).trim().to_string())
            .unwrap_or_default();
        let by_this_rustc = rlibs.iter().rev().find(|(_, p)| {
            !version.is_empty() && fs::read(p).map_or(false, |b| contains(&b, version.as_bytes()))
        });
        let zuk_rlib = match by_this_rustc.or_else(|| rlibs.last()) {
            Some((_, p)) => p.clone(),
            None => panic!("no libzuk-*.rlib in {}", deps.display()),
        };
        Env { rustc, deps, zuk_rlib }
    }
}

fn contains(haystack: &[u8], needle: &[u8]) -> bool {
    haystack.windows(needle.len()).any(|w| w == needle)
}

/// One expected or reported error, rendered for comparison.
fn render(message: &str, pos: &str, children: &[(String, String)]) -> String {
    let mut s = format!("error: {} @ {}", message, pos);
    for (level, text) in children {
        write!(s, "\n  {}: {}", level, text).unwrap();
    }
    s
}

/// The expected errors of a case file, from its leading comment lines. Each
/// error is given with one rendering per position it may have: a position
/// written `a | b` accepts either (rustc versions differ in the spans they
/// give a token).
fn expected_errors(source: &str) -> Vec<Vec<String>> {
    let mut out: Vec<(String, String, Vec<(String, String)>)> = Vec::new();
    for line in source.lines() {
        let rest = match line.strip_prefix("//") {
            Some(rest) => rest,
            None => break,
        };
        if let Some(err) = rest.strip_prefix(" error: ") {
            let at = err.rfind(" @ ").unwrap_or_else(|| panic!("expected `message @ l:c-l:c`: {}", line));
            out.push((err[..at].to_string(), err[at + 3..].trim().to_string(), Vec::new()));
        } else if rest.starts_with("   ") && !out.is_empty() {
            let child = rest.trim_start();
            if let Some(colon) = child.find(": ") {
                let level = &child[..colon];
                if ["help", "note", "error", "warning"].contains(&level) {
                    out.last_mut().unwrap().2.push((level.to_string(), child[colon + 2..].to_string()));
                }
            }
        }
    }
    out.iter()
        .map(|(m, positions, c)| positions.split(" | ").map(|p| render(m, p.trim(), c)).collect())
        .collect()
}

/// Pairs each expected error with a reported one that it accepts. Gives the
/// expected list as rendered for the diff: a matched error as reported, an
/// unmatched one with all its positions.
fn match_errors(expected: &[Vec<String>], actual: &[String]) -> Vec<String> {
    let mut unused: Vec<bool> = vec![true; actual.len()];
    expected
        .iter()
        .map(|alternatives| {
            for (i, a) in actual.iter().enumerate() {
                if unused[i] && alternatives.contains(a) {
                    unused[i] = false;
                    return a.clone();
                }
            }
            if alternatives.len() == 1 {
                return alternatives[0].clone();
            }
            // Every alternative differs only in the position; show them all.
            let first = &alternatives[0];
            let (head, tail) = first.split_at(first.find('\n').unwrap_or(first.len()));
            let at = head.rfind(" @ ").unwrap();
            let positions: Vec<&str> = alternatives
                .iter()
                .map(|r| {
                    let h = &r[..r.find('\n').unwrap_or(r.len())];
                    &h[at + 3..]
                })
                .collect();
            format!("{} @ {}{}", &head[..at], positions.join(" | "), tail)
        })
        .collect()
}

/// Compiles one case; None when the errors are exactly the expected ones,
/// else a report of the difference.
fn run_case(env: &Env, case: &Path, out_root: &Path) -> Option<String> {
    let source = fs::read_to_string(case).unwrap();
    let expected = expected_errors(&source);
    if expected.is_empty() {
        return Some("  case file lists no expected error".to_string());
    }
    let stem = case.file_stem().unwrap().to_string_lossy().into_owned();
    let crate_name: String = stem.chars().map(|c| if c.is_ascii_alphanumeric() { c } else { '_' }).collect();
    let out_dir = out_root.join(&crate_name);
    fs::create_dir_all(&out_dir).unwrap();
    let mut extern_arg = std::ffi::OsString::from("zuk=");
    extern_arg.push(&env.zuk_rlib);
    let mut dep_arg = std::ffi::OsString::from("dependency=");
    dep_arg.push(&env.deps);
    let output = Command::new(&env.rustc)
        .args(["--edition", "2021", "--crate-type", "lib", "--error-format=json", "--emit=metadata"])
        .arg("--crate-name")
        .arg(format!("case_{}", crate_name))
        .arg("--out-dir")
        .arg(&out_dir)
        .arg("-L")
        .arg(dep_arg)
        .arg("--extern")
        .arg(extern_arg)
        .arg(case)
        .output()
        .unwrap_or_else(|e| panic!("running {}: {}", env.rustc, e));
    let stderr = String::from_utf8_lossy(&output.stderr);

    let mut actual = Vec::new();
    let mut rendered = String::new();
    let mut other = String::new();
    for line in stderr.lines() {
        let diag = match json::parse(line) {
            Some(d) if d.get("level").is_some() => d,
            _ => {
                writeln!(other, "  | {}", line).unwrap();
                continue;
            }
        };
        let level = diag.get("level").and_then(|l| l.as_str()).unwrap_or("");
        let message = diag.get("message").and_then(|m| m.as_str()).unwrap_or("");
        if let Some(r) = diag.get("rendered").and_then(|r| r.as_str()) {
            if level != "warning" {
                rendered.push_str(r);
            }
        }
        if !level.starts_with("error") {
            continue;
        }
        let spans = diag.get("spans").and_then(|s| s.as_array()).unwrap_or(&[]);
        if spans.is_empty() && message.starts_with("aborting due to") {
            continue;
        }
        let primary = spans.iter().find(|s| s.get("is_primary").and_then(|p| p.as_bool()) == Some(true));
        let pos = match primary {
            None => "<no span>".to_string(),
            Some(s) => {
                let num = |k: &str| s.get(k).and_then(|v| v.as_f64()).unwrap_or(-1.0) as i64;
                let file = s.get("file_name").and_then(|f| f.as_str()).unwrap_or("");
                let here = if Path::new(file) == case { String::new() } else { format!("{}:", file) };
                format!(
                    "{}{}:{}-{}:{}",
                    here,
                    num("line_start"),
                    num("column_start"),
                    num("line_end"),
                    num("column_end")
                )
            }
        };
        let children: Vec<(String, String)> = diag
            .get("children")
            .and_then(|c| c.as_array())
            .unwrap_or(&[])
            .iter()
            .map(|c| {
                let get = |k: &str| c.get(k).and_then(|v| v.as_str()).unwrap_or("").to_string();
                (get("level"), get("message"))
            })
            .filter(|(_, m)| !m.starts_with("this error originates in"))
            .collect();
        let level_word = if level == "error" { "error" } else { level };
        actual.push(render(message, &pos, &children).replacen("error", level_word, 1));
    }

    let crashed = !output.status.success() && actual.is_empty();
    if output.status.success() {
        actual.push("(rustc succeeded)".to_string());
    }
    let mut expected = match_errors(&expected, &actual);
    expected.sort();
    actual.sort();
    if expected == actual && !crashed {
        return None;
    }
    let mut report = String::new();
    writeln!(report, "  expected (-) vs rustc (+):").unwrap();
    for line in diff(&expected, &actual) {
        writeln!(report, "  {}", line.replace('\n', "\n    ")).unwrap();
    }
    if crashed {
        writeln!(report, "  rustc exited with {} and reported no error", output.status).unwrap();
    }
    if !other.is_empty() {
        writeln!(report, "  other rustc output:\n{}", other).unwrap();
    }
    if !rendered.is_empty() {
        writeln!(report, "  rustc's rendering:").unwrap();
        for line in rendered.lines() {
            writeln!(report, "  | {}", line).unwrap();
        }
    }
    Some(report)
}

/// Line diff of two sorted lists.
fn diff(expected: &[String], actual: &[String]) -> Vec<String> {
    let (mut i, mut j) = (0, 0);
    let mut out = Vec::new();
    while i < expected.len() || j < actual.len() {
        if i < expected.len() && j < actual.len() && expected[i] == actual[j] {
            out.push(format!("  {}", expected[i]));
            i += 1;
            j += 1;
        } else if j == actual.len() || (i < expected.len() && expected[i] < actual[j]) {
            out.push(format!("- {}", expected[i]));
            i += 1;
        } else {
            out.push(format!("+ {}", actual[j]));
            j += 1;
        }
    }
    out
}

/// Just enough JSON to read rustc's diagnostics.
mod json {
    #[derive(Debug, Clone, PartialEq)]
    pub enum Value {
        Null,
        Bool(bool),
        Number(f64),
        Str(String),
        Array(Vec<Value>),
        Object(Vec<(String, Value)>),
    }

    impl Value {
        pub fn get(&self, key: &str) -> Option<&Value> {
            match self {
                Value::Object(fields) => fields.iter().find(|(k, _)| k == key).map(|(_, v)| v),
                _ => None,
            }
        }
        pub fn as_str(&self) -> Option<&str> {
            match self {
                Value::Str(s) => Some(s),
                _ => None,
            }
        }
        pub fn as_array(&self) -> Option<&[Value]> {
            match self {
                Value::Array(a) => Some(a),
                _ => None,
            }
        }
        pub fn as_bool(&self) -> Option<bool> {
            match self {
                Value::Bool(b) => Some(*b),
                _ => None,
            }
        }
        pub fn as_f64(&self) -> Option<f64> {
            match self {
                Value::Number(n) => Some(*n),
                _ => None,
            }
        }
    }

    /// Parses one complete JSON text; None if it is not one.
    pub fn parse(text: &str) -> Option<Value> {
        let mut p = Parser { s: text.as_bytes(), i: 0, depth: 0 };
        let v = p.value()?;
        p.ws();
        if p.i == p.s.len() {
            Some(v)
        } else {
            None
        }
    }

    struct Parser<'a> {
        s: &'a [u8],
        i: usize,
        depth: usize,
    }

    impl<'a> Parser<'a> {
        fn ws(&mut self) {
            while self.i < self.s.len() && matches!(self.s[self.i], b' ' | b'\t' | b'\n' | b'\r') {
                self.i += 1;
            }
        }

        fn eat(&mut self, b: u8) -> bool {
            self.ws();
            if self.s.get(self.i) == Some(&b) {
                self.i += 1;
                true
            } else {
                false
            }
        }

        fn literal(&mut self, word: &str, v: Value) -> Option<Value> {
            if self.s[self.i..].starts_with(word.as_bytes()) {
                self.i += word.len();
                Some(v)
            } else {
                None
            }
        }

        fn value(&mut self) -> Option<Value> {
            self.ws();
            self.depth += 1;
            if self.depth > 256 {
                return None;
            }
            let v = match *self.s.get(self.i)? {
                b'{' => {
                    self.i += 1;
                    let mut fields = Vec::new();
                    if !self.eat(b'}') {
                        loop {
                            self.ws();
                            let k = self.string()?;
                            if !self.eat(b':') {
                                return None;
                            }
                            fields.push((k, self.value()?));
                            if self.eat(b'}') {
                                break;
                            }
                            if !self.eat(b',') {
                                return None;
                            }
                        }
                    }
                    Value::Object(fields)
                }
                b'[' => {
                    self.i += 1;
                    let mut items = Vec::new();
                    if !self.eat(b']') {
                        loop {
                            items.push(self.value()?);
                            if self.eat(b']') {
                                break;
                            }
                            if !self.eat(b',') {
                                return None;
                            }
                        }
                    }
                    Value::Array(items)
                }
                b'"' => Value::Str(self.string()?),
                b't' => self.literal("true", Value::Bool(true))?,
                b'f' => self.literal("false", Value::Bool(false))?,
                b'n' => self.literal("null", Value::Null)?,
                _ => {
                    let start = self.i;
                    while self.i < self.s.len() && matches!(self.s[self.i], b'-' | b'+' | b'.' | b'e' | b'E' | b'0'..=b'9') {
                        self.i += 1;
                    }
                    Value::Number(std::str::from_utf8(&self.s[start..self.i]).ok()?.parse().ok()?)
                }
            };
            self.depth -= 1;
            Some(v)
        }

        fn hex4(&mut self) -> Option<u32> {
            let h = std::str::from_utf8(self.s.get(self.i..self.i + 4)?).ok()?;
            self.i += 4;
            u32::from_str_radix(h, 16).ok()
        }

        fn string(&mut self) -> Option<String> {
            if self.s.get(self.i) != Some(&b'"') {
                return None;
            }
            self.i += 1;
            let mut out = Vec::new();
            loop {
                let b = *self.s.get(self.i)?;
                self.i += 1;
                match b {
                    b'"' => return String::from_utf8(out).ok(),
                    b'\\' => {
                        let e = *self.s.get(self.i)?;
                        self.i += 1;
                        let c = match e {
                            b'"' => '"',
                            b'\\' => '\\',
                            b'/' => '/',
                            b'b' => '\u{8}',
                            b'f' => '\u{c}',
                            b'n' => '\n',
                            b'r' => '\r',
                            b't' => '\t',
                            b'u' => {
                                let hi = self.hex4()?;
                                let code = if (0xD800..0xDC00).contains(&hi) {
                                    if self.s.get(self.i..self.i + 2)? != b"\\u" {
                                        return None;
                                    }
                                    self.i += 2;
                                    let lo = self.hex4()?;
                                    if !(0xDC00..0xE000).contains(&lo) {
                                        return None;
                                    }
                                    0x10000 + ((hi - 0xD800) << 10) + (lo - 0xDC00)
                                } else {
                                    hi
                                };
                                char::from_u32(code)?
                            }
                            _ => return None,
                        };
                        let mut buf = [0u8; 4];
                        out.extend_from_slice(c.encode_utf8(&mut buf).as_bytes());
                    }
                    _ => out.push(b),
                }
            }
        }
    }

    #[test]
    fn reads_rustc_shapes() {
        let v = parse(r#"{"a": [1, -2.5e1, true, null], "s": "x\"\\\n\u00e9\ud83e\udd80", "o": {}}"#).unwrap();
        assert_eq!(v.get("a").unwrap().as_array().unwrap()[1], Value::Number(-25.0));
        assert_eq!(v.get("a").unwrap().as_array().unwrap()[2].as_bool(), Some(true));
        assert_eq!(v.get("s").unwrap().as_str(), Some("x\"\\\né🦀"));
        assert_eq!(v.get("o"), Some(&Value::Object(Vec::new())));
        for bad in ["", "{", "[1,]", r#"{"a" 1}"#, r#""\ud800""#, "tru", "[1] x"] {
            assert_eq!(parse(bad), None, "{}", bad);
        }
    }
}
