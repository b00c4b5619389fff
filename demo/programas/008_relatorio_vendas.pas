// Relatório de vendas por dia dos últimos 30 dias em PDF, enviado por e-mail à gerência
var
  R: TQor_ParametrosCompilador;
  Caminho: string;
begin
  Caminho := '{DEMO}/relatorio_vendas.pdf';
  R := CriarRelatorio('VENDAS_DIA');
  try
    R.Nome('INICIO').AsDate := Date - 30;
    R.GerarPDF(Caminho);
  finally
    R.Free;
  end;
  WriteLn('Relatório gravado em ' + Caminho);
  EnviarEmail('', 'gerencia@exemplo.com.br', 'Relatório de vendas por dia',
    '<p>Segue em anexo o relatório de vendas dos últimos 30 dias.</p>', Caminho);
end.
