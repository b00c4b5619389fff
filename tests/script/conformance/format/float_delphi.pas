// expected output worked out by hand
// Where Free Pascal's formatting departs from Delphi's: %e has 15 significant digits by
// default; ffFixed and ffNumber fall back to the general form when the integer part has more
// digits than the precision; values round half away from zero on their 18-digit expansion,
// so 2.675 (stored as 2.67499999999999982) gives 2,67; ffGeneral writes its Digits as the
// exponent's least number of digits.
program FloatDelphi;
uses SysUtils;
begin
  WriteLn(Format('[%e] [%e]', [1234.5, -0.00012]));
  WriteLn(FloatToStrF(1234.5678, ffFixed, 3, 2), ' ', FloatToStrF(1E25, ffNumber, 15, 2));
  WriteLn(FloatToStrF(2.675, ffFixed, 15, 2), ' ', Format('%.2f', [2.675]), ' ',
    FormatFloat('0.00', 2.675));
  WriteLn(FloatToStrF(123456789.125, ffGeneral, 4, 2), ' ', FloatToStrF(1.5E-7, ffGeneral, 15, 3));
end.
