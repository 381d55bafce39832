enum ZukBody { Nested18446744073709551616 = (stringify!(), 0).1, }
