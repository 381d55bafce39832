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
//! Every case runs three times: as written, for the fast family, with
//! `zuk::zuk_fast_map!`, `zuk::zuk_fast_set!`, `zuk::FastMap<` and
//! `zuk::FastSet<` in place of `zuk::zuk_map!`, `zuk::zuk_set!`, `zuk::Map<`
//! and `zuk::Set<`, and for the ordered family likewise, the expected
//! columns moved by what that changes: the families share every diagnostic.
//! A case written for the fast family (table options, which only the fast
//! and ordered macros take) runs as written and for the ordered family.
//!
//! Set ZUK_E2E_CASE to a substring of a case name (`name`, `name [fast]` or
//! `name [ordered]`) to run only matching cases.

mod test_support;

use std::fmt::Write as _;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::Command;

use test_support::{json, Env};

#[test]
fn compile_fail_cases() {
    let env = Env::find(option_env!("ZUK_E2E_RUSTC"));
    let dir = Path::new(env!("CARGO_MANIFEST_DIR")).join("compile-fail");
    let filter = std::env::var("ZUK_E2E_CASE").unwrap_or_default();
    let mut files: Vec<PathBuf> = fs::read_dir(&dir)
        .unwrap_or_else(|e| panic!("reading {}: {}", dir.display(), e))
        .map(|e| e.unwrap().path())
        .filter(|p| p.extension().map_or(false, |x| x == "rs"))
        .collect();
    files.sort();
    assert!(!files.is_empty(), "no cases in {}", dir.display());
    let cases: Vec<(PathBuf, Family)> = files
        .iter()
        .flat_map(|p| {
            let fast_only = fs::read_to_string(p).map_or(false, |s| is_fast_case(&s));
            let families: &[Family] = if fast_only {
                &[Family::Fast, Family::Ordered]
            } else {
                &[Family::SipHash, Family::Fast, Family::Ordered]
            };
            families.iter().map(move |&f| (p.clone(), f))
        })
        .filter(|(p, family)| case_name(p, *family).contains(filter.as_str()))
        .collect();

    let out_root =
        std::env::temp_dir().join(format!("zuk-e2e-compile-fail-{}", std::process::id()));
    test_support::run_cases(
        "compile-fail",
        &cases,
        |(case, family)| case_name(case, *family),
        |(case, family)| run_case(&env, case, *family, &out_root),
        || {
            let _ = fs::remove_dir_all(&out_root);
        },
    );
}

/// The macros and types a case is compiled with.
#[derive(Clone, Copy, PartialEq)]
enum Family {
    SipHash,
    Fast,
    Ordered,
}

fn case_name(case: &Path, family: Family) -> String {
    let stem = case.file_stem().unwrap().to_string_lossy().into_owned();
    match family {
        Family::SipHash => stem,
        Family::Fast => format!("{} [fast]", stem),
        Family::Ordered => format!("{} [ordered]", stem),
    }
}

/// Whether a case is written for the fast family.
fn is_fast_case(source: &str) -> bool {
    source.contains("zuk::zuk_fast_") || source.contains("zuk::Fast")
}

/// Names in the cases, each with the text it becomes in a family's variant,
/// where the change starts (after how many characters) and how many
/// characters it replaces there.
type Rename = (&'static str, usize, usize, &'static str);

/// The SipHash family's names, as the fast family's.
const FAST_NAMES: [Rename; 4] = [
    ("zuk::zuk_map!", 9, 0, "fast_"),
    ("zuk::zuk_set!", 9, 0, "fast_"),
    ("zuk::Map<", 5, 0, "Fast"),
    ("zuk::Set<", 5, 0, "Fast"),
];

/// The SipHash and fast families' names, as the ordered family's.
const ORDERED_NAMES: [Rename; 8] = [
    ("zuk::zuk_map!", 9, 0, "ordered_"),
    ("zuk::zuk_set!", 9, 0, "ordered_"),
    ("zuk::Map<", 5, 0, "Ordered"),
    ("zuk::Set<", 5, 0, "Ordered"),
    ("zuk::zuk_fast_map!", 9, 4, "ordered"),
    ("zuk::zuk_fast_set!", 9, 4, "ordered"),
    ("zuk::FastMap<", 5, 4, "Ordered"),
    ("zuk::FastSet<", 5, 4, "Ordered"),
];

/// A case's text under `names`, with the changes made into each line:
/// (column before which the text changed, characters it grew by).
fn variant(source: &str, names: &[Rename]) -> (String, Vec<Vec<(usize, usize)>>) {
    let mut text = String::new();
    let mut inserted = Vec::new();
    for line in source.split('\n') {
        let mut at = Vec::new();
        let mut rest = line;
        let mut column = 1;
        while !rest.is_empty() {
            if let Some((name, split, replaced, insert)) =
                names.iter().find(|n| rest.starts_with(n.0))
            {
                text.push_str(&name[..*split]);
                text.push_str(insert);
                text.push_str(&name[*split + *replaced..]);
                at.push((column + split, insert.len() - replaced));
                column += name.len();
                rest = &rest[name.len()..];
            } else {
                let c = rest.chars().next().unwrap();
                text.push(c);
                column += 1;
                rest = &rest[c.len_utf8()..];
            }
        }
        text.push('\n');
        inserted.push(at);
    }
    text.pop();
    (text, inserted)
}

/// A position `l1:c1-l2:c2` of a case moved by the insertions into its
/// lines; the end column is exclusive, so an insertion right after a span
/// leaves it alone.
fn moved(position: &str, inserted: &[Vec<(usize, usize)>]) -> String {
    let shift = |point: &str, end: bool| -> Option<String> {
        let (line, column) = point.split_once(':')?;
        let (line, column): (usize, usize) = (line.parse().ok()?, column.parse().ok()?);
        let at = inserted.get(line.checked_sub(1)?)?;
        let by: usize = at
            .iter()
            .filter(|(c, _)| if end { *c < column } else { *c <= column })
            .map(|(_, n)| n)
            .sum();
        Some(format!("{}:{}", line, column + by))
    };
    position
        .split_once('-')
        .and_then(|(a, b)| Some(format!("{}-{}", shift(a, false)?, shift(b, true)?)))
        .unwrap_or_else(|| position.to_string())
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
fn expected_errors(source: &str, position: &dyn Fn(&str) -> String) -> Vec<Vec<String>> {
    let mut out: Vec<(String, String, Vec<(String, String)>)> = Vec::new();
    for line in source.lines() {
        let rest = match line.strip_prefix("//") {
            Some(rest) => rest,
            None => break,
        };
        if let Some(err) = rest.strip_prefix(" error: ") {
            let at = err
                .rfind(" @ ")
                .unwrap_or_else(|| panic!("expected `message @ l:c-l:c`: {}", line));
            out.push((
                err[..at].to_string(),
                err[at + 3..].trim().to_string(),
                Vec::new(),
            ));
        } else if rest.starts_with("   ") && !out.is_empty() {
            let child = rest.trim_start();
            if let Some(colon) = child.find(": ") {
                let level = &child[..colon];
                if ["help", "note", "error", "warning"].contains(&level) {
                    out.last_mut()
                        .unwrap()
                        .2
                        .push((level.to_string(), child[colon + 2..].to_string()));
                }
            }
        }
    }
    out.iter()
        .map(|(m, positions, c)| {
            positions
                .split(" | ")
                .map(|p| render(m, &position(p.trim()), c))
                .collect()
        })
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
fn run_case(env: &Env, case: &Path, family: Family, out_root: &Path) -> Option<String> {
    let source = fs::read_to_string(case).unwrap();
    let stem = case.file_stem().unwrap().to_string_lossy().into_owned();
    let mut crate_name: String = stem
        .chars()
        .map(|c| if c.is_ascii_alphanumeric() { c } else { '_' })
        .collect();
    match family {
        Family::SipHash => {}
        Family::Fast => crate_name.push_str("_fast"),
        Family::Ordered => crate_name.push_str("_ordered"),
    }
    let out_dir = out_root.join(&crate_name);
    fs::create_dir_all(&out_dir).unwrap();
    let (expected, compiled) = match family {
        Family::SipHash => (
            expected_errors(&source, &|p| p.to_string()),
            case.to_path_buf(),
        ),
        Family::Fast | Family::Ordered if !(family == Family::Fast && is_fast_case(&source)) => {
            let names: &[Rename] = if family == Family::Fast {
                &FAST_NAMES
            } else {
                &ORDERED_NAMES
            };
            let (text, inserted) = variant(&source, names);
            let path = out_dir.join(format!("{}.rs", stem));
            fs::write(&path, text).unwrap();
            (expected_errors(&source, &|p| moved(p, &inserted)), path)
        }
        Family::Fast | Family::Ordered => (
            expected_errors(&source, &|p| p.to_string()),
            case.to_path_buf(),
        ),
    };
    let case = compiled.as_path();
    if expected.is_empty() {
        return Some("  case file lists no expected error".to_string());
    }
    let mut extern_arg = std::ffi::OsString::from("zuk=");
    extern_arg.push(&env.zuk_rlib);
    let mut dep_arg = std::ffi::OsString::from("dependency=");
    dep_arg.push(&env.deps);
    let output = Command::new(&env.rustc)
        .args([
            "--edition",
            "2021",
            "--crate-type",
            "lib",
            "--error-format=json",
            "--emit=metadata",
        ])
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
        let primary = spans
            .iter()
            .find(|s| s.get("is_primary").and_then(|p| p.as_bool()) == Some(true));
        let pos = match primary {
            None => "<no span>".to_string(),
            Some(s) => {
                let num = |k: &str| s.get(k).and_then(|v| v.as_f64()).unwrap_or(-1.0) as i64;
                let file = s.get("file_name").and_then(|f| f.as_str()).unwrap_or("");
                let here = if Path::new(file) == case {
                    String::new()
                } else {
                    format!("{}:", file)
                };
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
        writeln!(
            report,
            "  rustc exited with {} and reported no error",
            output.status
        )
        .unwrap();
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
