// Records the compiler cargo builds with, so that the cases are compiled by
// the same toolchain that built the `zuk` rlib they link against.
fn main() {
    println!("cargo:rerun-if-changed=build.rs");
    println!("cargo:rerun-if-env-changed=RUSTC");
    if let Ok(rustc) = std::env::var("RUSTC") {
        println!("cargo:rustc-env=ZUK_HOSTILE_RUSTC={}", rustc);
    }
}
