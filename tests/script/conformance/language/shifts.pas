program Deslocamentos;
var i, n: Integer; i64: Int64; b: Byte; c: Cardinal; w: Word;
begin
  i := -8; i64 := -8; b := 200; c := 4000000000; w := 65535;
  for n := 0 to 3 do WriteLn(n, ': ', i shl n, ' ', i shr n, ' ', i64 shl n, ' ', i64 shr n);
  n := 31; WriteLn(1 shl n, ' ', i shr n, ' ', i64 shl n);
  n := 32; WriteLn(i shl n, ' ', i shr n, ' ', i64 shl n, ' ', i64 shr n);
  n := 33; WriteLn(i shl n, ' ', i shr n, ' ', i64 shl n, ' ', i64 shr n);
  n := 63; WriteLn(i64 shl n, ' ', i64 shr n); n := 64; WriteLn(i64 shl n, ' ', i64 shr n); n := 65; WriteLn(i64 shl n, ' ', i64 shr n);
  WriteLn(b shl 4, ' ', b shr 3, ' ', c shl 1, ' ', c shr 1, ' ', w shl 16, ' ', w shl 17);
  WriteLn($FF shl 8, ' ', (i shl 2) shr 2, ' ', 1 shl 10 + 1, ' ', 3 * 2 shl 1);
end.
