/// doc
1u8 => 1, /** block */ 2u8 => /* c /* nested */ */ 3
