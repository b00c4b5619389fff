program StrToInt64Cases;
uses SysUtils;

procedure Check(const S: string);
var
  V: Int64;
begin
  if TryStrToInt64(S, V) then
    WriteLn('[', S, '] = ', V)
  else
    WriteLn('[', S, '] recusado, ', StrToInt64Def(S, -1));
end;

var
  I: Integer;
begin
  Check('9223372036854775807');
  Check('-9223372036854775808');
  Check('9223372036854775808');
  Check('3000000000');
  Check('$FFFFFFFFFFFFFFFF');
  Check('x7FFFFFFFFFFFFFFF');
  Check(' 5');
  Check('5 ');
  try
    WriteLn(StrToInt64('12 '));
  except
    on E: EConvertError do WriteLn(E.Message);
  end;
  WriteLn(StrToInt64('-0x10'));
  if TryStrToInt('77', I) then WriteLn('ok ', I);
  if not TryStrToInt('77 ', I) then WriteLn('recusado');
end.
