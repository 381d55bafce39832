#![ignore_ascii_case] #![ignore_case] 1u8 => 1
