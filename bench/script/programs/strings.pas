var s: string; i, n, k: Integer;
begin
  s := '';
  for i := 1 to 300000 do
    s := s + IntToStr(i mod 10);
  n := 0;
  for i := 1 to Length(s) do
    if s[i] = '7' then Inc(n);
  k := 0;
  for i := 1 to 300000 do
    k := k + Ord(s[i]) - 48;
  WriteLn(Length(s), ' ', n, ' ', k);
end.
