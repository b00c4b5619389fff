program ParaCadaElemento;
// for ... in over static and dynamic arrays and strings, and dynamic arrays initialised in
// their declaration (Free Pascal takes those in its objfpc mode only).
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
type
  TNomes = array of string;
var
  Nomes: TNomes = ('Ana', 'Bruno', 'Célia');
  Numeros: array of Integer = (10, 20, 30, 40);
  Vazio: array of Integer;
  Faixa: array[5..7] of Integer = (1, 2, 3);
  Nome: string;
  N, Soma: Integer;
  C: Char;

procedure Local;
var
  I: Integer;
begin
  for I in Faixa do Write(I, ' ');
  WriteLn;
end;

begin
  WriteLn(Length(Nomes), ' ', High(Numeros), ' ', Numeros[3]);
  for Nome in Nomes do WriteLn('[', Nome, ']');
  Soma := 0;
  for N in Numeros do
  begin
    if N = 20 then Continue;
    if N = 40 then Break;
    Soma := Soma + N;
  end;
  WriteLn('soma ', Soma, ', última ', N);
  for N in Vazio do WriteLn('nunca');
  Local;
  for C in 'abc!' do Write(C, '.');
  WriteLn;
  Nomes := nil;
  WriteLn(Length(Nomes));
  for Nome in Nomes do WriteLn('nunca');
  WriteLn('fim');
end.
