program StrToIntCases;
uses SysUtils;

procedure Check(const S: string);
var
  V: Integer;
begin
  try
    V := StrToInt(S);
    WriteLn('[', S, '] = ', V);
  except
    on E: EConvertError do WriteLn('[', S, '] ', E.ClassName, ': ', E.Message);
  end;
end;

begin
  Check('12');
  Check(' 12');
  Check('-7');
  Check('+7');
  Check('$1F');
  Check('0x1F');
  Check('abc');
  Check('');
  Check('1.5');
  WriteLn(StrToIntDef('42', 0), ' ', StrToIntDef('4 2', -1));
end.
