enum ZukBody { }
