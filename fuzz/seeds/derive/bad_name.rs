enum ZukBody { NestedX = (stringify!(1u8), 0).1, }
