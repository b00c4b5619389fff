{ Loaded before each program's own uses clause (fpc -Fa), so a program's text stays exactly what
  quorvanescript runs. It sets the pt-BR regional settings and gives the run-time library's
  messages the Portuguese texts the service's platform layer uses. Used by
  scripts/conformance-expected.sh and scripts/public-programs.sh. }
unit ptbr;
{$mode delphiunicode}
interface
implementation
uses cthreads, cwstring, SysUtils;

function Portuguese(Name, Value: AnsiString; Hash: LongInt; Arg: Pointer): AnsiString;
begin
  Name := LowerCase(Name);
  if Name = 'sysconst.sinvalidinteger' then Result := '''%s'' não é um valor inteiro válido'
  else if Name = 'sysconst.sinvalidfloat' then Result := '''%s'' não é um valor de ponto flutuante válido'
  else if Name = 'sysconst.sdivbyzero' then Result := 'Divisão por zero'
  else if Name = 'sysconst.szerodivide' then Result := 'Divisão de ponto flutuante por zero'
  else if Name = 'sysconst.sinvalidop' then Result := 'Operação de ponto flutuante inválida'
  else if Name = 'sysconst.soverflow' then Result := 'Estouro de ponto flutuante'
  else if Name = 'sysconst.sintoverflow' then Result := 'Estouro de inteiro'
  else if Name = 'sysconst.srangeerror' then Result := 'Erro de verificação de intervalo'
  else if Name = 'sysconst.sinvalidcast' then Result := 'Conversão de tipo inválida'
  else if Name = 'sysconst.sinvalidvarcast' then Result := 'Conversão de tipo de variant inválida'
  else if Name = 'sysconst.sassertionfailed' then Result := 'Falha na asserção'
  else if Name = 'sysconst.sasserterror' then Result := '%s (%s, linha %d)'
  else if Name = 'sysconst.sfilenotfound' then Result := 'Arquivo não encontrado'
  else if Name = 'sysconst.saccessdenied' then Result := 'Acesso negado'
  else if Name = 'sysconst.sfilenotassigned' then Result := 'Arquivo não atribuído'
  else if Name = 'sysconst.sfilenotopen' then Result := 'Arquivo não aberto'
  else if Name = 'sysconst.sfilenotopenforinput' then Result := 'Arquivo não aberto para entrada'
  else if Name = 'sysconst.sfilenotopenforoutput' then Result := 'Arquivo não aberto para saída'
  else if Name = 'sysconst.sendoffile' then Result := 'Leitura além do fim do arquivo'
  else if Name = 'sysconst.sdiskfull' then Result := 'Disco cheio'
  else if Name = 'sysconst.stoomanyopenfiles' then Result := 'Arquivos abertos demais'
  else Result := Value;
end;

var
  I: Integer;
const
  LongMonths: array[1..12] of string = ('janeiro', 'fevereiro', 'março', 'abril', 'maio',
    'junho', 'julho', 'agosto', 'setembro', 'outubro', 'novembro', 'dezembro');
  ShortMonths: array[1..12] of string = ('jan', 'fev', 'mar', 'abr', 'mai', 'jun', 'jul',
    'ago', 'set', 'out', 'nov', 'dez');
  LongDays: array[1..7] of string = ('domingo', 'segunda-feira', 'terça-feira',
    'quarta-feira', 'quinta-feira', 'sexta-feira', 'sábado');
  ShortDays: array[1..7] of string = ('dom', 'seg', 'ter', 'qua', 'qui', 'sex', 'sáb');
initialization
  SetResourceStrings(@Portuguese, nil);
  with DefaultFormatSettings do
  begin
    DecimalSeparator := ',';
    ThousandSeparator := '.';
    DateSeparator := '/';
    TimeSeparator := ':';
    ListSeparator := ';';
    ShortDateFormat := 'dd/mm/yyyy';
    LongDateFormat := 'dddd, d'' de ''mmmm'' de ''yyyy';
    ShortTimeFormat := 'hh:nn';
    LongTimeFormat := 'hh:nn:ss';
    TimeAMString := 'AM';
    TimePMString := 'PM';
    CurrencyString := 'R$';
    CurrencyFormat := 2;
    NegCurrFormat := 9;
    CurrencyDecimals := 2;
    TwoDigitYearCenturyWindow := 50;
    for I := 1 to 12 do
    begin
      LongMonthNames[I] := LongMonths[I];
      ShortMonthNames[I] := ShortMonths[I];
    end;
    for I := 1 to 7 do
    begin
      LongDayNames[I] := LongDays[I];
      ShortDayNames[I] := ShortDays[I];
    end;
  end;
end.
