// Sinal de vida: registra a cada minuto que o agendador esta ativo e quantos titulos ha em aberto
var
  Q: TSQLQuery;
begin
  Q := PrepararQuery;
  try
    Q.SQL.Text := 'SELECT COUNT(*) AS QTDE FROM FIN_TITULO WHERE STATUS = ''A''';
    ExecutarConsulta(Q);
    WriteLn('Quorvane ativo: ' + IntToStr(Q.FieldByName('QTDE').AsInteger) + ' titulos em aberto');
  finally
    Q.Free;
  end;
end.
