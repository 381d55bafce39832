//! What the compile-fail harnesses share: finding the compiler and the `zuk`
//! rlib cargo built, running the cases four at a time, and a small reader for
//! rustc's JSON diagnostics.

use std::fs;
use std::path::PathBuf;
use std::process::Command;
use std::time::{Instant, SystemTime};

/// Where the compiler and the crates to link live.
pub struct Env {
    pub rustc: String,
    pub deps: PathBuf,
    pub zuk_rlib: PathBuf,
}

impl Env {
    /// `built_with` is the compiler cargo built the test with, as its
    /// build script recorded it.
    pub fn find(built_with: Option<&str>) -> Env {
        // RUSTC at run time wins; else the compiler cargo built this test
        // with (recorded by build.rs); else whatever is on PATH.
        let rustc = std::env::var("RUSTC")
            .ok()
            .or_else(|| built_with.map(String::from))
            .unwrap_or_else(|| "rustc".to_string());
        // This binary is target/<profile>/deps/<test>-<hash>; cargo put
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
            .map(|p| {
                (
                    fs::metadata(&p)
                        .and_then(|m| m.modified())
                        .unwrap_or(SystemTime::UNIX_EPOCH),
                    p,
                )
            })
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
        Env {
            rustc,
            deps,
            zuk_rlib,
        }
    }
}

fn contains(haystack: &[u8], needle: &[u8]) -> bool {
    haystack.windows(needle.len()).any(|w| w == needle)
}

/// Just enough JSON to read rustc's diagnostics.
/// Runs `run` over `cases` on four threads, then fails the test with a
/// report of every case that went wrong. `run` gives `None` for a case that
/// held, else what went wrong; `cleanup` runs before the verdict.
pub fn run_cases<C: Sync>(
    kind: &str,
    cases: &[C],
    name: impl Fn(&C) -> String + Sync,
    run: impl Fn(&C) -> Option<String> + Sync,
    cleanup: impl FnOnce(),
) {
    let workers = 4;
    let reports: Vec<(String, f64, Option<String>)> = std::thread::scope(|s| {
        let handles: Vec<_> = (0..workers)
            .map(|w| {
                let (name, run) = (&name, &run);
                s.spawn(move || {
                    cases
                        .iter()
                        .skip(w)
                        .step_by(workers)
                        .map(|case| {
                            let start = Instant::now();
                            let report = run(case);
                            (name(case), start.elapsed().as_secs_f64(), report)
                        })
                        .collect::<Vec<_>>()
                })
            })
            .collect();
        handles
            .into_iter()
            .flat_map(|h| h.join().unwrap())
            .collect()
    });
    cleanup();

    let mut failed = Vec::new();
    for (name, secs, report) in &reports {
        match report {
            None => eprintln!("{} {} ... ok ({:.1}s)", kind, name, secs),
            Some(text) => {
                eprintln!("{} {} ... FAILED\n{}", kind, name, text);
                failed.push(name.as_str());
            }
        }
    }
    assert!(
        failed.is_empty(),
        "{} of {} {} cases failed: {:?}",
        failed.len(),
        reports.len(),
        kind,
        failed
    );
}

pub mod json {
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
        let mut p = Parser {
            s: text.as_bytes(),
            i: 0,
            depth: 0,
        };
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
                    while self.i < self.s.len()
                        && matches!(
                            self.s[self.i],
                            b'-' | b'+' | b'.' | b'e' | b'E' | b'0'..=b'9'
                        )
                    {
                        self.i += 1;
                    }
                    Value::Number(
                        std::str::from_utf8(&self.s[start..self.i])
                            .ok()?
                            .parse()
                            .ok()?,
                    )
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
        let v =
            parse(r#"{"a": [1, -2.5e1, true, null], "s": "x\"\\\n\u00e9\ud83e\udd80", "o": {}}"#)
                .unwrap();
        assert_eq!(
            v.get("a").unwrap().as_array().unwrap()[1],
            Value::Number(-25.0)
        );
        assert_eq!(
            v.get("a").unwrap().as_array().unwrap()[2].as_bool(),
            Some(true)
        );
        assert_eq!(v.get("s").unwrap().as_str(), Some("x\"\\\né🦀"));
        assert_eq!(v.get("o"), Some(&Value::Object(Vec::new())));
        for bad in ["", "{", "[1,]", r#"{"a" 1}"#, r#""\ud800""#, "tru", "[1] x"] {
            assert_eq!(parse(bad), None, "{}", bad);
        }
    }
}
