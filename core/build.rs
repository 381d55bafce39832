//! Compiles the C++ core (shared, generator, macros) into a static library
//! that this crate links, so that every crate above it (the proc macro, the
//! code generators) gets the same core compiled once. No build-dependency
//! crates: only the compiler named by `CXX` (default `c++`) and `ar` (or
//! `AR`). Sources are read from this package's own directory only, so a
//! packaged crate builds from exactly what it ships.

use std::env;
use std::ffi::OsString;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::{Child, Command, Stdio};
use std::time::SystemTime;

const UNITS: [&str; 3] = ["shared", "generator", "macros"];
// Two unity sources: on two cores the wall time of both, on one core not
// much more CPU than a single source.
const UNITY_SOURCES: usize = 2;
// Optimised even in debug builds, so that expansion stays fast.
const FLAGS: [&str; 5] = ["-std=gnu++20", "-O2", "-fPIC", "-g0", "-DNDEBUG"];

fn main() {
    let manifest = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("CARGO_MANIFEST_DIR"));
    let root = manifest;
    let out = PathBuf::from(env::var_os("OUT_DIR").expect("OUT_DIR"));
    let cxx = env::var_os("CXX").unwrap_or_else(|| OsString::from("c++"));
    let ar = env::var_os("AR").unwrap_or_else(|| OsString::from("ar"));

    println!("cargo:rerun-if-env-changed=CXX");
    println!("cargo:rerun-if-env-changed=AR");
    // The code generators' sources (`codegen*.cpp`) are half of the cost of
    // compiling the core and of no use to the macros, and so is the lexer,
    // which reads Rust source text where the macros are handed the
    // compiler's tokens: only the `codegen` feature, which `zuk_codegen`
    // turns on, compiles them.
    let codegen = env::var_os("CARGO_FEATURE_CODEGEN").is_some();
    let mut sources = Vec::new();
    let mut includes = Vec::new();
    let mut headers = None;
    for unit in UNITS {
        let src = root.join(unit).join("src");
        let include = root.join(unit).join("include");
        println!("cargo:rerun-if-changed={}", src.display());
        println!("cargo:rerun-if-changed={}", include.display());
        let mut unit_sources: Vec<PathBuf> = cpp_files(&src)
            .into_iter()
            .filter(|source| codegen || !codegen_only(source))
            .collect();
        // Path order within a unit, the units in dependency order: the
        // order that the unity groups are cut from.
        unit_sources.sort();
        sources.extend(unit_sources);
        headers = headers
            .max(newest_header(&src))
            .max(newest_header(&include));
        includes.push(include);
    }
    // The C++ runtime's headers: the hashes that the core shares with it.
    let runtime = root.join("cpp-runtime").join("include");
    println!("cargo:rerun-if-changed={}", runtime.display());
    headers = headers.max(newest_header(&runtime));
    includes.push(runtime);

    // The core is compiled as a few unity sources: every translation unit
    // pays about half a second for the standard headers alone, which would
    // be most of the cost of compiling the files one by one. The groups are
    // balanced by an estimate of their compile cost.
    let groups = unity_groups(&sources, UNITY_SOURCES);

    // An object is reused only if the same command built it and it is newer
    // than its sources and every header.
    let command = format!("{:?} {:?} {:?} {:?}", cxx, FLAGS, includes, groups);
    let stamp = out.join("zuk_core.cmd");
    let same_command = fs::read_to_string(&stamp).map_or(false, |s| s == command);

    let mut jobs = Vec::new();
    let mut objects = Vec::new();
    for (i, group) in groups.iter().enumerate() {
        let unity = out.join(format!("zuk_core_{}.cpp", i));
        let text: String = group
            .iter()
            .map(|source| format!("#include \"{}\"\n", source.display()))
            .collect();
        if fs::read_to_string(&unity).map_or(true, |old| old != text) {
            fs::write(&unity, &text).expect("write a unity source");
        }
        let object = out.join(format!("zuk_core_{}.o", i));
        if !same_command {
            // Built by another command: never to be mistaken for fresh.
            let _ = fs::remove_file(&object);
        }
        let built = modified(&object);
        let fresh = built.is_some()
            && group.iter().all(|source| modified(source) < built)
            && headers.map_or(true, |h| Some(h) < built);
        if !fresh {
            let mut cmd = Command::new(&cxx);
            cmd.args(FLAGS);
            for include in &includes {
                cmd.arg("-I").arg(include);
            }
            // Written under a temporary name so that an interrupted build
            // leaves no truncated object that looks fresh.
            let partial = object.with_extension("o.partial");
            cmd.arg("-c").arg(&unity).arg("-o").arg(&partial);
            jobs.push(Job {
                source: unity,
                partial,
                object: object.clone(),
                cmd,
            });
        }
        objects.push(object);
    }

    if !jobs.is_empty() {
        fs::write(&stamp, &command).expect("write command stamp");
        compile_all(jobs, parallelism());
    }

    let lib = out.join("libzuk_core.a");
    let _ = fs::remove_file(&lib);
    let status = Command::new(&ar)
        .arg("crs")
        .arg(&lib)
        .args(&objects)
        .status()
        .unwrap_or_else(|e| fail(&format!("cannot run {:?}: {}", ar, e)));
    if !status.success() {
        fail(&format!(
            "{:?} failed to archive the C++ core ({})",
            ar, status
        ));
    }

    println!("cargo:rustc-link-search=native={}", out.display());
    println!("cargo:rustc-link-lib=static=zuk_core");
    let target_os = env::var("CARGO_CFG_TARGET_OS").unwrap_or_default();
    let runtime = if target_os == "macos" || target_os == "ios" {
        "c++"
    } else {
        "stdc++"
    };
    println!("cargo:rustc-link-lib={}", runtime);
}

// Splits the sources, in path order, into at most `count` runs of similar
// cost. Neighbours in path order share headers and the templates that those
// instantiate (the parser's `parser*.cpp`, the lexer's files, the
// generator's directory), and a header costs once per group that includes
// it, so cutting the ordered list keeps a family in one group where a
// scatter by weight alone would compile its headers twice. The result does
// not depend on the order of the directory listing.
fn unity_groups(sources: &[PathBuf], count: usize) -> Vec<Vec<PathBuf>> {
    let weights: Vec<usize> = sources.iter().map(|s| weight(&read_source(s))).collect();
    let total: usize = weights.iter().sum();
    let count = count.max(1);
    let mut groups: Vec<Vec<PathBuf>> = vec![Vec::new(); count];
    let mut before = 0;
    for (source, w) in sources.iter().zip(&weights) {
        // The group whose share of the total holds this source's midpoint.
        let middle = before + w / 2;
        let group = (middle * count / total.max(1)).min(count - 1);
        groups[group].push(source.clone());
        before += w;
    }
    groups.retain(|g| !g.is_empty());
    groups
}

fn read_source(path: &Path) -> Vec<u8> {
    fs::read(path).unwrap_or_else(|e| fail(&format!("cannot read {}: {}", path.display(), e)))
}

// A rough measure of compile cost: library templates (`std::`) dominate it,
// statements add some, large data tables almost nothing. Names from the
// library that cost nothing to use (strings and string views, which every
// unit compiles anyway, integer types, `min`, `max`, `move`) do not count:
// with them, the lexer's and the literals' text handling would pass for the
// template-heavy code it is not.
fn weight(text: &[u8]) -> usize {
    const CHEAP: [&[u8]; 9] = [
        b"string",
        b"string_view",
        b"size_t",
        b"min",
        b"max",
        b"move",
        b"nullopt",
        b"int",
        b"uint",
    ];
    let mut templates = 0;
    let mut at = 0;
    while let Some(found) = find(&text[at..], b"std::") {
        let name_start = at + found + 5;
        let name_len = text[name_start..]
            .iter()
            .take_while(|&&b| b.is_ascii_alphanumeric() || b == b'_')
            .count();
        let name = &text[name_start..name_start + name_len];
        // `int8_t` .. `uint64_t` count as `int` / `uint`.
        let stem = name.strip_suffix(b"_t").map_or(name, |n| {
            let digits = n.iter().rev().take_while(|b| b.is_ascii_digit()).count();
            &n[..n.len() - digits]
        });
        if !CHEAP.contains(&name) && !CHEAP.contains(&stem) {
            templates += 1;
        }
        at = name_start + name_len;
    }
    let statements = text.iter().filter(|&&b| b == b';').count();
    3 * templates + statements / 4 + 10
}

fn find(haystack: &[u8], needle: &[u8]) -> Option<usize> {
    haystack.windows(needle.len()).position(|w| w == needle)
}

fn cpp_files(dir: &Path) -> Vec<PathBuf> {
    let entries = match fs::read_dir(dir) {
        Ok(entries) => entries,
        Err(e) => fail(&format!("cannot read {}: {}", dir.display(), e)),
    };
    entries
        .filter_map(|e| e.ok().map(|e| e.path()))
        .filter(|p| is_cpp(p))
        .collect()
}

fn is_cpp(path: &Path) -> bool {
    path.extension().map_or(false, |x| x == "cpp")
}

fn codegen_only(path: &Path) -> bool {
    path.file_name()
        .and_then(|name| name.to_str())
        .map_or(false, |name| {
            name.starts_with("codegen") || name == "lexer.cpp"
        })
}

fn modified(path: &Path) -> Option<SystemTime> {
    fs::metadata(path).and_then(|m| m.modified()).ok()
}

// Newest modification time of any file below `dir` that is not a source.
fn newest_header(dir: &Path) -> Option<SystemTime> {
    let mut best = None;
    let mut stack = vec![dir.to_path_buf()];
    while let Some(d) = stack.pop() {
        let entries = match fs::read_dir(&d) {
            Ok(entries) => entries,
            Err(_) => continue,
        };
        for entry in entries.flatten() {
            let path = entry.path();
            if path.is_dir() {
                stack.push(path);
            } else if !is_cpp(&path) {
                best = best.max(modified(&path));
            }
        }
    }
    best
}

// Cargo's -j for this build, else the machine's parallelism.
fn parallelism() -> usize {
    env::var("NUM_JOBS")
        .ok()
        .and_then(|n| n.parse().ok())
        .or_else(|| std::thread::available_parallelism().ok().map(|n| n.get()))
        .unwrap_or(1)
        .max(1)
}

struct Job {
    source: PathBuf,
    partial: PathBuf,
    object: PathBuf,
    cmd: Command,
}

fn compile_all(jobs: Vec<Job>, limit: usize) {
    let mut running: Vec<(Job, Child)> = Vec::new();
    let mut failed = Vec::new();
    let mut pending = jobs.into_iter();
    loop {
        while running.len() < limit {
            let mut job = match pending.next() {
                Some(job) => job,
                None => break,
            };
            job.cmd.stdout(Stdio::piped()).stderr(Stdio::piped());
            match job.cmd.spawn() {
                Ok(child) => running.push((job, child)),
                Err(e) => fail(&format!(
                    "cannot run the C++ compiler {:?}: {} (set CXX to choose one)",
                    job.cmd.get_program(),
                    e
                )),
            }
        }
        if running.is_empty() {
            break;
        }
        // Wait for the oldest job; the others keep running meanwhile.
        let (job, child) = running.remove(0);
        let output = child.wait_with_output().expect("wait for the C++ compiler");
        if output.status.success() {
            fs::rename(&job.partial, &job.object).expect("move the compiled object into place");
        } else {
            eprint!("{}", String::from_utf8_lossy(&output.stdout));
            eprint!("{}", String::from_utf8_lossy(&output.stderr));
            failed.push(job.source);
        }
    }
    if !failed.is_empty() {
        let names: Vec<String> = failed.iter().map(|p| p.display().to_string()).collect();
        fail(&format!("the C++ compiler failed on {}", names.join(", ")));
    }
}

fn fail(message: &str) -> ! {
    eprintln!("error: {}", message);
    std::process::exit(1);
}
