#![ignore_ascii_case] "Accept" => 1, "HOST" => 2, "\u{e9}" => 3, "\u{c9}" => 4, b"Ab" => 5
