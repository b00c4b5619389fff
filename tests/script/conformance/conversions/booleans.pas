program BooleanCases;
uses SysUtils;

procedure Check(const S: string);
var
  B: Boolean;
begin
  if TryStrToBool(S, B) then
    WriteLn('[', S, '] = ', BoolToStr(B, True))
  else
    WriteLn('[', S, '] recusado');
end;

begin
  Check('True');
  Check('false');
  Check('TRUE');
  Check('0');
  Check('1');
  Check('-1');
  Check('2,5');
  Check('sim');
  Check('');
  WriteLn(BoolToStr(True), ' ', BoolToStr(False), ' ', BoolToStr(True, True), ' ',
    BoolToStr(False, True));
  WriteLn(BoolToStr(StrToBoolDef('x', True), True), ' ', BoolToStr(StrToBool('False'), True));
  try
    StrToBool('talvez');
  except
    on E: EConvertError do WriteLn(E.ClassName);
  end;
end.
