// expected output worked out by hand
// The text routines of the ERP, with the values their specification gives.
begin
  WriteLn(CaracterFormatarValor(1234.565, 2, 4, False));
  WriteLn(CaracterFormatarValor(0, 2, 4, False), ' ', CaracterFormatarValor(0, 2, 4, True));
  WriteLn(CaracterFormatarValor(12.5, 2, 2, False), ' ', CaracterFormatarValor(1234.5, 3, 3, False));
  WriteLn(CaracterPreencherString('42', 5, 0, 1, False), ' ', CaracterPreencherString('42', 5, 0, 0, False));
  WriteLn('[', CaracterPreencherString('ab', 7, 4, 2, False), ']');
  WriteLn(CaracterSubstituirString('Casa CASA casa', 'casa', 'lar'));
end.
