use std::env;
use std::fs;
use std::path::PathBuf;
use std::process::{Command, Stdio};

fn main() {
    println!("cargo:rerun-if-changed=build.rs");
    println!("cargo:rerun-if-env-changed=RUSTC");
    let rustc = env::var("RUSTC").unwrap_or_else(|_| "rustc".to_string());
    // Declaring the cfg is needed from 1.80 on and warned about before.
    if minor_version(&rustc).map_or(false, |m| m >= 80) {
        println!("cargo:rustc-check-cfg=cfg(value_temporaries_extended)");
    }
    // The compile-fail cases must be checked by the compiler that built the
    // `zuk` rlib they link against.
    println!("cargo:rustc-env=ZUK_E2E_RUSTC={}", rustc);

    // A table lives in static memory through `zuk::Slice::Static(&[...])`.
    // Values that cannot be promoted to constants (a block with `let`, an
    // `if`) need the compiler to extend the borrow through that constructor
    // call, which older compilers do not do. Probe the same shape.
    let out = PathBuf::from(env::var_os("OUT_DIR").expect("OUT_DIR"));
    let probe = out.join("value_temporaries.rs");
    fs::write(
        &probe,
        "pub enum S { Static(&'static [u32]) }\n\
         pub static X: S = S::Static(&[{ let a = 1; a }, if true { 2 } else { 3 }]);\n",
    )
    .expect("writing the probe");
    let extended = Command::new(&rustc)
        .args([
            "--edition",
            "2021",
            "--crate-type",
            "lib",
            "--emit=metadata",
            "--crate-name",
            "probe",
        ])
        .arg("--out-dir")
        .arg(&out)
        .arg(&probe)
        .stdout(Stdio::null())
        .stderr(Stdio::null())
        .status()
        .map_or(false, |s| s.success());
    if extended {
        println!("cargo:rustc-cfg=value_temporaries_extended");
    }
}

/// The minor version of `rustc --version` ("rustc 1.63.0 ..." gives 63).
fn minor_version(rustc: &str) -> Option<u32> {
    let out = Command::new(rustc).arg("--version").output().ok()?;
    let text = String::from_utf8(out.stdout).ok()?;
    let version = text.split_whitespace().nth(1)?;
    version.split('.').nth(1)?.parse().ok()
}
