//! Compiles the C++ core (shared, generator, macros) into a static library
//! that this crate links, so that every crate above it (the proc macro, the
//! code generators) gets the same core compiled once. No build-dependency
//! crates: only the compiler named by `CXX` (default `c++`) and `ar` (or
//! `AR`). Sources are read from this package's own directory only, so a
//! packaged crate builds from exactly what it ships.

use std::collections::{HashMap, HashSet};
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
    // compiling the core and of no use to the macros: only the `codegen`
    // feature, which `zuk_codegen` turns on, compiles them.
    let codegen = env::var_os("CARGO_FEATURE_CODEGEN").is_some();
    let mut sources = Vec::new();
    let mut includes = Vec::new();
    let mut headers = None;
    for unit in UNITS {
        let src = root.join(unit).join("src");
        let include = root.join(unit).join("include");
        println!("cargo:rerun-if-changed={}", src.display());
        println!("cargo:rerun-if-changed={}", include.display());
        sources.extend(
            cpp_files(&src)
                .into_iter()
                .filter(|source| codegen || !is_codegen(source)),
        );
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
    sources.sort();

    // The core is compiled as a few unity sources: every translation unit
    // pays about half a second for the standard headers alone, which would
    // be most of the cost of compiling the files one by one. The groups are
    // balanced by an estimate of their compile cost, counting each of the
    // core's own headers once per group that includes it.
    let include_dirs: Vec<&Path> = includes.iter().map(PathBuf::as_path).collect();
    let groups = unity_groups(&sources, &include_dirs, UNITY_SOURCES);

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

// Splits the sources into at most `count` groups of similar cost, largest
// first onto the group that it makes the least costly. A header is parsed,
// and its templates instantiated, once per group that includes it, so a
// source costs a group its own weight plus that of the core's headers it
// includes that the group does not have yet: sources that share headers
// (the parser's files, the generator's) end up together. Each group keeps
// path order so that the result does not depend on the order of the
// directory listing.
fn unity_groups(sources: &[PathBuf], include_dirs: &[&Path], count: usize) -> Vec<Vec<PathBuf>> {
    let mut header_weights: HashMap<PathBuf, usize> = HashMap::new();
    let mut weighted: Vec<(usize, &PathBuf, Vec<PathBuf>)> = sources
        .iter()
        .map(|source| {
            let headers = local_headers(source, include_dirs, &mut header_weights);
            (weight(&read_source(source)), source, headers)
        })
        .collect();
    weighted.sort_by(|a, b| b.0.cmp(&a.0).then_with(|| a.1.cmp(b.1)));
    struct Group {
        cost: usize,
        sources: Vec<PathBuf>,
        headers: HashSet<PathBuf>,
    }
    let mut groups: Vec<Group> = (0..count.max(1))
        .map(|_| Group {
            cost: 0,
            sources: Vec::new(),
            headers: HashSet::new(),
        })
        .collect();
    for (weight, source, headers) in weighted {
        let added = |g: &Group| {
            let new: usize = headers
                .iter()
                .filter(|h| !g.headers.contains(*h))
                .map(|h| header_weights[h])
                .sum();
            g.cost + weight + new
        };
        let best = (0..groups.len())
            .min_by_key(|&i| (added(&groups[i]), i))
            .expect("at least one group");
        let group = &mut groups[best];
        group.cost = added(group);
        group.sources.push(source.clone());
        group.headers.extend(headers);
    }
    let mut groups: Vec<Vec<PathBuf>> = groups
        .into_iter()
        .map(|g| g.sources)
        .filter(|g| !g.is_empty())
        .collect();
    for group in &mut groups {
        group.sort();
    }
    groups
}

// The core's own headers that `source` includes, directly or through other
// headers (`#include "..."` found next to the includer or in an include
// directory); their weights are recorded in `weights`. Standard headers
// are left out: every group includes most of them anyway.
fn local_headers(
    source: &Path,
    include_dirs: &[&Path],
    weights: &mut HashMap<PathBuf, usize>,
) -> Vec<PathBuf> {
    let mut found = Vec::new();
    let mut seen = HashSet::new();
    let mut stack = vec![(source.to_path_buf(), read_source(source))];
    while let Some((file, text)) = stack.pop() {
        for name in quoted_includes(&text) {
            let here = file.parent().map(|dir| dir.join(name));
            let header = here
                .into_iter()
                .chain(include_dirs.iter().map(|dir| dir.join(name)))
                .find(|path| path.is_file());
            if let Some(header) = header {
                if seen.insert(header.clone()) {
                    let text = read_source(&header);
                    weights.insert(header.clone(), weight(&text));
                    found.push(header.clone());
                    stack.push((header, text));
                }
            }
        }
    }
    found
}

// The names in the `#include "..."` lines of a C++ text.
fn quoted_includes(text: &[u8]) -> Vec<&str> {
    text.split(|&b| b == b'\n')
        .filter_map(|line| {
            let line = std::str::from_utf8(line).ok()?.trim_start();
            let rest = line
                .strip_prefix('#')?
                .trim_start()
                .strip_prefix("include")?;
            let rest = rest.trim_start().strip_prefix('"')?;
            rest.split('"').next().filter(|name| !name.is_empty())
        })
        .collect()
}

fn read_source(path: &Path) -> Vec<u8> {
    fs::read(path).unwrap_or_else(|e| fail(&format!("cannot read {}: {}", path.display(), e)))
}

// A rough measure of compile cost: library templates (`std::`) dominate it,
// statements add some, large data tables almost nothing.
fn weight(text: &[u8]) -> usize {
    let uses = text.windows(5).filter(|w| w == b"std::").count();
    let statements = text.iter().filter(|&&b| b == b';').count();
    2 * uses + statements / 4 + 10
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

fn is_codegen(path: &Path) -> bool {
    path.file_name()
        .and_then(|name| name.to_str())
        .map_or(false, |name| name.starts_with("codegen"))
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
