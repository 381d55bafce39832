// Records the compiler cargo builds with, so that the compile-fail cases are
// checked by the same toolchain that built the `zuk` rlib they link against.
fn main() {
    println!("cargo:rerun-if-changed=build.rs");
    println!("cargo:rerun-if-env-changed=RUSTC");
    if let Ok(rustc) = std::env::var("RUSTC") {
        println!("cargo:rustc-env=ZUK_E2E_RUSTC={}", rustc);
    }
}
