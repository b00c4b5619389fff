// Publica no painel de indicadores VENDAS o total vendido por vendedor
var
  Painel: TClientDataSet;
  Indicador: TQor_Indicador;
  Total: Double;
begin
  Painel := CarregarPainelIndicador('VENDAS');
  try
    Total := CDSSomarCampo(Painel, 'SUM(TOTAL)', '');
    Indicador := GravarQorIndicador('Vendas por vendedor', 'VENDAS', 1, 1);
    try
      Indicador.GravarQorIndicadorConfig('Total', CaracterFormatarValor(Total, 2, 1, True))
        .GravarQorIndicadorConfig('Vendedores', IntToStr(Painel.RecordCount))
        .GravarQorIndicadorConfig('Atualizado', FormatDateTime('dd/mm/yyyy hh:nn', Now));
    finally
      Indicador.Free;
    end;
    WriteLn('Indicador de vendas publicado: ' + IntToStr(Painel.RecordCount) +
      ' vendedores, total ' + CaracterFormatarValor(Total, 2, 1, True));
  finally
    Painel.Free;
  end;
end.
