program host_methods;
// TStringList.AddStrings takes another list or an open array of strings.
uses Classes;
var A, B: TStringList; i: Integer;
begin
  A := TStringList.Create;
  B := TStringList.Create;
  try
    A.Add('um');
    A.AddStrings(['dois', 'três']);
    A.AddStrings([]);
    B.Add('quatro');
    A.AddStrings(B);
    A.AddStrings(A);
    for i := 0 to A.Count - 1 do WriteLn(i, ': ', A[i]);
  finally
    B.Free;
    A.Free;
  end;
end.
