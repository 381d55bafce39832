#[allow(dead_code)] enum ZukBody { Value = (stringify!(1u8 => !0, 2u8 => 3), 0).1, }
