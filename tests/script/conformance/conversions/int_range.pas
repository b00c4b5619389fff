// expected output worked out by hand
// Free Pascal's TryStrToInt and StrToInt wrap a decimal value beyond the 32-bit range around;
// Delphi refuses it, while hexadecimal text may fill all 32 bits.
program IntRange;
uses SysUtils;
var
  I: Integer;
begin
  WriteLn(BoolToStr(TryStrToInt('2147483648', I), True));
  WriteLn(BoolToStr(TryStrToInt('-2147483649', I), True));
  WriteLn(StrToIntDef('3000000000', -1), ' ', StrToIntDef('$FFFFFFFF', 0),
    ' ', StrToIntDef('$100000000', -1));
  try
    StrToInt('99999999999');
  except
    on E: EConvertError do WriteLn(E.Message);
  end;
end.
