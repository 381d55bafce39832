1u8 => { let v: Vec<Vec<u8>>= Vec::new(); fn h() -> u8 { 1 } struct S; v.len() }, 2u8 => unsafe { *p }, 3u8 => async move { f().await? }, 4u8 => for<'a> |x: &'a u8| *x
