program TypedConsts;
type
  TPonto = record
    X, Y: Integer;
  end;
  TCor = (Vermelho, Verde, Azul);
const
  Primos: array[1..5] of Integer = (2, 3, 5, 7, 11);
  Origem: TPonto = (X: 1; Y: 2);
  Nomes: array[TCor] of string = ('vermelho', 'verde', 'azul');
  Matriz: array[0..1, 0..2] of Integer = ((1, 2, 3), (4, 5, 6));
  Cantos: array[1..2] of TPonto = ((X: 0; Y: 0), (X: 3; Y: 4));
var
  I, J, S: Integer;
  C: TCor;
  P: TPonto = (X: 5; Y: 6);
begin
  S := 0;
  for I := Low(Primos) to High(Primos) do
    S := S + Primos[I];
  WriteLn(S);
  WriteLn(Origem.X, ' ', Origem.Y, ' ', P.X + P.Y);
  for C := Low(TCor) to High(TCor) do
    WriteLn(Ord(C), ' ', Nomes[C]);
  for I := 0 to 1 do
    for J := 0 to 2 do
      Write(Matriz[I, J], ' ');
  WriteLn;
  WriteLn(Cantos[2].X * Cantos[2].Y);
end.
