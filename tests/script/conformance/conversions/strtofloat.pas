program StrToFloatCases;
uses SysUtils;

procedure Check(const S: string);
var
  V: Double;
begin
  try
    V := StrToFloat(S);
    WriteLn('[', S, '] = ', FloatToStr(V));
  except
    on E: EConvertError do WriteLn('[', S, '] ', E.ClassName, ': ', E.Message);
  end;
end;

var
  D: Double;
begin
  Check('2,5');
  Check(' 2,5');
  Check('2,5 ');
  Check('-1234,25');
  Check('+1,5');
  Check(',5');
  Check('5,');
  Check('1,5E3');
  Check('1,5e-2');
  Check('7');
  Check('2.5');
  Check('1.000,5');
  Check('');
  Check('  ');
  Check('1e');
  Check('abc');
  Check('1,5x');
  WriteLn(FloatToStr(StrToFloatDef('x', 2.5)), ' ', FloatToStr(StrToFloatDef('0,25', 0)));
  if TryStrToFloat('3,75', D) then WriteLn('ok ', FloatToStr(D));
  if not TryStrToFloat('3.75', D) then WriteLn('recusado');
  WriteLn(FloatToStr(0.1 + 0.2), ' ', FloatToStr(1E20), ' ', FloatToStr(-1.5E-7), ' ',
    FloatToStr(123456789012345678), ' ', FloatToStr(0.00001), ' ', FloatToStr(1/3));
end.
