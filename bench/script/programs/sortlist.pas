var L: TStringList; i, found: Integer; seed: Int64;
begin
  L := TStringList.Create;
  seed := 12345;
  for i := 1 to 200000 do
  begin
    seed := (seed * 1103515245 + 12345) mod 2147483648;
    L.Add('item' + IntToStr(seed mod 1000000));
  end;
  L.Sort;
  L.Sorted := True;
  found := 0;
  for i := 1 to 200000 do
    if L.IndexOf('item' + IntToStr(i * 5)) >= 0 then Inc(found);
  WriteLn(L.Count, ' ', found, ' ', L[0]);
  L.Free;
end.
