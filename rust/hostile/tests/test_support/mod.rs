//! Compiles generated crates with rustc against the `zuk` rlib that cargo
//! built for this test, and judges what rustc reports.
//!
//! Every case must end cleanly: no internal compiler error, no overflowed
//! stack, no signal, and a proc macro panic only with one of the messages the
//! macros document. Beyond that a case either builds into a program that
//! checks its own lookups and runs to success, or fails with exactly the
//! errors it lists (message and primary span, `line:col-line:col`, end
//! exclusive). A case that provokes rustc's own errors besides ours (a
//! malformed literal, say) lists only ours and says so.
//!
//! Set ZUK_HOSTILE_CASE to a substring of a case name to run only those.

#![allow(dead_code)]

use std::ffi::OsString;
use std::fmt::Write as _;
use std::fs;
use std::path::Path;
use std::process::{Command, Output};
use std::sync::atomic::{AtomicUsize, Ordering};

#[path = "../../../e2e/tests/test_support/mod.rs"]
mod e2e_support;
use e2e_support::{json, Env};

/// What a case must come to.
pub enum Expect {
    /// Builds as a program, which runs to success (it asserts its lookups).
    Runs,
    /// Fails with these errors and no others.
    Errors(Vec<(String, String)>),
    /// Fails with these errors; rustc may report errors of its own as well.
    ErrorsAmongRustc(Vec<(String, String)>),
}

pub struct Case {
    pub name: String,
    pub source: String,
    pub expect: Expect,
    /// Extra environment for rustc (RUST_MIN_STACK for the deepest inputs).
    pub env: Vec<(String, String)>,
}

impl Case {
    pub fn runs(name: &str, source: String) -> Case {
        Case {
            name: name.to_string(),
            source,
            expect: Expect::Runs,
            env: Vec::new(),
        }
    }
    pub fn errors(name: &str, source: String, errors: &[(&str, &str)]) -> Case {
        Case {
            name: name.to_string(),
            source,
            expect: Expect::Errors(owned(errors)),
            env: Vec::new(),
        }
    }
    pub fn errors_among_rustc(name: &str, source: String, errors: &[(&str, &str)]) -> Case {
        Case {
            name: name.to_string(),
            source,
            expect: Expect::ErrorsAmongRustc(owned(errors)),
            env: Vec::new(),
        }
    }
    pub fn with_env(mut self, key: &str, value: &str) -> Case {
        self.env.push((key.to_string(), value.to_string()));
        self
    }
}

fn owned(errors: &[(&str, &str)]) -> Vec<(String, String)> {
    errors
        .iter()
        .map(|(m, p)| (m.to_string(), p.to_string()))
        .collect()
}

/// The panics the macros raise on purpose: an integer key too large for its
/// type, and the derive wrapper's unwraps.
const DOCUMENTED_PANICS: [&str; 4] = [
    "called `Result::unwrap()` on an `Err` value: Error(\"number too large to fit in target type\")",
    "called `Option::unwrap()` on a `None` value",
    "not implemented",
    "called `Result::unwrap()` on an `Err` value: ParseIntError",
];

/// Signs in rustc's output that it crashed rather than reported.
const CRASH_SIGNS: [&str; 6] = [
    "internal compiler error",
    "unexpectedly overflowed its stack",
    "rustc interrupted by",
    "thread 'rustc' panicked",
    "has overflowed its stack",
    "Segmentation fault",
];

/// Runs every case (four at a time) and fails the test with a report of the
/// cases that went wrong.
pub fn check(cases: Vec<Case>) {
    let env = Env::find(option_env!("ZUK_HOSTILE_RUSTC"));
    let filter = std::env::var("ZUK_HOSTILE_CASE").unwrap_or_default();
    let cases: Vec<Case> = cases
        .into_iter()
        .filter(|c| c.name.contains(filter.as_str()))
        .collect();
    // One directory per call: the test functions run at the same time.
    static CALLS: AtomicUsize = AtomicUsize::new(0);
    let call = CALLS.fetch_add(1, Ordering::Relaxed);
    let out_root =
        std::env::temp_dir().join(format!("zuk-hostile-{}-{}", std::process::id(), call));
    e2e_support::run_cases(
        "hostile",
        &cases,
        |case| case.name.clone(),
        |case| run_case(&env, case, &out_root),
        || {
            let _ = fs::remove_dir_all(&out_root);
        },
    );
}

/// One reported error: message, primary span, child messages.
struct Diag {
    message: String,
    pos: String,
    children: Vec<String>,
}

fn rustc(env: &Env, case: &Case, src: &Path, out_dir: &Path, program: bool) -> Output {
    let mut extern_arg = OsString::from("zuk=");
    extern_arg.push(&env.zuk_rlib);
    let mut dep_arg = OsString::from("dependency=");
    dep_arg.push(&env.deps);
    let mut cmd = Command::new(&env.rustc);
    cmd.args(["--edition", "2021", "--error-format=json", "-A", "warnings"]);
    if program {
        cmd.args(["--crate-type", "bin", "-C", "opt-level=1"]);
    } else {
        cmd.args(["--crate-type", "lib", "--emit=metadata"]);
    }
    cmd.arg("--crate-name")
        .arg("hostile_case")
        .arg("--out-dir")
        .arg(out_dir);
    cmd.arg("-L")
        .arg(dep_arg)
        .arg("--extern")
        .arg(extern_arg)
        .arg(src);
    for (k, v) in &case.env {
        cmd.env(k, v);
    }
    cmd.output()
        .unwrap_or_else(|e| panic!("running {}: {}", env.rustc, e))
}

/// Compiles one case; None when it came out as expected, else a report.
fn run_case(env: &Env, case: &Case, out_root: &Path) -> Option<String> {
    let dir_name: String = case
        .name
        .chars()
        .map(|c| if c.is_ascii_alphanumeric() { c } else { '_' })
        .collect();
    let out_dir = out_root.join(dir_name);
    fs::create_dir_all(&out_dir).unwrap();
    let src = out_dir.join("case.rs");
    fs::write(&src, &case.source).unwrap();
    let program = matches!(case.expect, Expect::Runs);
    let output = rustc(env, case, &src, &out_dir, program);
    let stderr = String::from_utf8_lossy(&output.stderr).into_owned();
    let (diags, other) = diagnostics(&stderr);

    let mut problems = Vec::new();
    crash_problems(&output, &stderr, &diags, &mut problems);

    match &case.expect {
        Expect::Runs => {
            if !output.status.success() {
                problems.push("rustc failed where a program was expected".to_string());
            } else {
                let exe = out_dir.join("hostile_case");
                match Command::new(&exe).output() {
                    Ok(run) if run.status.success() => {}
                    Ok(run) => problems.push(format!(
                        "the program failed ({}):\n{}",
                        run.status,
                        String::from_utf8_lossy(&run.stderr)
                    )),
                    Err(e) => problems.push(format!("running {}: {}", exe.display(), e)),
                }
            }
        }
        Expect::Errors(want) | Expect::ErrorsAmongRustc(want) => {
            let among = matches!(case.expect, Expect::ErrorsAmongRustc(_));
            if output.status.success() {
                problems.push("rustc succeeded where errors were expected".to_string());
            }
            let mut rest: Vec<&Diag> = diags.iter().collect();
            for (message, pos) in want {
                // `a | b`: either span, for what rustc versions place differently.
                let at = |d: &&Diag| pos.split(" | ").any(|p| p == d.pos);
                match rest.iter().position(|d| &d.message == message && at(d)) {
                    Some(i) => {
                        rest.remove(i);
                    }
                    None => problems.push(format!("missing error: {} @ {}", message, pos)),
                }
            }
            if !among {
                for d in rest {
                    problems.push(format!("unexpected error: {} @ {}", d.message, d.pos));
                }
            }
        }
    }
    if problems.is_empty() {
        return None;
    }
    let mut report = String::new();
    for p in &problems {
        writeln!(report, "  {}", p.replace('\n', "\n    ")).unwrap();
    }
    writeln!(report, "  rustc reported:").unwrap();
    for d in &diags {
        writeln!(report, "    error: {} @ {}", shorten(&d.message), d.pos).unwrap();
        for c in &d.children {
            writeln!(report, "      {}", shorten(c)).unwrap();
        }
    }
    if !other.is_empty() {
        writeln!(report, "  other output:\n{}", shorten(&other)).unwrap();
    }
    Some(report)
}

/// The crash signs in one compilation, as problems.
fn crash_problems(output: &Output, stderr: &str, diags: &[Diag], problems: &mut Vec<String>) {
    match output.status.code() {
        None => problems.push(format!("rustc was killed: {}", output.status)),
        Some(0) | Some(1) => {}
        Some(code) => problems.push(format!("rustc exited with {}", code)),
    }
    for sign in CRASH_SIGNS {
        if stderr.contains(sign) {
            problems.push(format!("rustc output shows a crash: {:?}", sign));
        }
    }
    for d in diags {
        if !d.message.contains("proc macro panicked") {
            continue;
        }
        let documented = d.children.iter().any(|c| {
            c.strip_prefix("help: message: ").map_or(false, |m| {
                DOCUMENTED_PANICS.iter().any(|p| m.starts_with(p))
            })
        });
        if !documented {
            problems.push(format!("undocumented proc macro panic: {:?}", d.children));
        }
    }
}

/// Errors from rustc's JSON output, and the lines that are not JSON.
fn diagnostics(stderr: &str) -> (Vec<Diag>, String) {
    let mut diags = Vec::new();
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
        let message = diag
            .get("message")
            .and_then(|m| m.as_str())
            .unwrap_or("")
            .to_string();
        let spans = diag.get("spans").and_then(|s| s.as_array()).unwrap_or(&[]);
        if !level.starts_with("error")
            || (spans.is_empty() && message.starts_with("aborting due to"))
        {
            continue;
        }
        let primary = spans
            .iter()
            .find(|s| s.get("is_primary").and_then(|p| p.as_bool()) == Some(true));
        let pos = match primary {
            None => "<no span>".to_string(),
            Some(s) => {
                let num = |k: &str| s.get(k).and_then(|v| v.as_f64()).unwrap_or(-1.0) as i64;
                format!(
                    "{}:{}-{}:{}",
                    num("line_start"),
                    num("column_start"),
                    num("line_end"),
                    num("column_end")
                )
            }
        };
        let children = diag
            .get("children")
            .and_then(|c| c.as_array())
            .unwrap_or(&[])
            .iter()
            .map(|c| {
                let get = |k: &str| c.get(k).and_then(|v| v.as_str()).unwrap_or("").to_string();
                format!("{}: {}", get("level"), get("message"))
            })
            .collect();
        diags.push(Diag {
            message,
            pos,
            children,
        });
    }
    (diags, other)
}

/// A message cut to a readable length (cases hold megabyte literals).
fn shorten(s: &str) -> String {
    if s.len() <= 300 {
        return s.to_string();
    }
    let mut end = 300;
    while !s.is_char_boundary(end) {
        end -= 1;
    }
    format!("{}... ({} bytes)", &s[..end], s.len())
}
