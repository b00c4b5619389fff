// Sub-relatório de VENDAS_DIA: quantos pedidos cada vendedor fez no período
var
  D: TClientDataSet;
begin
  D := CDSDistinct(CDSRelatorio, 'VENDEDOR', '');
  try
    CDSCopiar(D, CDSSubRelatorio);
  finally
    D.Free;
  end;
end.
