program Sets;
uses SysUtils;
type
  TDia = (Dom, Seg, Ter, Qua, Qui, Sex, Sab);
  TDias = set of TDia;
  TLetras = set of AnsiChar;
  TPequeno = set of 0..31;
const
  Vogais = ['a', 'e', 'i', 'o', 'u'];
function B(X: Boolean): string;
begin
  if X then Result := 'S' else Result := 'N';
end;

var
  Uteis, FimDeSemana, Todos, X: TDias;
  D: TDia;
  L: TLetras;
  N: TPequeno;
  I, Cont: Integer;
  Ch: AnsiChar;
begin
  Uteis := [Seg..Sex];
  FimDeSemana := [Dom, Sab];
  Todos := Uteis + FimDeSemana;
  Cont := 0;
  for D := Low(TDia) to High(TDia) do
    if D in Todos then Inc(Cont);
  WriteLn(Cont);
  WriteLn(B(Seg in Uteis), ' ', B(Dom in Uteis), ' ', B(Sab in FimDeSemana));
  X := Todos - Uteis;
  WriteLn(B(X = FimDeSemana), ' ', B(X <> FimDeSemana));
  X := Todos * [Ter, Sab];
  WriteLn(B(Ter in X), ' ', B(Seg in X), ' ', B(Sab in X));
  WriteLn(B(Uteis <= Todos), ' ', B(Todos <= Uteis), ' ', B(Todos >= FimDeSemana));
  Include(X, Dom);
  Exclude(X, Sab);
  WriteLn(B(Dom in X), ' ', B(Sab in X));
  X := [];
  WriteLn(B(X = []), ' ', B(Seg in X));
  L := ['a'..'z', '0'..'9'];
  Cont := 0;
  for Ch := #0 to #127 do
    if Ch in L then Inc(Cont);
  WriteLn(Cont);
  Cont := 0;
  for Ch := 'a' to 'z' do
    if Ch in Vogais then Inc(Cont);
  WriteLn(Cont);
  N := [];
  for I := 0 to 31 do
    if I mod 3 = 0 then Include(N, I);
  Cont := 0;
  for I := 0 to 31 do
    if I in N then Inc(Cont);
  WriteLn(Cont, ' ', B(9 in N), ' ', B(10 in N));
  WriteLn(Format('%d-%d', [3, 4]));
end.
