program CurrencyCases;
uses SysUtils;

var
  C: Currency;
begin
  C := StrToCurr('1234,5678');
  WriteLn(CurrToStr(C), ' ', CurrToStr(C * 2), ' ', CurrToStr(StrToCurr(' 0,1 ')));
  WriteLn(CurrToStr(StrToCurrDef('x', 9.5)), ' ', CurrToStr(1.23456), ' ', CurrToStr(-2));
  if TryStrToCurr('10,25', C) then WriteLn('ok ', CurrToStr(C));
  if not TryStrToCurr('10.25', C) then WriteLn('recusado');
  WriteLn(FormatCurr('#,##0.00', 1234567.891), ' ', FormatCurr('0.0000', 2.5));
  WriteLn(CurrToStrF(1234.5, ffFixed, 2), ' ', CurrToStrF(1234.5, ffNumber, 2), ' ',
    CurrToStrF(1234.5, ffCurrency, 2));
end.
