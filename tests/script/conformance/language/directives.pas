program Directives(input, output);
{$APPTYPE CONSOLE}
{$H+}
{$DEFINE COM_LOG}
{$IFDEF FPC}{$MODE DELPHI}{$ENDIF}
uses SysUtils;

{$IFDEF COM_LOG}
procedure Registrar(const S: string);
begin
  WriteLn('log: ', S);
end;
{$ELSE}
procedure Registrar(const S: string);
begin
  isto não compila }
end;
{$ENDIF}

begin
  Registrar('início');
  {$IFNDEF COM_LOG}
  WriteLn('não deveria aparecer');
  {$ELSE}
  WriteLn('com log');
  {$ENDIF}
  {$UNDEF COM_LOG}
  {$IFDEF COM_LOG}
  WriteLn('não deveria aparecer');
  {$ENDIF}
  (*$IFNDEF COM_LOG*)
  WriteLn('sem log depois de UNDEF');
  (*$ENDIF*)
  {$IFDEF NADA}
    {$IFDEF COM_LOG} WriteLn('aninhado fora'); {$ELSE} WriteLn('aninhado fora 2'); {$ENDIF}
    WriteLn('texto com chave { e ''aspas'' ignorado');
    {$DEFINE NAO_DEFINE}
  {$ELSE}
    {$DEFINE EXTERNO}
    {$IFDEF EXTERNO} WriteLn('aninhado dentro'); {$ENDIF}
  {$ENDIF}
  {$IFDEF NAO_DEFINE} WriteLn('DEFINE em ramo ignorado valeu'); {$ENDIF}
  {$IFDEF UNICODE} WriteLn('UNICODE definido'); {$ENDIF}
  {$IF DEFINED(EXTERNO) AND NOT DEFINED(NADA)}
  WriteLn('$IF com defined');
  {$ELSE}
  WriteLn('$IF falhou');
  {$IFEND}
  WriteLn('fim');
end.
