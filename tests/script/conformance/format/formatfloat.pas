program FormatFloatCases;
uses SysUtils;
begin
  WriteLn(FormatFloat('#,##0.00', 1234567.891), ' ', FormatFloat('0.000', -0.5), ' ',
    FormatFloat('#.##', 0), ' ', FormatFloat('0', 2.5), ' ', FormatFloat('0', 3.5));
  WriteLn(FormatFloat('00000', 42), ' ', FormatFloat('#,##0', -1234), ' ',
    FormatFloat('0.00;(0.00);zero', -5), ' ', FormatFloat('0.00;(0.00);zero', 0));
  WriteLn(FormatFloat('0.00E+00', 12345.678), ' ', FormatFloat('"R$ "#,##0.00', 99.9));
  WriteLn(IntToHex(255, 4), ' ', IntToHex(255, 1), ' ', IntToHex(-1, 2), ' ',
    IntToHex(3054, 0), ' ', IntToHex(Int64(1) shl 40, 4));
end.
