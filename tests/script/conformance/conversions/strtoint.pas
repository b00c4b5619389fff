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
  Check('12 ');
  Check(' 12 ');
  Check('-7');
  Check('+7');
  Check('- 7');
  Check('$1F');
  Check('0x1F');
  Check('x1F');
  Check('X1f');
  Check('-$10');
  Check('$FFFFFFFF');
  Check('2147483647');
  Check('-2147483648');
  Check('00012');
  Check('abc');
  Check('');
  Check('$');
  Check('0x');
  Check('1.5');
  Check('1e3');
  WriteLn(StrToIntDef('42', 0), ' ', StrToIntDef('4 2', -1), ' ', StrToIntDef('42 ', -1),
    ' ', StrToIntDef(' 42', -1));
end.
