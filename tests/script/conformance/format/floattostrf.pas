program FloatToStrFCases;
uses SysUtils;

procedure Show(V: Double);
begin
  WriteLn(FloatToStrF(V, ffGeneral, 15, 0), ' | ', FloatToStrF(V, ffGeneral, 4, 0), ' | ',
    FloatToStrF(V, ffExponent, 4, 2), ' | ', FloatToStrF(V, ffFixed, 15, 2), ' | ',
    FloatToStrF(V, ffNumber, 15, 3), ' | ', FloatToStrF(V, ffCurrency, 15, 2));
end;

begin
  Show(1234.5678);
  Show(-0.000123456);
  Show(0);
  Show(123456789.125);
  Show(0.5);
  Show(-42);
  WriteLn(FloatToStrF(0.125, ffFixed, 15, 2), ' ', FloatToStrF(1E25, ffGeneral, 15, 0), ' ',
    FloatToStrF(1.5E-10, ffExponent, 3, 0), ' ', FloatToStrF(123, ffExponent, 5, 4));
end.
