var s, campo: string; i, n: Integer;
begin
  s := '';
  for i := 1 to 300000 do
  begin
    campo := IntToStr(i);
    s := s + campo + ';';
    s := s + 'CLIENTE ' + campo + ';';
    s := s + IntToStr(i mod 97) + ';' + 'S' + ';';
    s := s + #10;
  end;
  n := 0;
  for i := 1 to Length(s) do
    if s[i] = ';' then Inc(n);
  WriteLn(Length(s), ' ', n);
end.
