#[allow(dead_code)] enum ZukBody { Nested2 = (stringify!("a" => a != b, "b" => [!y]), 0).1, }
