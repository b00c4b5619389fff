program TextBuilding;
uses SysUtils, Classes;

// The ways scripts build files and lines: appends to a variable, through a var parameter,
// inside with, Insert and Delete at either end, TStringList.Add and Text.
procedure AddField(var Line: string; const Field: string);
begin
  Line := Line + Field + ';';
end;

function Sum(const S: string): Integer;
var
  I: Integer;
begin
  Result := 0;
  for I := 1 to Length(S) do
    Result := (Result * 31 + Ord(S[I])) mod 1000003;
end;

var
  S, T, U, Campo: string;
  I: Integer;
  L: TStringList;
begin
  S := '';
  for I := 1 to 2000 do
  begin
    Campo := IntToStr(I);
    S := S + Campo + ';' + 'ç' + #13#10;
  end;
  WriteLn(Length(S), ' ', Sum(S), ' ', Copy(S, 1, 3));

  T := 'início:';
  for I := 1 to 500 do
    AddField(T, IntToStr(I * 3));
  WriteLn(Length(T), ' ', Sum(T), ' ', Copy(T, Length(T) - 9, 10));

  L := TStringList.Create;
  U := '';
  with L do
    for I := 1 to 300 do
    begin
      Add('linha ' + IntToStr(I));
      U := U + Strings[Count - 1] + '|';
    end;
  // the line break of Text is the platform's: compared without it
  T := StringReplace(L.Text, sLineBreak, '|', [rfReplaceAll]);
  WriteLn(L.Count, ' ', Length(T), ' ', Sum(T), ' ', Length(U), ' ', Sum(U), ' ', BoolToStr(T = U, True));
  L.Free;

  U := '';
  for I := 1 to 1000 do
    Insert(Chr(Ord('a') + I mod 26), U, Length(U) + 1);
  for I := 1 to 100 do
    Insert('#', U, 1);
  Insert('é', U, 50);
  WriteLn(Length(U), ' ', Sum(U), ' ', Copy(U, 99, 6));
  for I := 1 to 300 do
    Delete(U, Length(U), 1);
  for I := 1 to 50 do
    Delete(U, 1, 1);
  Delete(U, 3, 0);
  Delete(U, 0, 5);
  Delete(U, 1000, 5);
  Delete(U, Length(U) - 1, 100);
  WriteLn(Length(U), ' ', Sum(U), ' ', Copy(U, 1, 6));
  U := 'abc';
  Insert(U, U, 2);
  WriteLn(U);
end.
