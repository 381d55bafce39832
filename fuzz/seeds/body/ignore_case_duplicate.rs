#![ignore_ascii_case] "a", "A"
