// Relatório VENDAS_DIA: os pedidos finalizados a partir da data INICIO, em ordem de data
var
  Q: TSQLQuery;
begin
  Q := PrepararQuery;
  try
    Q.SQL.Text := 'SELECT P.DATA, P.PKPEDIDO, P.VENDEDOR, P.VALOR FROM VEN_PEDIDO P ' +
                  'WHERE P.DATA >= :INICIO AND P.STATUS = ''F'' ORDER BY P.DATA, P.PKPEDIDO';
    Q.ParamByName('INICIO').AsDateTime := Parametros.Nome('INICIO').AsDate;
    CDSUnirQuery(CDSRelatorio, Q);
  finally
    Q.Free;
  end;
end.
