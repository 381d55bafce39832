1u8 => 'a: loop { break 'a 1 }, 2u8 => r#match, 3u8 => x?.y.0.1.await
