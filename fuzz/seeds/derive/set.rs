enum ZukBody { Nested = (stringify!(1u8, 2u8, 256u8), 0).1, }
